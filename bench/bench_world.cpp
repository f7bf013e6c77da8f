/*
 * Builds the benchmarks' databases through host calls, encodes hyperlinks as "PE_URL" lists, and
 * walks what a read returns. A world's constructor registers the application name first; each
 * object then gets its record and only after that joins the database. The texts depend on an index
 * alone, so equal arguments give equal drawings. A failed step ends the process with exit code 2,
 * so no benchmark runs on a half-built drawing.
 */
#include "bench_world.h"

#include <cstdio>
#include <cstdlib>
#include <map>

#include "testing/loaded_module.h"

namespace {

// Callers that have no host status to show, such as a null list or a failed append, pass 0.
[[noreturn]] void fail(const char* what, int status) {
    std::fprintf(stderr, "benchmark world: %s failed (status %d)\n", what, status);
    std::exit(2);
}

void check(Orma::ErrorStatus status, const char* what) {
    if (status != Orma::eOk) fail(what, status);
}

void registerPeUrl(OxDbDatabase& database) {
    OxDbRegAppTableRecord* record = nullptr;
    check(OxDbSymbolUtilities::servicesPtr106()->makeApplicationRecord(record, "PE_URL", &database),
          "registering PE_URL");
    check(record->close(), "closing the PE_URL record");
}

/// Adds `object`, which is in no database yet, with `count` hyperlinks of `shape` as its data.
OxDbObjectId addWithHyperlinks(OxDbDatabase& database, OxDbObject* object, std::int32_t count,
                               std::int32_t first, EntryShape shape) {
    // With a count of 0 the object gets no extended data at all, not a list holding only the
    // application name.
    if (count > 0) {
        ResultBuffer* record = hyperlinkRecord(count, first, shape);
        if (record == nullptr) fail("building a record", 0);
        check(object->setExtendedData(record), "storing a record");
        // hyperlinkRecord hands the list to its caller, so it is released here once the store has
        // succeeded.
        oxutRelRb(record);
    }
    OxDbObjectId id;
    check(database.addObject(object, id), "adding an object");
    return id;
}

}  // namespace

// Index 7 gives a name ending in "sheet-000007.pdf" and the view "view-7". The largest 32-bit
// index takes 55, 43 and 15 characters, so no text is cut by its buffer.
LinkTexts linkTexts(std::int32_t i) {
    LinkTexts texts;
    std::snprintf(texts.name, sizeof texts.name, "https://example.com/projects/tower/sheet-%06d.pdf", i);
    std::snprintf(texts.description, sizeof texts.description, "Sheet %d of the general arrangement", i);
    std::snprintf(texts.subLocation, sizeof texts.subLocation, "view-%d", i);
    return texts;
}

// A full entry is the name, an opening brace, the description, the sub-location and a closing
// brace. The application name that heads a list is not included: two full entries make a list of 1
// + 2 * 5 = 11 items.
std::int32_t itemsPerEntry(EntryShape shape) { return shape == EntryShape::kFull ? 5 : 1; }

// Each round passes the list so far as the first pair of the next call and keeps the returned
// head; the final 0 ends the variable arguments. With count 2 and first 4 the entries carry the
// texts of indices 4 and 5. Keep the items per entry in step with itemsPerEntry.
ResultBuffer* hyperlinkRecord(std::int32_t count, std::int32_t first, EntryShape shape) {
    ResultBuffer* list = oxutBuildList(OxXd::kApplicationName, "PE_URL", 0);
    for (std::int32_t i = first; i < first + count; ++i) {
        const LinkTexts texts = linkTexts(i);
        if (shape == EntryShape::kNameOnly) {
            list = oxutBuildList(OxXd::kSpliceList, list, OxXd::kText, texts.name, 0);
        } else {
            list = oxutBuildList(OxXd::kSpliceList, list, OxXd::kText, texts.name, OxXd::kControl,
                                 "{", OxXd::kText, texts.description, OxXd::kText,
                                 texts.subLocation, OxXd::kControl, "}", 0);
        }
    }
    return list;
}

SingleObjectWorld::SingleObjectWorld(std::int32_t count, EntryShape shape) {
    registerPeUrl(database);
    entity = addWithHyperlinks(database, new OxDbLine, count, 0, shape);
}

ObjectSetWorld::ObjectSetWorld(std::int32_t numEntities) : ids(numEntities, 8) {
    registerPeUrl(database);
    // A drawing holds few block definitions and many references to them.
    constexpr std::int32_t kDefinitions = 16;
    std::vector<OxDbObjectId> definitions;
    // Definition d holds the hyperlinks 2d and 2d + 1, so the sixteen definitions use indices 0 to
    // 31.
    for (std::int32_t d = 0; d < kDefinitions; ++d)
        definitions.push_back(
            addWithHyperlinks(database, new OxDbBlockTableRecord, 2, 2 * d, EntryShape::kFull));
    for (std::int32_t i = 0; i < numEntities; ++i) {
        OxDbObject* entity = nullptr;
        // Entities 9, 19, 29 and so on are references, and they take the definitions in turn:
        // entity 9 uses definition 0, entity 159 uses 15 and entity 169 uses 0 again. A reference
        // counts for 3, its own hyperlink and its definition's two, so 20 entities give 18 + 2 * 3
        // = 24.
        if (i % 10 == 9) {
            auto* reference = new OxDbBlockReference;
            check(reference->setBlockTableRecord(definitions[(i / 10) % kDefinitions]),
                  "setting a block");
            entity = reference;
            expectedHyperlinks += 3;
        } else {
            entity = new OxDbLine;
            expectedHyperlinks += 1;
        }
        if (ids.append(addWithHyperlinks(database, entity, 1, i, EntryShape::kFull)) < 0)
            fail("appending an id", 0);
    }
}

namespace {
std::map<std::int32_t, std::unique_ptr<ObjectSetWorld>>& worlds() {
    // The map itself is never deleted, so no static destructor tears down databases at exit; the
    // worlds go only when releaseObjectSetWorlds clears it.
    static auto* const all = new std::map<std::int32_t, std::unique_ptr<ObjectSetWorld>>;
    return *all;
}
}  // namespace

ObjectSetWorld& objectSetWorld(std::int32_t numEntities) {
    // Indexing inserts a null pointer for a new size, which the next line fills. The world stays
    // at its address while other sizes are added, so returned references hold until the release.
    std::unique_ptr<ObjectSetWorld>& world = worlds()[numEntities];
    if (!world) world.reset(new ObjectSetWorld(numEntities));
    return *world;
}

void releaseObjectSetWorlds() { worlds().clear(); }

OxDbEntityHyperlinkPE* hyperlinkExtension() { return LoadedModule::extension(); }

std::uint64_t walkCollection(const OxDbHyperlinkCollection* collection) {
    std::uint64_t sum = 0;
    const std::int32_t count = collection->count();
    for (std::int32_t i = 0; i < count; ++i) {
        const OxDbHyperlink* hyperlink = collection->item(i);
        // Reads the first byte of each text, so an empty text adds 0; the unsigned casts keep
        // bytes above 127 from counting as negative.
        sum += static_cast<unsigned char>(hyperlink->name()[0]) +
               static_cast<unsigned char>(hyperlink->description()[0]) +
               static_cast<unsigned char>(hyperlink->subLocation()[0]) +
               static_cast<std::uint32_t>(hyperlink->nestingLevel());
    }
    return sum;
}

std::uint64_t walkList(const ResultBuffer* list) {
    std::uint64_t sum = 0;
    // Reads the text member of every item, so the list may hold only text-valued items, as those
    // from hyperlinkRecord do. A null list gives 0.
    for (const ResultBuffer* item = list; item != nullptr; item = item->next)
        sum += static_cast<std::uint16_t>(item->type) + static_cast<unsigned char>(item->value.text[0]);
    return sum;
}

std::int32_t countOf(const OxDbHyperlinkCollection* collection) {
    return collection == nullptr ? 0 : collection->count();
}
