/*
 * Loads the hyperlink module through the host's dynamic linker, builds databases of objects with
 * extended data for the cases, and calls the module's extension on them. Each step that needs an
 * object opens it by id and closes it again before returning, which is what lets the fixture's
 * destructor demand that nothing is left open. Failures of the setup are reported to the shared
 * checks, while the statuses the extension returns go back to the case, which knows what they
 * ought to be. The fixture borrows the extension pointer, so the module has to stay loaded for as
 * long as a fixture or a collection obtained through it lives.
 */
#include "extension_fixture.h"

#include <cstdio>
#include <cstring>
#include <new>

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

namespace {

// Asks the registry again at each call and keeps no pointer. The callers use the result at once,
// so the host must have "DynamicLinker" registered before a LoadedModule is made.
OxRxDynamicLinker* linker() {
    return static_cast<OxRxDynamicLinker*>(oxrxSysRegistry()->lookup("DynamicLinker"));
}

}  // namespace

// --- LoadedModule --------------------------------------------------------------------------------

LoadedModule::LoadedModule() {
    // With a null handle Windows gives the path of the running program. It returns 0 on failure
    // and the full buffer size when the path was cut, so both cases are kept from being searched
    // for a directory.
    const DWORD length = GetModuleFileNameA(nullptr, mPath, sizeof mPath);
    char* const end = length > 0 && length < sizeof mPath ? std::strrchr(mPath, '\\') : nullptr;
    // Counts the characters up to and including the last backslash. For C:\t\run.exe that
    // backslash is at index 4, so the offset is 5 and the module's name overwrites run.exe. With
    // no usable path the offset is 0 and the bare file name goes to the linker.
    const std::size_t directory = end != nullptr ? static_cast<std::size_t>(end + 1 - mPath) : 0;
    std::snprintf(mPath + directory, sizeof mPath - directory, "oxhyperlinks.dll");
    // Returning here leaves the extension null, as its initializer set it, and mPath filled in,
    // which the destructor still needs for its question to the linker.
    if (linker()->loadModule(mPath) != Orma::eOk) {
        std::printf("cannot load the module: %s\n", linker()->lastError());
        return;
    }
    auto* classes = static_cast<OxRxDictionary*>(oxrxSysRegistry()->lookup("ClassDictionary"));
    auto* cls = static_cast<OxRxClass*>(classes->lookup("OxDbEntityHyperlinkPE"));
    // A class missing from the dictionary and a class with nothing attached to OxDbObject both end
    // as null here, so one test and one message cover the two.
    mExtension = cls != nullptr ? static_cast<OxDbEntityHyperlinkPE*>(OxDbObject::desc()->queryX(cls)) : nullptr;
    if (mExtension == nullptr) std::printf("the module attached no extension to OxDbObject\n");
}

LoadedModule::~LoadedModule() {
    // Asking first covers a load that failed as well as a case that has already unloaded the
    // module by itself.
    if (linker()->isModuleLoaded(mPath)) linker()->unloadModule(mPath);
}

// --- PrintRecorder -------------------------------------------------------------------------------

PrintRecorder::PrintRecorder() { mPrevious = oxutSetPrintSink(&PrintRecorder::sink, this, &mPreviousContext); }

// Puts back the sink and context the constructor replaced. Recorders can therefore be nested, as
// long as they are destroyed in the reverse order of their making.
PrintRecorder::~PrintRecorder() { oxutSetPrintSink(mPrevious, mPreviousContext); }

// Static, so that it fits the host's plain function pointer; the recorder it belongs to comes back
// as the context.
void PrintRecorder::sink(const char* text, void* context) {
    auto* self = static_cast<PrintRecorder*>(context);
    // Room is for 8 texts of at most 95 characters and their terminator. A text beyond that is
    // dropped whole and leaves only the flag, which alone makes expectPrinted fail.
    if (self->mCount == kMostTexts || std::strlen(text) >= kLongestText) {
        self->mOverflow = true;
        return;
    }
    std::strcpy(self->mTexts[self->mCount++], text);
}

bool PrintRecorder::expectPrinted(Checks& checks, cases::TextRows due, const char* what) const {
    bool same = !mOverflow && static_cast<std::size_t>(mCount) == due.size();
    int index = 0;
    for (const char* text : due) {
        // Once the counts differ, `same` is false and no recorded text is read, so the index stays
        // within the texts recorded.
        if (same && !sameText(mTexts[index], text)) same = false;
        ++index;
    }
    if (same) return checks.expect(true, what);
    Text got;
    Text expected;
    for (int i = 0; i < mCount; ++i) got.addQuoted(i > 0 ? ", " : "", mTexts[i]);
    if (mOverflow) got.add(" and more");
    index = 0;
    for (const char* text : due) expected.addQuoted(index++ > 0 ? ", " : "", text);
    checks.fail(what, got.text(), expected.text());
    return false;
}

// --- ExtensionFixture ------------------------------------------------------------------------------

ExtensionFixture::ExtensionFixture(OxDbEntityHyperlinkPE* extension, Checks& checks)
    : mExtension(extension), mChecks(checks) {}

ExtensionFixture::~ExtensionFixture() {
    // The body of a destructor runs before the members are destroyed, so the database can still be
    // asked. The checks are held by reference and must outlive the fixture.
    mChecks.expectEqual(mDatabase.numOpenObjects(), 0, "objects of the database left open");
}

// Makes, adds and remembers one object. When the host makes none or the 16 places are taken, the
// check fails and a default id comes back with nothing remembered.
OxDbObjectId ExtensionFixture::add(OxRxClass* cls) {
    auto* object = static_cast<OxDbObject*>(cls->create());
    OxDbObjectId id;
    if (!mChecks.expect(object != nullptr && mCount < kMostObjects, "the host makes an object")) return id;
    mChecks.expectStatus(mDatabase.addObject(object, id), Orma::eOk, "add an object");
    mIds[mCount] = id;
    mObjects[mCount] = object;
    ++mCount;
    return id;
}

OxDbObjectId ExtensionFixture::addEntity(cases::ItemRows entries) {
    const OxDbObjectId id = add(OxDbLine::desc());
    // No rows means no record at all, which differs from a record holding just the application
    // name.
    if (entries.size() != 0) writeRecord(id, entries);
    return id;
}

OxDbObjectId ExtensionFixture::addReference(cases::ItemRows own, cases::ItemRows definition,
                                            OxDbObjectId* definitionId) {
    // The definition is made first because the reference needs its id to show it.
    const OxDbObjectId shown = add(OxDbBlockTableRecord::desc());
    if (definition.size() != 0) writeRecord(shown, definition);
    if (definitionId != nullptr) *definitionId = shown;
    return addReferenceTo(shown, own);
}

OxDbObjectId ExtensionFixture::addReferenceTo(OxDbObjectId shown, cases::ItemRows own) {
    const OxDbObjectId id = add(OxDbBlockReference::desc());
    OxDbObject* object = nullptr;
    mChecks.expectStatus(oxdbOpenOxDbObject(object, id, OxDb::kForWrite), Orma::eOk, "open the reference");
    if (object != nullptr) {
        mChecks.expectStatus(static_cast<OxDbBlockReference*>(object)->setBlockTableRecord(shown), Orma::eOk,
                             "show the definition");
        // Closed before the record is written, since writeRecord opens the same object for write
        // itself.
        object->close();
    }
    if (own.size() != 0) writeRecord(id, own);
    return id;
}

void ExtensionFixture::writeList(OxDbObjectId id, const cases::ItemRow* record, std::size_t count) {
    if (count == 0) return;
    // The database must know the application the list names.
    const cases::ItemRow& head = record[0];
    // Only the first row can name the application here. The registration is made once per
    // database, so later records under the same name skip it.
    if (head.code == OxXd::kApplicationName && !mDatabase.isApplicationRegistered(head.text)) {
        OxDbRegAppTableRecord* application = nullptr;
        mChecks.expectStatus(OxDbSymbolUtilities::servicesPtr106()->makeApplicationRecord(application, head.text,
                                                                                          &mDatabase),
                             Orma::eOk, "register the application");
        if (application != nullptr) application->close();
    }
    ResultBuffer* const list = buildList(record, count);
    OxDbObject* object = nullptr;
    mChecks.expectStatus(oxdbOpenOxDbObject(object, id, OxDb::kForWrite), Orma::eOk, "open to write a record");
    if (object != nullptr) {
        mChecks.expectStatus(object->setExtendedData(list), Orma::eOk, "write the record");
        object->close();
    }
    // setExtendedData leaves the list with its caller, so it is released here, also when the
    // object could not be opened.
    oxutRelRb(list);
}

void ExtensionFixture::writeRecord(OxDbObjectId id, const cases::ItemRow* entries, std::size_t count) {
    constexpr std::size_t kLongestRecord = 32;
    if (!mChecks.expect(count < kLongestRecord, "a record the harness can hold")) return;
    cases::ItemRow rows[kLongestRecord];
    rows[0] = cases::peUrl();
    // The entries move up one place behind the application row: 3 entries make a list of 4. The
    // limit above therefore admits 31 entries at most, 32 rows in all.
    for (std::size_t i = 0; i < count; ++i) rows[i + 1] = entries[i];
    writeList(id, rows, count + 1);
}

bool ExtensionFixture::expectRecord(OxDbObjectId id, const cases::ItemRow* due, std::size_t count, bool present,
                                    const char* what) {
    OxDbObject* object = nullptr;
    mChecks.expectStatus(oxdbOpenOxDbObject(object, id, OxDb::kForRead), Orma::eOk, "open to read a record");
    if (object == nullptr) return false;
    ResultBuffer* const list = object->extendedData("PE_URL");
    object->close();
    bool same = mChecks.expect((list != nullptr) == present, present ? "a record is there" : "no record is there");
    // The comparison starts at the second item, because the first is the application name and the
    // rows in `due` leave it out. Without a list the rows are not compared and the presence check
    // alone decides.
    if (list != nullptr) same = expectItems(mChecks, list->next, due, count, what) && same;
    oxutRelRb(list);
    return same;
}

// Ids and objects lie at equal indexes in two arrays, so a linear search over at most 16 entries
// finds the pointer. An id this fixture did not add gives null.
OxDbObject* ExtensionFixture::objectOf(OxDbObjectId id) const {
    for (int i = 0; i < mCount; ++i) {
        if (mIds[i] == id) return mObjects[i];
    }
    return nullptr;
}

Read ExtensionFixture::read(OxDbObjectId id, bool oneOnly, bool ignoreBlockDef) {
    Read result = {Orma::eOk, nullptr};
    OxDbObject* object = nullptr;
    mChecks.expectStatus(oxdbOpenOxDbObject(object, id, OxDb::kForRead), Orma::eOk, "open to read");
    // The result still says eOk with a null collection here; the failed open has already been
    // recorded as a failed check.
    if (object == nullptr) return result;
    result.status = mExtension->getHyperlinkCollection(object, result.collection, oneOnly, ignoreBlockDef);
    mChecks.expectStatus(object->close(), Orma::eOk, "close after the read");
    return result;
}

Read ExtensionFixture::readSet(const OxDbObjectId* ids, std::int32_t count, bool oneOnly, bool ignoreBlockDef) {
    OxDbObjectIdArray set;
    for (std::int32_t i = 0; i < count; ++i) set.append(ids[i]);
    OxDbObjectIdArray* passed = &set;
    Read result = {Orma::eOk, nullptr};
    result.status = mExtension->getHyperlinkCollection(passed, result.collection, oneOnly, ignoreBlockDef);
    // The extension is handed a separate pointer variable, so a callee that changed it would be
    // noticed.
    mChecks.expect(passed == &set, "the set read leaves the caller's pointer");
    return result;
}

Summary ExtensionFixture::summarize(OxDbObjectId id, bool ignoreBlockDef) {
    Summary s = {Orma::eOk, -1, Orma::eOk, false};
    OxDbObject* object = nullptr;
    mChecks.expectStatus(oxdbOpenOxDbObject(object, id, OxDb::kForRead), Orma::eOk, "open to count");
    if (object == nullptr) return s;
    s.countStatus = mExtension->getHyperlinkCount(object, s.count, ignoreBlockDef);
    // A count of 2 makes the answer start as false and a count of 0 as true. A count that was
    // never written stays -1 and makes it start as true.
    s.has = s.count <= 0;
    s.hasStatus = mExtension->hasHyperlink(object, s.has, ignoreBlockDef);
    mChecks.expectStatus(object->close(), Orma::eOk, "close after the count");
    return s;
}

Summary ExtensionFixture::summarizeSet(const OxDbObjectId* ids, std::int32_t count, bool ignoreBlockDef) {
    OxDbObjectIdArray set;
    for (std::int32_t i = 0; i < count; ++i) set.append(ids[i]);
    OxDbObjectIdArray* passed = &set;
    Summary s = {Orma::eOk, -1, Orma::eOk, false};
    s.countStatus = mExtension->getHyperlinkCount(passed, s.count, ignoreBlockDef);
    s.has = s.count <= 0;
    s.hasStatus = mExtension->hasHyperlink(passed, s.has, ignoreBlockDef);
    return s;
}

Orma::ErrorStatus ExtensionFixture::store(OxDbObjectId id, OxDbHyperlinkCollection* collection) {
    OxDbObject* object = nullptr;
    mChecks.expectStatus(oxdbOpenOxDbObject(object, id, OxDb::kForWrite), Orma::eOk, "open to store");
    if (object == nullptr) return Orma::eOk;
    const Orma::ErrorStatus status = mExtension->setHyperlinkCollection(object, collection);
    mChecks.expectStatus(object->close(), Orma::eOk, "close after the store");
    return status;
}

OxDbHyperlinkCollection* ExtensionFixture::collectionOf(cases::LinkRows links) {
    // A read of an entity without hyperlinks hands out a new empty collection of the module's.
    const OxDbObjectId empty = add(OxDbLine::desc());
    const Read made = read(empty, false, false);
    if (made.collection == nullptr) return nullptr;
    for (const cases::LinkRow& link : links) made.collection->addTail(link.name, link.description, link.subLocation);
    return made.collection;
}
