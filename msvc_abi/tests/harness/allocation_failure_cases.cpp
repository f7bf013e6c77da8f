// Every operation of the sweep's rows (testing/cases/allocation_cases.h) with the Nth allocation
// failed for N = 1, 2, 3 ... until the operation completes without reaching the failure: once
// failing only the Nth, once the Nth and every later one; in the ordinary allocator (malloc,
// realloc and operator new of the code linked into this program, the module's code among it) or
// in skHeap, the host's heap of the module's texts.
//
// Every run ends without a leak (the ordinary allocator's live blocks and skHeap's back where
// they were) and with a collection that is whole and deletable (null only with eOutOfMemory),
// nothing left open and the records untouched by a read. eOk means the answer of the run in
// which nothing failed, which the row holds; any other answer is eOutOfMemory, after a failure
// that was met, with the hyperlinks before it. A store that returns eOk stored the record
// exactly; any other answer left the old one.
//   msvc_allocation_failure_cases [ordinary|skheap]
#include <cstdio>
#include <cstring>
#include <new>

#include "allocation_hook.h"
#include "checks.h"
#include "entity_hyperlinks/hyperlink_pe_impl.h"
#include "entity_hyperlinks/record.h"
#include "host/database.h"
#include "host/runtime.h"
#include "host_controls/controls.h"
#include "hyperlink/collection_impl.h"
#include "hyperlink/hyperlink_impl.h"
#include "shell/module_state.h"
#include "support/heap.h"
#include "testing/cases/allocation_cases.h"
#include "values.h"

namespace {

using cases::SweptAct;
using cases::SweptAllocator;
using cases::SweptMode;
using cases::SweptOperation;
using cases::SweptSubject;

OxDbEntityHyperlinkPEImpl* gExtension = nullptr;

// Prints from the host go here while an operation runs: nothing may allocate in a sink.
int gPrints = 0;
void countPrint(const char*, void*) { ++gPrints; }

OxDbHyperlinkCollectionImpl* collectionOf(cases::LinkRows links) {
    OxDbHyperlinkCollectionImpl* collection = createHyperlinkCollection();
    for (const cases::LinkRow& link : links) collection->addTail(link.name, link.description, link.subLocation);
    return collection;
}

// The database of one run, built with nothing armed.
class Scene {
public:
    explicit Scene(Checks& checks) : mChecks(checks) {
        OxDbRegAppTableRecord* application = nullptr;
        mChecks.expectStatus(OxDbSymbolUtilities::servicesPtr106()->makeApplicationRecord(application, "PE_URL", &db),
                             Orma::eOk, "register the application");
        if (application != nullptr) application->close();
        entity = add(OxDbLine::desc(), cases::kSceneEntityLinks);
        definition = add(OxDbBlockTableRecord::desc(), cases::kSceneDefinitionLinks);
        reference = add(OxDbBlockReference::desc(), cases::kSceneReferenceLinks);
        OxDbObject* shower = open(reference, OxDb::kForWrite);
        if (shower != nullptr) {
            mChecks.expectStatus(static_cast<OxDbBlockReference*>(shower)->setBlockTableRecord(definition), Orma::eOk,
                                 "show the definition");
            shower->close();
        }
        other = add(OxDbCircle::desc(), cases::kSceneOtherLinks);
        target = add(OxDbLine::desc(), cases::kSceneTargetLinks);
        collection = collectionOf(cases::kSceneCollectionLinks);
    }
    ~Scene() { delete collection; }
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    OxDbObject* open(OxDbObjectId id, OxDb::OpenMode mode) {
        OxDbObject* object = nullptr;
        mChecks.expectStatus(oxdbOpenOxDbObject(object, id, mode), Orma::eOk, "open an object of the scene");
        return object;
    }
    /// The object's "PE_URL" record, owned by the caller.
    ResultBuffer* record(OxDbObjectId id) {
        OxDbObject* object = open(id, OxDb::kForRead);
        if (object == nullptr) return nullptr;
        ResultBuffer* const list = object->extendedData("PE_URL");
        object->close();
        return list;
    }
    void write(OxDbObjectId id, const ResultBuffer* list) {
        OxDbObject* object = open(id, OxDb::kForWrite);
        if (object == nullptr) return;
        mChecks.expectStatus(object->setExtendedData(list), Orma::eOk, "write a record");
        object->close();
    }
    static constexpr int kObjects = 5;
    OxDbObjectId at(int i) const {
        const OxDbObjectId all[kObjects] = {entity, definition, reference, other, target};
        return all[i];
    }

    OxDbDatabase db;
    OxDbObjectId entity, definition, reference, other, target;
    OxDbHyperlinkCollectionImpl* collection = nullptr;

private:
    OxDbObjectId add(OxRxClass* cls, cases::LinkRows links) {
        auto* object = static_cast<OxDbObject*>(cls->create());
        OxDbObjectId id;
        if (!mChecks.expect(object != nullptr, "the host makes an object")) return id;
        mChecks.expectStatus(db.addObject(object, id), Orma::eOk, "add an object");
        OxDbHyperlinkCollectionImpl* const made = collectionOf(links);
        ResultBuffer* const list = encodeHyperlinkRecord(made);
        delete made;
        write(id, list);
        oxutRelRb(list);
        return id;
    }

    Checks& mChecks;
};

// The state of one run of an operation.
struct Turn {
    explicit Turn(Scene& s) : scene(s) {}
    ~Turn() {
        delete shown;
        delete previous;
    }
    Turn(const Turn&) = delete;
    Turn& operator=(const Turn&) = delete;

    Scene& scene;
    OxDbObject* object = nullptr;  // opened before the operation and closed after it
    OxDbObjectIdArray ids;
    OxDbObjectIdArray* idsPointer = &ids;
    OxDbHyperlinkCollection* collection = nullptr;  // a read's result, deleted after
    Orma::ErrorStatus status = Orma::eNotImplemented;
    Orma::ErrorStatus readStatus = Orma::eNotImplemented;
    std::int32_t count = -1;
    bool has = false;
    OxDbHyperlinkImpl* shown = nullptr;     // the hyperlink displayed
    OxDbHyperlinkImpl* previous = nullptr;  // the one displayed before it
    const char* display = nullptr;
};

// What the two stores may leave in W, made once with nothing armed.
struct Records {
    ResultBuffer* stored;  // the collection's record
    ResultBuffer* old;     // W's record before
};
Records gRecords = {nullptr, nullptr};

void prepare(Turn& r, const SweptOperation& row) {
    switch (row.subject) {
    case SweptSubject::kEntity: r.object = r.scene.open(r.scene.entity, OxDb::kForRead); break;
    case SweptSubject::kReference: r.object = r.scene.open(r.scene.reference, OxDb::kForRead); break;
    case SweptSubject::kSet:
        r.ids.append(r.scene.entity);
        r.ids.append(r.scene.reference);
        r.ids.append(r.scene.other);
        break;
    case SweptSubject::kNone: break;
    }
    if (row.act == SweptAct::kStore || row.act == SweptAct::kStoreThenRead) {
        r.object = r.scene.open(r.scene.target, OxDb::kForWrite);
    }
    if (row.act == SweptAct::kDisplay) {
        r.previous = createHyperlink();
        r.previous->setDescription("previous");
        (void)r.previous->displayString();
        r.shown = createHyperlink();
        r.shown->setName(row.shown.name);
        r.shown->setDescription(row.shown.description);
        r.shown->setSubLocation(row.shown.subLocation);
    }
}

void act(Turn& r, const SweptOperation& row) {
    const bool set = row.subject == SweptSubject::kSet;
    const cases::LinkRow& added = cases::kSceneAdded;
    switch (row.act) {
    case SweptAct::kRead:
        r.status = set ? gExtension->getHyperlinkCollection(r.idsPointer, r.collection, row.oneOnly, false)
                       : gExtension->getHyperlinkCollection(r.object, r.collection, row.oneOnly, false);
        break;
    case SweptAct::kCount:
        r.status = set ? gExtension->getHyperlinkCount(r.idsPointer, r.count, false)
                       : gExtension->getHyperlinkCount(r.object, r.count, false);
        break;
    case SweptAct::kHas:
        r.status = set ? gExtension->hasHyperlink(r.idsPointer, r.has, false)
                       : gExtension->hasHyperlink(r.object, r.has, false);
        break;
    case SweptAct::kStore: r.status = gExtension->setHyperlinkCollection(r.object, r.scene.collection); break;
    case SweptAct::kStoreThenRead:
        r.status = gExtension->setHyperlinkCollection(r.object, r.scene.collection);
        r.readStatus = gExtension->getHyperlinkCollection(r.object, r.collection, false, false);
        break;
    case SweptAct::kAddHead: r.scene.collection->addHead(added.name, added.description, added.subLocation); break;
    case SweptAct::kAddTail: r.scene.collection->addTail(added.name, added.description, added.subLocation); break;
    case SweptAct::kAddAt:
        r.scene.collection->addAt(row.at, added.name, added.description, added.subLocation);
        break;
    case SweptAct::kDisplay: r.display = r.shown->displayString(); break;
    }
}

// eOk, or eOutOfMemory after a failure that was met.
void expectStatus(Checks& checks, Orma::ErrorStatus status, bool reached) {
    if (!reached) {
        checks.expectStatus(status, Orma::eOk, "the status of a run that met no failure");
    } else if (status != Orma::eOk) {
        checks.expectStatus(status, Orma::eOutOfMemory, "the status of a run that met a failure");
    }
}

void expectRead(Checks& checks, Orma::ErrorStatus status, const OxDbHyperlinkCollection* collection,
                cases::LinkRows due, bool reached) {
    expectStatus(checks, status, reached);
    if (collection == nullptr) {
        checks.expectStatus(status, Orma::eOutOfMemory, "a null collection comes only with eOutOfMemory");
        return;
    }
    if (status == Orma::eOk) {
        expectLinks(checks, collection, due, "eOk with exactly the whole answer");
        return;
    }
    // The first hyperlinks of the answer, each whole.
    const std::int32_t held = collection->count();
    if (checks.expect(held <= static_cast<std::int32_t>(due.size()), "a stopped read gives no more than the answer")) {
        expectLinks(checks, collection, due.begin(), static_cast<std::size_t>(held), "a stopped read gives the first hyperlinks");
    }
}

void expectStored(Checks& checks, Turn& r, bool reached) {
    ResultBuffer* const stored = r.object->extendedData("PE_URL");  // W, still open for write
    expectStatus(checks, r.status, reached);
    if (r.status == Orma::eOk) {
        expectSameList(checks, stored, gRecords.stored, "eOk for exactly the record given");
    } else {
        expectSameList(checks, stored, gRecords.old, "a failed store leaves the old record");
    }
    oxutRelRb(stored);
    expectLinks(checks, r.scene.collection, cases::kSceneCollectionLinks, "the store leaves its collection");
}

// The add operations report nothing: the hyperlink is whole in its place, or the collection is
// as it was, or the hyperlink is in its place with a text it could not copy empty.
void expectAdded(Checks& checks, Turn& r, std::int32_t at, bool reached) {
    constexpr std::size_t kMost = 16;
    cases::LinkRow due[kMost];
    std::size_t count = 0;
    for (const cases::LinkRow& link : cases::kSceneCollectionLinks) {
        if (static_cast<std::int32_t>(count) == at) due[count++] = cases::kSceneAdded;
        due[count++] = link;
    }
    if (static_cast<std::int32_t>(count) == at) due[count++] = cases::kSceneAdded;
    const OxDbHyperlinkCollection* collection = r.scene.collection;
    if (!reached) {
        expectLinks(checks, collection, due, count, "the add of a run that met no failure");
        return;
    }
    if (collection->count() == static_cast<std::int32_t>(cases::kSceneCollectionLinks.size())) {
        expectLinks(checks, collection, cases::kSceneCollectionLinks, "a failed add leaves the collection");
        return;
    }
    if (!checks.expectEqual(collection->count(), static_cast<std::int64_t>(count), "hyperlinks after the add")) return;
    for (std::int32_t i = 0; i < collection->count(); ++i) {
        const OxDbHyperlink* h = collection->item(i);
        if (i != at) {
            checks.expect(sameText(h->name(), due[i].name) && sameText(h->description(), due[i].description) &&
                              sameText(h->subLocation(), due[i].subLocation) && h->nestingLevel() == 0,
                          "the other hyperlinks stay");
            continue;
        }
        const cases::LinkRow& a = cases::kSceneAdded;
        checks.expect((sameText(h->name(), a.name) || sameText(h->name(), "")) &&
                          (sameText(h->description(), a.description) || sameText(h->description(), "")) &&
                          (sameText(h->subLocation(), a.subLocation) || sameText(h->subLocation(), "")) &&
                          h->nestingLevel() == 0,
                      "the added hyperlink holds its texts or empty ones");
    }
}

void verify(Checks& checks, Turn& r, const SweptOperation& row, bool reached) {
    switch (row.act) {
    case SweptAct::kRead: expectRead(checks, r.status, r.collection, row.due, reached); break;
    case SweptAct::kCount:
        expectStatus(checks, r.status, reached);
        checks.expect(r.count >= 0 && r.count <= static_cast<std::int32_t>(row.due.size()),
                      "a count between none and the whole");
        if (r.status == Orma::eOk) checks.expectEqual(r.count, row.due.size(), "eOk with the whole count");
        break;
    case SweptAct::kHas:
        expectStatus(checks, r.status, reached);
        if (r.status == Orma::eOk) checks.expect(r.has == (row.due.size() != 0), "eOk with the hyperlinks there are");
        break;
    case SweptAct::kStore: expectStored(checks, r, reached); break;
    case SweptAct::kStoreThenRead: {
        expectStored(checks, r, reached);
        ResultBuffer* const stored = r.object->extendedData("PE_URL");
        const bool storedNew = sameList(stored, gRecords.stored);
        oxutRelRb(stored);
        expectRead(checks, r.readStatus, r.collection, storedNew ? row.due : cases::kSceneTargetLinks, reached);
        break;
    }
    case SweptAct::kAddHead:
    case SweptAct::kAddTail:
    case SweptAct::kAddAt: expectAdded(checks, r, row.at, reached); break;
    case SweptAct::kDisplay:
        if (!checks.expect(r.display != nullptr, "a display text")) break;
        if (!reached) {
            checks.expectText(r.display, row.display, "the display text");
        } else if (!sameText(r.display, "")) {
            // Never the text shown before: the empty text is how one that could not be made shows.
            checks.expectText(r.display, row.display, "the display text, or the empty text");
        }
        break;
    }
}

void arm(SweptAllocator allocator, SweptMode mode, std::int64_t nth) {
    const bool all = mode == SweptMode::kNthAndAfter;
    if (allocator == SweptAllocator::kOrdinary) {
        AllocationHook::failAllocation(nth, all);
    } else {
        oxutFailAllocation(&skHeap, nth, all);
    }
}
std::int64_t callsSinceArmed(SweptAllocator allocator) {
    return allocator == SweptAllocator::kOrdinary ? AllocationHook::callsSinceInjection()
                                                  : oxutAllocationCallsSinceInjection(&skHeap);
}
void disarm() {
    AllocationHook::failAllocation(0);
    oxutFailAllocation(&skHeap, 0);
}

// The display string keeps the latest display text; it lets go of it for the accounting.
void releaseDisplayText() {
    sharedDisplayStringRelease();
    sharedDisplayStringConstruct();
}

// One run: prepared, armed at `nth` (0: nothing fails), acted, verified, taken apart and
// accounted; whether the failure was met.
bool runOnce(Checks& checks, const SweptOperation& row, SweptAllocator allocator, SweptMode mode, std::int64_t nth) {
    Scene scene(checks);
    ResultBuffer* records[Scene::kObjects];
    for (int i = 0; i < Scene::kObjects; ++i) records[i] = scene.record(scene.at(i));
    releaseDisplayText();
    bool reached = false;
    const int failuresBefore = checks.failures();
    const OxHeap::Stats heapBefore = skHeap.stats();
    {
        const AllocationWatch ordinary;
        {
            Turn run(scene);
            prepare(run, row);
            arm(allocator, mode, nth);
            act(run, row);
            const std::int64_t calls = callsSinceArmed(allocator);
            disarm();
            reached = nth > 0 && calls >= nth;
            verify(checks, run, row, reached);

            delete run.collection;  // whole and deletable, whatever happened
            if (run.object != nullptr) checks.expectStatus(run.object->close(), Orma::eOk, "close after the operation");
            checks.expectEqual(scene.db.numOpenObjects(), 0, "objects left open");
            // A read leaves every record as it was; a store may change only W's, which is put
            // back so that the accounting compares like with like.
            ResultBuffer* const now = scene.record(scene.target);
            if (!sameList(now, records[Scene::kObjects - 1])) scene.write(scene.target, records[Scene::kObjects - 1]);
            oxutRelRb(now);
            for (int i = 0; i < Scene::kObjects; ++i) {
                ResultBuffer* const after = scene.record(scene.at(i));
                expectSameList(checks, after, records[i], "the records afterwards");
                oxutRelRb(after);
            }
            delete scene.collection;
            scene.collection = collectionOf(cases::kSceneCollectionLinks);
        }
        releaseDisplayText();
        checks.expectEqual(skHeap.stats().liveBlocks, heapBefore.liveBlocks, "string blocks leaked");
        checks.expectEqual(skHeap.stats().badFrees, heapBefore.badFrees, "string blocks freed twice");
        // A failed check above keeps its message: only a clean run can be counted.
        if (checks.failures() == failuresBefore) {
            checks.expectEqual(ordinary.counts().live(), 0, "ordinary blocks leaked");
        }
    }
    for (ResultBuffer* record : records) oxutRelRb(record);
    return reached;
}

void sweep(Checks& checks, SweptAllocator allocator) {
    static char name[96];
    static char context[64];
    const OxPrintSink previousSink = oxutSetPrintSink(&countPrint, nullptr, nullptr);
    for (const SweptOperation& row : cases::kSweptOperations) {
        for (const SweptMode mode : {SweptMode::kOnlyNth, SweptMode::kNthAndAfter}) {
            std::snprintf(name, sizeof name, "%s_%s_%s", row.name,
                          allocator == SweptAllocator::kOrdinary ? "Ordinary" : "SkHeap",
                          mode == SweptMode::kOnlyNth ? "OnlyNth" : "NthAndAfter");
            checks.startCase(name);
            const int failuresBefore = checks.failures();
            // One run with nothing failed first: what the host sets up on its first use is no
            // leak of the operation, and it gives the answer the row holds.
            checks.setContext("nothing failed");
            runOnce(checks, row, allocator, mode, 0);
            std::int64_t nth = 1;
            for (; checks.failures() == failuresBefore; ++nth) {
                if (!checks.expect(nth < cases::kMostFailurePoints, "the operation completes")) break;
                std::snprintf(context, sizeof context, "failing allocation %lld", static_cast<long long>(nth));
                checks.setContext(context);
                if (!runOnce(checks, row, allocator, mode, nth)) break;
            }
            std::printf("swept %s: %lld failure points\n", name, static_cast<long long>(nth - 1));
        }
    }
    oxutSetPrintSink(previousSink, nullptr, nullptr);
}

void runOrdinarySweeps(Checks& checks) { sweep(checks, SweptAllocator::kOrdinary); }
void runSkHeapSweeps(Checks& checks) { sweep(checks, SweptAllocator::kSkHeap); }

}  // namespace

int main(int argc, char** argv) {
    // What the library entry does for the loaded module.
    moduleStateAttach();
    gExtension = new (std::nothrow) OxDbEntityHyperlinkPEImpl;
    OxDbHyperlinkCollectionImpl* const collection = collectionOf(cases::kSceneCollectionLinks);
    OxDbHyperlinkCollectionImpl* const target = collectionOf(cases::kSceneTargetLinks);
    gRecords.stored = encodeHyperlinkRecord(collection);
    gRecords.old = encodeHyperlinkRecord(target);
    delete collection;
    delete target;
    const Suite suites[] = {{"ordinary", runOrdinarySweeps}, {"skheap", runSkHeapSweeps}};
    const int failures = gExtension != nullptr ? runSuites(argc, argv, suites) : 100;
    oxutRelRb(gRecords.stored);
    oxutRelRb(gRecords.old);
    delete gExtension;
    moduleStateDetach();
    return failures;
}
