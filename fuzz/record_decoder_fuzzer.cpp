// Fuzz target: the "PE_URL" decoder, reached the way callers reach it. The bytes become two
// typed extended-data lists (texts, control items "{", "}" and others, further 1001 items, and
// every code from 1000 to 1071 with a value of its type), which the host stores on objects of a
// new database: the first on a plain entity E and on a block reference R, the second on R's block
// definition D and on a second entity F. A list the host refuses to store is skipped.
//
// Each read goes through the extension's operations, and the answers must agree with each other:
// one object with and without oneOnly, the reference with and without its definition (decoding
// into a collection that already holds entries), the set E, E, R, F (the same record twice at
// different levels), the counts and tests, and a store of what was read followed by a read back.
// Every collection is walked, displayed and deleted; no string block may outlive the input.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "host/database.h"
#include "host/runtime.h"
#include "hyperlink/hyperlink_impl.h"
#include "module/hyperlink_pe.h"
#include "shell/entry.h"
#include "shell/module_state.h"
#include "support/heap.h"
#include "testing/items.h"
#include "testing/links.h"

namespace {

constexpr const char* kPeUrl = "PE_URL";
constexpr const char* kOtherApplication = "OTHER_APP";
constexpr const char* kUnregisteredApplication = "NOT_REGISTERED";
constexpr std::size_t kMostItems = 400;
constexpr std::size_t kLongestText = 24;

// An item of `code` with a value of the code's type from the input. False for a code that
// extended data cannot hold.
bool typedItem(FuzzInput& in, std::int16_t code, Item& item) {
    item = Item();
    item.code = code;
    switch (OxXd::valueTypeOf(code)) {
        case OxXd::ValueType::kText: item.text = in.text(kLongestText); return true;
        case OxXd::ValueType::kPoint:
            for (double& coordinate : item.point) coordinate = in.value<double>();
            return true;
        case OxXd::ValueType::kReal: item.real = in.value<double>(); return true;
        case OxXd::ValueType::kInt16: item.integer = in.value<std::int16_t>(); return true;
        case OxXd::ValueType::kInt32: item.integer = in.value<std::int32_t>(); return true;
        case OxXd::ValueType::kNone: return false;
    }
    return false;
}

struct Records {
    Items first;   // stored on E and R
    Items second;  // stored on D and F; the first again when the input names none
};

// Each item starts with a selector byte: mostly texts, then the control items, further
// application items, a switch to the second list, and items of any code.
Records parse(FuzzInput& in) {
    Records records;
    Items* into = &records.first;
    bool secondGiven = false;
    while (!in.empty() && into->size() < kMostItems) {
        const std::uint8_t selector = in.byte();
        switch (selector % 16) {
            case 0: case 1: case 2: case 3: case 4:
                into->push_back(textItem(OxXd::kText, in.text(kLongestText)));
                break;
            case 5: into->push_back(textItem(OxXd::kControl, "{")); break;
            case 6: into->push_back(textItem(OxXd::kControl, "}")); break;
            case 7: into->push_back(textItem(OxXd::kControl, in.text(3))); break;
            case 8: {
                const std::uint8_t which = in.byte() % 4;
                into->push_back(textItem(OxXd::kApplicationName,
                                         which < 2 ? kOtherApplication
                                                   : which == 2 ? kPeUrl : kUnregisteredApplication));
                break;
            }
            case 9:
                if (!secondGiven) {
                    secondGiven = true;
                    into = &records.second;
                }
                break;
            default: {
                Item item;
                if (typedItem(in, static_cast<std::int16_t>(1000 + in.byte() % 72), item)) into->push_back(item);
                break;
            }
        }
    }
    if (!secondGiven) records.second = records.first;
    return records;
}

Links firstOf(const Links& links) { return links.empty() ? Links() : Links{links.front()}; }

// What a store keeps: every hyperlink with some text.
Links storable(const Links& links) {
    Links kept;
    for (const Link& link : links) {
        if (!link.name.empty() || !link.description.empty() || !link.subLocation.empty())
            kept.push_back(link);
    }
    return kept;
}

std::string expectedDisplay(const Link& link) {
    if (!link.description.empty()) return link.description;
    if (link.name.empty()) return link.subLocation;
    if (link.subLocation.empty()) return link.name;
    return link.name + " - " + link.subLocation;
}

void expectLinks(const Links& got, const Links& expected, const char* read) {
    FUZZ_CHECK(got == expected, std::string(read) + " gave " + describe(got) + ", expected " +
                                    describe(expected));
}

// Walks the collection through its interface, showing each hyperlink.
Links walk(const OxDbHyperlinkCollection& collection) {
    Links links;
    const std::int32_t count = collection.count();
    FUZZ_CHECK(count >= 0, "count " + std::to_string(count));
    for (std::int32_t i = 0; i < count; ++i) {
        const OxDbHyperlink* hyperlink = collection.item(i);
        FUZZ_CHECK(hyperlink != nullptr, "item " + std::to_string(i));
        FUZZ_CHECK(hyperlink->name() != nullptr && hyperlink->description() != nullptr &&
                       hyperlink->subLocation() != nullptr,
                   "a text of item " + std::to_string(i));
        Link link{hyperlink->name(), hyperlink->description(), hyperlink->subLocation(),
                  hyperlink->nestingLevel()};
        FUZZ_CHECK(hyperlink->isOutermost() == (link.level == 0), describe({link}));
        const char* shown = hyperlink->displayString();
        FUZZ_CHECK(shown != nullptr && shown == expectedDisplay(link), describe({link}));
        links.push_back(link);
    }
    FUZZ_CHECK(collection.item(count) == nullptr && collection.item(-1) == nullptr,
               "an index out of range lends nothing");
    return links;
}

using CollectionPtr = std::unique_ptr<OxDbHyperlinkCollection>;

class Drawing {
public:
    explicit Drawing(OxDbEntityHyperlinkPE& extension) : pe(extension) {
        registerApplication(kPeUrl);
        registerApplication(kOtherApplication);
        entity = add(new OxDbLine);
        otherEntity = add(new OxDbCircle);
        definition = add(new OxDbBlockTableRecord);
        auto* blockReference = new OxDbBlockReference;
        (void)blockReference->setBlockTableRecord(definition);
        reference = add(blockReference);
        target = add(new OxDbLine);
    }
    ~Drawing() { FUZZ_CHECK(db.numOpenObjects() == 0, "an object was left open"); }

    /// Stores the records as the host allows; false when it refuses one.
    bool storeRecords(const Records& records) {
        return storeItems(entity, records.first) && storeItems(reference, records.first) &&
               storeItems(definition, records.second) && storeItems(otherEntity, records.second);
    }

    CollectionPtr read(OxDbObjectId id, bool oneOnly, bool ignoreBlockDef) {
        OxDbObject* object = open(id, OxDb::kForRead);
        OxDbHyperlinkCollection* collection = nullptr;
        const Orma::ErrorStatus status =
            pe.getHyperlinkCollection(object, collection, oneOnly, ignoreBlockDef);
        CollectionPtr owned(collection);
        FUZZ_CHECK(status == Orma::eOk, Orma::statusName(status));
        FUZZ_CHECK(collection != nullptr, "a read without out of memory hands out a collection");
        (void)object->close();
        return owned;
    }
    Links readLinks(OxDbObjectId id, bool oneOnly = false, bool ignoreBlockDef = false) {
        return walk(*read(id, oneOnly, ignoreBlockDef));
    }

    Links readSet(const std::vector<OxDbObjectId>& ids, bool oneOnly) {
        OxDbObjectIdArray array;
        for (OxDbObjectId id : ids) (void)array.append(id);
        OxDbObjectIdArray* set = &array;
        OxDbHyperlinkCollection* collection = nullptr;
        const Orma::ErrorStatus status = pe.getHyperlinkCollection(set, collection, oneOnly, false);
        const CollectionPtr owned(collection);
        FUZZ_CHECK(status == Orma::eOk, Orma::statusName(status));
        FUZZ_CHECK(collection != nullptr, "the set read hands out a collection");
        return walk(*collection);
    }

    void expectSummary(OxDbObjectId id, std::int32_t expectedCount) {
        OxDbObject* object = open(id, OxDb::kForRead);
        std::int32_t count = -1;
        bool has = expectedCount == 0;  // the opposite of the answer due, so an unset one shows
        FUZZ_CHECK(pe.getHyperlinkCount(object, count, false) == Orma::eOk, "count status");
        FUZZ_CHECK(pe.hasHyperlink(object, has, false) == Orma::eOk, "test status");
        (void)object->close();
        FUZZ_CHECK(count == expectedCount, std::to_string(count) + " vs " + std::to_string(expectedCount));
        FUZZ_CHECK(has == (expectedCount > 0), "hasHyperlink");
    }

    void expectSetSummary(const std::vector<OxDbObjectId>& ids, std::int32_t expectedCount) {
        OxDbObjectIdArray array;
        for (OxDbObjectId id : ids) (void)array.append(id);
        OxDbObjectIdArray* set = &array;
        std::int32_t count = -1;
        bool has = expectedCount == 0;
        FUZZ_CHECK(pe.getHyperlinkCount(set, count, false) == Orma::eOk, "set count status");
        FUZZ_CHECK(pe.hasHyperlink(set, has, false) == Orma::eOk, "set test status");
        FUZZ_CHECK(count == expectedCount, std::to_string(count) + " vs " + std::to_string(expectedCount));
        FUZZ_CHECK(has == (expectedCount > 0), "set hasHyperlink");
    }

    /// Stores `collection` on `id` through the extension; the collection must stay as it was.
    Orma::ErrorStatus store(OxDbObjectId id, const OxDbHyperlinkCollection& collection) {
        const Links before = walk(collection);
        OxDbObject* object = open(id, OxDb::kForWrite);
        const Orma::ErrorStatus status =
            pe.setHyperlinkCollection(object, const_cast<OxDbHyperlinkCollection*>(&collection));
        (void)object->close();
        expectLinks(walk(collection), before, "the stored collection after the store");
        return status;
    }

    OxDbObjectId entity, otherEntity, definition, reference, target;

private:
    OxDbObjectId add(OxDbObject* object) {
        OxDbObjectId id;
        FUZZ_CHECK(db.addObject(object, id) == Orma::eOk, "add an object");
        return id;
    }

    void registerApplication(const char* name) {
        OxDbRegAppTableRecord* record = nullptr;
        FUZZ_CHECK(OxDbSymbolUtilities::servicesPtr106()->makeApplicationRecord(record, name, &db) ==
                       Orma::eOk,
                   name);
        (void)record->close();
    }

    OxDbObject* open(OxDbObjectId id, OxDb::OpenMode mode) {
        OxDbObject* object = nullptr;
        FUZZ_CHECK(oxdbOpenOxDbObject(object, id, mode) == Orma::eOk, "open");
        return object;
    }

    bool storeItems(OxDbObjectId id, const Items& items) {
        const OwnedList list = buildList(peUrlRecord(items));
        if (list == nullptr) return false;
        OxDbObject* object = open(id, OxDb::kForWrite);
        const Orma::ErrorStatus status = object->setExtendedData(list.get());
        (void)object->close();
        return status == Orma::eOk;
    }

    OxDbEntityHyperlinkPE& pe;
    OxDbDatabase db;
};

void exercise(Drawing& drawing) {
    const Links own = drawing.readLinks(drawing.entity);
    const Links other = drawing.readLinks(drawing.otherEntity);
    expectLinks(own, atLevel(own, 0), "the entity");
    expectLinks(other, atLevel(other, 0), "the second entity");
    expectLinks(drawing.readLinks(drawing.entity, true), firstOf(own), "the entity, oneOnly");

    // The reference holds the entity's record, its definition the second entity's.
    const Links throughReference = joined({own, atLevel(other, 1)});
    expectLinks(drawing.readLinks(drawing.reference), throughReference, "the reference");
    expectLinks(drawing.readLinks(drawing.reference, true), firstOf(throughReference),
                "the reference, oneOnly");
    expectLinks(drawing.readLinks(drawing.reference, false, true), own,
                "the reference without its definition");

    const std::vector<OxDbObjectId> set = {drawing.entity, drawing.entity, drawing.reference,
                                           drawing.otherEntity};
    const Links throughSet = joined({own, atLevel(own, 1), atLevel(own, 2), atLevel(other, 3),
                                     atLevel(other, 4)});
    expectLinks(drawing.readSet(set, false), throughSet, "the set");
    expectLinks(drawing.readSet(set, true), firstOf(throughSet), "the set, oneOnly");

    drawing.expectSummary(drawing.entity, static_cast<std::int32_t>(own.size()));
    drawing.expectSummary(drawing.reference, static_cast<std::int32_t>(throughReference.size()));
    drawing.expectSetSummary(set, static_cast<std::int32_t>(throughSet.size()));

    // What was read, stored again: on an object without hyperlinks, and over the entity's own.
    // A store the host refuses for size leaves the object's hyperlinks as they were.
    const CollectionPtr ownRead = drawing.read(drawing.entity, false, false);
    const CollectionPtr otherRead = drawing.read(drawing.otherEntity, false, false);
    Orma::ErrorStatus status = drawing.store(drawing.target, *ownRead);
    FUZZ_CHECK(status == Orma::eOk || status == Orma::eExtendedDataTooLarge, Orma::statusName(status));
    expectLinks(drawing.readLinks(drawing.target), status == Orma::eOk ? storable(own) : Links(),
                "the stored copy");
    status = drawing.store(drawing.entity, *otherRead);
    FUZZ_CHECK(status == Orma::eOk || status == Orma::eExtendedDataTooLarge, Orma::statusName(status));
    expectLinks(drawing.readLinks(drawing.entity), status == Orma::eOk ? storable(other) : own,
                "the entity after a store over its record");
}

OxDbEntityHyperlinkPE* gExtension = nullptr;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // The module's code is linked in: its state is set up, and it is loaded, as the library
    // entry and the host would do.
    moduleStateAttach();
    (void)oxrxEntryPoint(OxRx::kInitAppMessage, nullptr);
    auto* classes = static_cast<OxRxDictionary*>(oxrxSysRegistry()->lookup("ClassDictionary"));
    auto* cls = static_cast<OxRxClass*>(classes->lookup("OxDbEntityHyperlinkPE"));
    FUZZ_CHECK(cls != nullptr, "the extension class is registered");
    gExtension = static_cast<OxDbEntityHyperlinkPE*>(OxDbObject::desc()->queryX(cls));
    FUZZ_CHECK(gExtension != nullptr, "the extension is attached");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzInput in(data, size);
    const Records records = parse(in);
    const HeapWatch watch(skHeap);
    {
        Drawing drawing(*gExtension);
        if (drawing.storeRecords(records)) exercise(drawing);
    }
    // The display string keeps the last display text; let go of it before counting blocks.
    sharedDisplayStringRelease();
    sharedDisplayStringConstruct();
    watch.check("an input");
    return 0;
}
