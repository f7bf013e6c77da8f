#include "extension_fixture.h"

Items itemsAfterApplication(const ResultBuffer* list) {
    Items items = itemsOf(list);
    if (items.empty()) return items;
    EXPECT_EQ(items.front(), applicationItem("PE_URL"));
    items.erase(items.begin());
    return items;
}

// A failed ASSERT here keeps the test body from running, so tests may use the extension without
// checking it for null.
void ExtensionTest::SetUp() {
    module = std::make_unique<LoadedModule>();
    ASSERT_EQ(module->status(), Orma::eOk) << module->error();
    extension = LoadedModule::extension();
    ASSERT_NE(extension, nullptr);
}

// Runs even when SetUp failed, which works because it touches only the database member.
void ExtensionTest::TearDown() { EXPECT_EQ(db.numOpenObjects(), 0) << "an object was left open"; }

// The map keeps a plain pointer beside the id and never deletes it; it serves objectOf, which
// reaches the object without opening it.
OxDbObjectId ExtensionTest::add(OxDbObject* object) {
    OxDbObjectId id;
    EXPECT_EQ(db.addObject(object, id), Orma::eOk);
    added[id.value()] = object;
    return id;
}

// Gives null for an id that did not come through add.
OxDbObject* ExtensionTest::objectOf(OxDbObjectId id) const {
    const auto found = added.find(id.value());
    return found == added.end() ? nullptr : found->second;
}

OxDbObjectId ExtensionTest::addEntity(const Items& items) {
    const OxDbObjectId id = add(new OxDbLine);
    // With no items nothing is written, so the object has no "PE_URL" data at all, which differs
    // from a list holding just the application item.
    if (!items.empty()) writeRecord(id, items);
    return id;
}

// The shown id is set before the reference joins the database and is not looked up here, so a test
// may pass the id of something other than a block definition.
OxDbObjectId ExtensionTest::addReferenceTo(OxDbObjectId shown, const Items& ownItems) {
    auto* reference = new OxDbBlockReference;
    EXPECT_EQ(reference->setBlockTableRecord(shown), Orma::eOk);
    const OxDbObjectId id = add(reference);
    if (!ownItems.empty()) writeRecord(id, ownItems);
    return id;
}

// The definition comes first because the reference needs its id.
OxDbObjectId ExtensionTest::addReference(const Items& ownItems, const Items& definitionItems,
                                         OxDbObjectId* definition) {
    const OxDbObjectId definitionId = add(new OxDbBlockTableRecord);
    if (!definitionItems.empty()) writeRecord(definitionId, definitionItems);
    if (definition != nullptr) *definition = definitionId;
    return addReferenceTo(definitionId, ownItems);
}

void ExtensionTest::registerPeUrl() {
    OxDbRegAppTableRecord* record = nullptr;
    ASSERT_EQ(OxDbSymbolUtilities::servicesPtr106()->makeApplicationRecord(record, "PE_URL", &db),
              Orma::eOk);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->close(), Orma::eOk);
}

void ExtensionTest::writeRecord(OxDbObjectId id, const Items& items) {
    if (!db.isApplicationRegistered("PE_URL")) registerPeUrl();
    OxDbObject* object = nullptr;
    ASSERT_EQ(oxdbOpenOxDbObject(object, id, OxDb::kForWrite), Orma::eOk);
    const OwnedList list = buildList(peUrlRecord(items));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(object->setExtendedData(list.get()), Orma::eOk) << items;
    EXPECT_EQ(object->close(), Orma::eOk);
}

Items ExtensionTest::recordOf(OxDbObjectId id, bool* present) {
    OxDbObject* object = nullptr;
    EXPECT_EQ(oxdbOpenOxDbObject(object, id, OxDb::kForRead), Orma::eOk);
    // When the open fails, `present` is left as the caller set it.
    if (object == nullptr) return {};
    const OwnedList list(object->extendedData("PE_URL"));
    EXPECT_EQ(object->close(), Orma::eOk);
    // An empty result alone is ambiguous: there may be no data, or a list with nothing after its
    // application item. This flag separates the two.
    if (present != nullptr) *present = list != nullptr;
    return itemsAfterApplication(list.get());
}

// A failed open is reported, but the extension is still called, with a null object; only the close
// is skipped.
ReadResult ExtensionTest::read(OxDbObjectId id, bool oneOnly, bool ignoreBlockDef) {
    OxDbObject* object = nullptr;
    EXPECT_EQ(oxdbOpenOxDbObject(object, id, OxDb::kForRead), Orma::eOk);
    OxDbHyperlinkCollection* collection = nullptr;
    const Orma::ErrorStatus status =
        extension->getHyperlinkCollection(object, collection, oneOnly, ignoreBlockDef);
    // Takes ownership at once. The links in the result are gathered before this pointer is
    // destroyed, so they do not depend on the collection afterwards.
    const CollectionPtr owned(collection);
    if (object != nullptr) {
        EXPECT_EQ(object->close(), Orma::eOk);
    }
    return ReadResult{status, collection != nullptr, linksOf(collection)};
}

ReadResult ExtensionTest::readSet(const std::vector<OxDbObjectId>& ids, bool oneOnly, bool ignoreBlockDef) {
    OxDbObjectIdArray array;
    // append answers with an index, so 0 or more means the id was added. Order and duplicates are
    // passed on as given.
    for (OxDbObjectId id : ids) EXPECT_GE(array.append(id), 0);
    // The extension takes the set as a reference to a pointer, so it needs a named pointer rather
    // than &array.
    OxDbObjectIdArray* set = &array;
    OxDbHyperlinkCollection* collection = nullptr;
    const Orma::ErrorStatus status = extension->getHyperlinkCollection(set, collection, oneOnly, ignoreBlockDef);
    const CollectionPtr owned(collection);
    return ReadResult{status, collection != nullptr, linksOf(collection)};
}

Summary ExtensionTest::summarize(OxDbObjectId id, bool ignoreBlockDef) {
    OxDbObject* object = nullptr;
    EXPECT_EQ(oxdbOpenOxDbObject(object, id, OxDb::kForRead), Orma::eOk);
    // Starting values that no successful call should leave behind: a count still at -1 shows it
    // was never written.
    Summary s{Orma::eNotImplemented, -1, Orma::eNotImplemented, false};
    s.countStatus = extension->getHyperlinkCount(object, s.count, ignoreBlockDef);
    // With a count of 3 the answer starts false and the extension must write true; with a count of
    // 0 it starts true and must become false.
    s.has = s.count <= 0;
    s.hasStatus = extension->hasHyperlink(object, s.has, ignoreBlockDef);
    if (object != nullptr) {
        EXPECT_EQ(object->close(), Orma::eOk);
    }
    return s;
}

// Works as summarize does, but hands over ids without opening any object itself.
Summary ExtensionTest::summarizeSet(const std::vector<OxDbObjectId>& ids, bool ignoreBlockDef) {
    OxDbObjectIdArray array;
    for (OxDbObjectId id : ids) EXPECT_GE(array.append(id), 0);
    OxDbObjectIdArray* set = &array;
    Summary s{Orma::eNotImplemented, -1, Orma::eNotImplemented, false};
    s.countStatus = extension->getHyperlinkCount(set, s.count, ignoreBlockDef);
    s.has = s.count <= 0;
    s.hasStatus = extension->hasHyperlink(set, s.has, ignoreBlockDef);
    EXPECT_EQ(set, &array);  // the caller's pointer is left alone
    return s;
}

// The collection remains the caller's and is not released here. The object is closed whatever
// status the store gave, and that status is returned for the test to judge.
Orma::ErrorStatus ExtensionTest::store(OxDbObjectId id, OxDbHyperlinkCollection* collection) {
    OxDbObject* object = nullptr;
    EXPECT_EQ(oxdbOpenOxDbObject(object, id, OxDb::kForWrite), Orma::eOk);
    // Fails the test and returns without calling the extension.
    if (object == nullptr) return Orma::eNotOpenForWrite;
    const Orma::ErrorStatus status = extension->setHyperlinkCollection(object, collection);
    EXPECT_EQ(object->close(), Orma::eOk);
    return status;
}

CollectionPtr ExtensionTest::newCollection() {
    // A read of an object without hyperlinks hands out an empty collection that the caller owns.
    OxDbLine loose;
    OxDbHyperlinkCollection* collection = nullptr;
    EXPECT_EQ(extension->getHyperlinkCollection(&loose, collection, false, false), Orma::eOk);
    EXPECT_NE(collection, nullptr);
    return CollectionPtr(collection);
}

CollectionPtr ExtensionTest::collectionOf(const Links& links) {
    CollectionPtr collection = newCollection();
    // The failure is already recorded by newCollection; returning null here avoids calling addTail
    // through it.
    if (collection == nullptr) return collection;
    // Links are appended at the tail, so the collection keeps the order of `links`.
    for (const Link& link : links)
        collection->addTail(link.name.c_str(), link.description.c_str(), link.subLocation.c_str());
    return collection;
}
