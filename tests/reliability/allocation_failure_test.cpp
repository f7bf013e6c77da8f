// Every operation a caller can make, with the Nth allocation failed for N = 1, 2, 3 ... until the
// operation completes without reaching the failure: once failing only the Nth, once the Nth and
// every later one; once in the ordinary allocator (the module's objects and arrays, and the
// host's lists and records where the host shares the program's allocator), once in skHeap.
//
// Every run must end without a crash or a leak (the ordinary allocator's live blocks and skHeap's
// back where they were), with a collection that is whole and deletable (null only with
// eOutOfMemory), nothing left open, and the objects' stored data untouched by a read. And eOk
// means complete: a read or count that returns eOk gave exactly the answer of a run where
// nothing failed, hyperlink by hyperlink and text by text; any other answer is eOutOfMemory,
// with the hyperlinks before the failure, whole and in order. A store that returns eOk stored
// the new record exactly; any other answer is eOutOfMemory with the old record in place.
//
// The scene and the operations are the rows of testing/cases/allocation_cases.h, which the build
// in Microsoft's C++ ABI sweeps on its own harness.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "entity_hyperlinks/hyperlink_pe_impl.h"
#include "entity_hyperlinks/record.h"
#include "host/database.h"
#include "host/runtime.h"
#include "host_controls/controls.h"
#include "hyperlink/collection_impl.h"
#include "hyperlink/hyperlink_impl.h"
#include "support/heap.h"
#include "testing/allocation_hook.h"
#include "testing/cases/allocation_cases.h"
#include "testing/failure_context.h"
#include "testing/items.h"
#include "testing/links.h"

namespace {

using cases::kMostFailurePoints;

// `got` is the first hyperlinks of `due`, each whole: what a read that stopped shows.
bool isPrefix(const Links& got, const Links& due) {
    return got.size() <= due.size() && std::equal(got.begin(), got.end(), due.begin());
}

// The scene's rows (testing/cases/allocation_cases.h) as values.
const Links kEntityLinks = linksOf(cases::kSceneEntityLinks);
const Links kDefinitionLinks = linksOf(cases::kSceneDefinitionLinks);
const Links kReferenceLinks = linksOf(cases::kSceneReferenceLinks);
const Links kOtherLinks = linksOf(cases::kSceneOtherLinks);
const Links kTargetLinks = linksOf(cases::kSceneTargetLinks);
const Links kCollectionLinks = linksOf(cases::kSceneCollectionLinks);
const Link kAdded = linksOf({cases::kSceneAdded}).front();
// A text of several kilobytes: every block that holds it is larger than the heaps' size classes.
const Links kLongLinks = {{std::string(6000, 'L'), "", "", 0}};

// The record the module's encoder writes for `links`.
Items recordItems(const Links& links) {
    const std::unique_ptr<OxDbHyperlinkCollection> collection(createHyperlinkCollection());
    for (const Link& link : links)
        collection->addTail(link.name.c_str(), link.description.c_str(), link.subLocation.c_str());
    const OwnedList list(encodeHyperlinkRecord(collection.get()));
    EXPECT_NE(list, nullptr);
    return itemsOf(list.get());
}

// The database of one run, built with no failure armed. E and F are entities, R is a block
// reference showing the definition D, W is the target of stores; the collection holds eight.
class Scene {
public:
    Scene() {
        OxDbRegAppTableRecord* record = nullptr;
        EXPECT_EQ(OxDbSymbolUtilities::servicesPtr106()->makeApplicationRecord(record, "PE_URL", &db),
                  Orma::eOk);
        if (record != nullptr) (void)record->close();
        entity = add(new OxDbLine, kEntityLinks);
        definition = add(new OxDbBlockTableRecord, kDefinitionLinks);
        auto* blockReference = new OxDbBlockReference;
        EXPECT_EQ(blockReference->setBlockTableRecord(definition), Orma::eOk);
        reference = add(blockReference, kReferenceLinks);
        other = add(new OxDbCircle, kOtherLinks);
        target = add(new OxDbLine, kTargetLinks);
        collection.reset(createHyperlinkCollection());
        for (const Link& link : kCollectionLinks)
            collection->addTail(link.name.c_str(), link.description.c_str(), link.subLocation.c_str());
        longCollection.reset(createHyperlinkCollection());
        for (const Link& link : kLongLinks)
            longCollection->addTail(link.name.c_str(), link.description.c_str(), link.subLocation.c_str());
    }

    Items record(OxDbObjectId id) {
        OxDbObject* object = open(id, OxDb::kForRead);
        if (object == nullptr) return {};
        Items items = recordOf(*object);
        (void)object->close();
        return items;
    }
    static Items recordOf(const OxDbObject& object) {
        const OwnedList list(object.extendedData("PE_URL"));
        return itemsOf(list.get());
    }
    void write(OxDbObjectId id, const Items& items) {
        const OwnedList list = buildList(items);
        OxDbObject* object = open(id, OxDb::kForWrite);
        if (object != nullptr) {
            EXPECT_EQ(object->setExtendedData(list.get()), Orma::eOk);
            (void)object->close();
        }
    }
    OxDbObject* open(OxDbObjectId id, OxDb::OpenMode mode) {
        OxDbObject* object = nullptr;
        EXPECT_EQ(oxdbOpenOxDbObject(object, id, mode), Orma::eOk);
        return object;
    }
    std::vector<OxDbObjectId> all() const { return {entity, definition, reference, other, target}; }

    OxDbDatabase db;
    OxDbObjectId entity, definition, reference, other, target;
    std::unique_ptr<OxDbHyperlinkCollection> collection;
    std::unique_ptr<OxDbHyperlinkCollection> longCollection;  // kLongLinks

private:
    OxDbObjectId add(OxDbObject* object, const Links& links) {
        OxDbObjectId id;
        EXPECT_EQ(db.addObject(object, id), Orma::eOk);
        write(id, recordItems(links));
        return id;
    }
};

// The state of one turn: one run of an operation.
struct Turn {
    explicit Turn(Scene& s) : scene(s) {}
    Scene& scene;
    OxDbObject* object = nullptr;  // opened before the operation and closed after it
    OxDbObjectIdArray ids;
    OxDbObjectIdArray* idsPointer = &ids;
    OxDbHyperlinkCollection* collection = nullptr;  // a read's result, deleted after
    Orma::ErrorStatus status = Orma::eNotImplemented;
    Orma::ErrorStatus readStatus = Orma::eNotImplemented;
    std::int32_t count = -1;
    bool has = false;
    std::unique_ptr<OxDbHyperlinkImpl> shown;     // the hyperlink displayed
    std::unique_ptr<OxDbHyperlinkImpl> previous;  // the one displayed before it
    const char* display = nullptr;
};

OxDbEntityHyperlinkPE& extension() {
    static OxDbEntityHyperlinkPEImpl* const pe = new OxDbEntityHyperlinkPEImpl;
    return *pe;
}

// Prints from the host go here while an operation runs: nothing may allocate in a sink.
int gPrints = 0;
void countPrint(const char*, void*) { ++gPrints; }

// An operation: what is set up before it, what it does (with the failure armed), and what is
// checked after it. `reached` tells whether the failure was met.
struct Operation {
    const char* name;
    std::function<void(Turn&)> prepare;
    std::function<void(Turn&)> act;
    std::function<void(Turn&, bool reached)> verify;
    cases::SweptReach reaches;
};

// eOk with exactly the answer due, or eOutOfMemory after a failure that was met.
void expectStatus(Orma::ErrorStatus status, bool reached) {
    if (status == Orma::eOk) return;
    EXPECT_EQ(status, Orma::eOutOfMemory) << Orma::statusName(status);
    EXPECT_TRUE(reached) << "a failure reported where none was met";
}

void expectRead(Turn& run, const Links& due, bool reached) {
    if (!reached) {
        EXPECT_EQ(run.status, Orma::eOk);
    }
    expectStatus(run.status, reached);
    if (run.collection == nullptr) {
        EXPECT_EQ(run.status, Orma::eOutOfMemory) << "a null collection comes only with eOutOfMemory";
        return;
    }
    const Links got = linksOf(&*run.collection);
    if (run.status == Orma::eOk) {
        EXPECT_EQ(got, due) << "eOk with an answer that is not whole";
    } else {
        EXPECT_TRUE(isPrefix(got, due)) << got << " is not the first hyperlinks of " << due;
    }
}

void expectCount(const Turn& run, std::size_t due, bool reached) {
    if (!reached) {
        EXPECT_EQ(run.status, Orma::eOk);
    }
    expectStatus(run.status, reached);
    EXPECT_GE(run.count, 0);
    EXPECT_LE(run.count, static_cast<std::int32_t>(due));
    if (run.status == Orma::eOk) {
        EXPECT_EQ(run.count, static_cast<std::int32_t>(due)) << "eOk with a count short";
    }
}

void expectHas(const Turn& run, bool reached) {
    if (!reached) {
        EXPECT_EQ(run.status, Orma::eOk);
    }
    expectStatus(run.status, reached);
    if (run.status == Orma::eOk) {
        EXPECT_TRUE(run.has) << "eOk without the hyperlink there is";
    }
}

// After a store of `collection`, which holds `given`, W holds it exactly, or, when the store
// reports a failure, what it held.
void expectStoredOf(Turn& run, bool reached, const OxDbHyperlinkCollection& collection, const Links& given) {
    const Items stored = Scene::recordOf(*run.object);  // W, still open for write
    if (!reached) {
        EXPECT_EQ(run.status, Orma::eOk);
    }
    expectStatus(run.status, reached);
    if (run.status == Orma::eOk) {
        EXPECT_EQ(stored, recordItems(given)) << "eOk for a record that is not the one given";
    } else {
        EXPECT_EQ(stored, recordItems(kTargetLinks)) << "a failed store lost the old hyperlinks ("
                                                     << Orma::statusName(run.status) << ")";
    }
    EXPECT_EQ(linksOf(&collection), given) << "the store changed its collection";
}
void expectStored(Turn& run, bool reached) { expectStoredOf(run, reached, *run.scene.collection, kCollectionLinks); }

// The add operations report nothing; what a caller that built a collection checks is what it
// holds: the hyperlink whole in its place, or a collection as it was, or (when one of its texts
// could not be copied) the hyperlink in its place with that text empty, which the caller sees.
void expectAdded(Turn& run, std::size_t at, bool reached) {
    const Links got = linksOf(&*run.scene.collection);
    Links due = kCollectionLinks;
    due.insert(due.begin() + static_cast<std::ptrdiff_t>(at), kAdded);
    if (!reached) {
        EXPECT_EQ(got, due);
        return;
    }
    if (got.size() == kCollectionLinks.size()) {
        EXPECT_EQ(got, kCollectionLinks) << "a failed add changed the collection";
        return;
    }
    ASSERT_EQ(got.size(), due.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
        if (i == at) {
            const Link& added = got[i];
            EXPECT_EQ(added.level, 0);
            for (const auto& [text, dueText] : {std::pair{added.name, kAdded.name},
                                                 std::pair{added.description, kAdded.description},
                                                 std::pair{added.subLocation, kAdded.subLocation}}) {
                EXPECT_TRUE(text == dueText || text.empty()) << added;
            }
        } else {
            EXPECT_EQ(got[i], due[i]);
        }
    }
}

std::vector<OxDbObjectId> theSet(const Scene& scene) { return {scene.entity, scene.reference, scene.other}; }

void openForRead(Turn& run, OxDbObjectId id) { run.object = run.scene.open(id, OxDb::kForRead); }
void fillSet(Turn& run) {
    for (OxDbObjectId id : theSet(run.scene)) ASSERT_GE(run.ids.append(id), 0);
}
void displayPrevious(Turn& run, const Link& link) {
    run.previous.reset(createHyperlink());
    run.previous->setDescription("previous");
    (void)run.previous->displayString();
    run.shown.reset(createHyperlink());
    run.shown->setName(link.name.c_str());
    run.shown->setDescription(link.description.c_str());
    run.shown->setSubLocation(link.subLocation.c_str());
}
void expectDisplay(Turn& run, const std::string& due, bool reached) {
    ASSERT_NE(run.display, nullptr);
    if (!reached) {
        EXPECT_EQ(run.display, due);
    } else {
        // Never the text of the hyperlink shown before: the empty text is how a display text
        // that could not be made shows.
        EXPECT_TRUE(run.display == due || run.display == std::string()) << run.display;
    }
}

// Opens the operation's subject for read, or fills the set.
void prepareSubject(Turn& run, cases::SweptSubject subject) {
    switch (subject) {
    case cases::SweptSubject::kEntity: openForRead(run, run.scene.entity); break;
    case cases::SweptSubject::kReference: openForRead(run, run.scene.reference); break;
    case cases::SweptSubject::kSet: fillSet(run); break;
    case cases::SweptSubject::kNone: break;
    }
}

Orma::ErrorStatus readSubject(Turn& r, const cases::SweptOperation& row) {
    return row.subject == cases::SweptSubject::kSet
               ? extension().getHyperlinkCollection(r.idsPointer, r.collection, row.oneOnly, false)
               : extension().getHyperlinkCollection(r.object, r.collection, row.oneOnly, false);
}

// One operation of the table, made from its row.
Operation operationOf(const cases::SweptOperation& row) {
    using cases::SweptAct;
    const bool set = row.subject == cases::SweptSubject::kSet;
    const Links due = linksOf(row.due);
    Operation op{row.name, [&row](Turn& r) { prepareSubject(r, row.subject); }, nullptr, nullptr, row.reaches};
    switch (row.act) {
    case SweptAct::kRead:
        op.act = [&row](Turn& r) { r.status = readSubject(r, row); };
        op.verify = [due](Turn& r, bool reached) { expectRead(r, due, reached); };
        break;
    case SweptAct::kCount:
        op.act = [set](Turn& r) {
            r.status = set ? extension().getHyperlinkCount(r.idsPointer, r.count, false)
                           : extension().getHyperlinkCount(r.object, r.count, false);
        };
        op.verify = [due](Turn& r, bool reached) { expectCount(r, due.size(), reached); };
        break;
    case SweptAct::kHas:
        op.act = [set](Turn& r) {
            r.status = set ? extension().hasHyperlink(r.idsPointer, r.has, false)
                           : extension().hasHyperlink(r.object, r.has, false);
        };
        op.verify = [](Turn& r, bool reached) { expectHas(r, reached); };
        break;
    case SweptAct::kStore:
        op.prepare = [](Turn& r) { r.object = r.scene.open(r.scene.target, OxDb::kForWrite); };
        op.act = [](Turn& r) { r.status = extension().setHyperlinkCollection(r.object, r.scene.collection.get()); };
        op.verify = [](Turn& r, bool reached) { expectStored(r, reached); };
        break;
    case SweptAct::kStoreThenRead:
        op.prepare = [](Turn& r) { r.object = r.scene.open(r.scene.target, OxDb::kForWrite); };
        op.act = [](Turn& r) {
            r.status = extension().setHyperlinkCollection(r.object, r.scene.collection.get());
            r.readStatus = extension().getHyperlinkCollection(r.object, r.collection, false, false);
        };
        op.verify = [due](Turn& r, bool reached) {
            expectStored(r, reached);
            r.status = r.readStatus;
            expectRead(r, Scene::recordOf(*r.object) == recordItems(kCollectionLinks) ? due : kTargetLinks, reached);
        };
        break;
    case SweptAct::kAddHead:
    case SweptAct::kAddTail:
    case SweptAct::kAddAt:
        op.act = [&row](Turn& r) {
            const cases::LinkRow& a = cases::kSceneAdded;
            if (row.act == SweptAct::kAddHead) r.scene.collection->addHead(a.name, a.description, a.subLocation);
            if (row.act == SweptAct::kAddTail) r.scene.collection->addTail(a.name, a.description, a.subLocation);
            if (row.act == SweptAct::kAddAt) r.scene.collection->addAt(row.at, a.name, a.description, a.subLocation);
        };
        op.verify = [&row](Turn& r, bool reached) { expectAdded(r, static_cast<std::size_t>(row.at), reached); };
        break;
    case SweptAct::kDisplay:
        op.prepare = [&row](Turn& r) { displayPrevious(r, linksOf({row.shown}).front()); };
        op.act = [](Turn& r) { r.display = r.shown->displayString(); };
        op.verify = [&row](Turn& r, bool reached) { expectDisplay(r, row.display, reached); };
        break;
    }
    return op;
}

// Swept here alone: a store and a read of a text of several kilobytes, whose blocks are larger
// than the size classes, in the host's lists and in skHeap.
Operation longTextOperation() {
    Operation op;
    op.name = "StoreThenReadLongText";
    op.prepare = [](Turn& r) { r.object = r.scene.open(r.scene.target, OxDb::kForWrite); };
    op.act = [](Turn& r) {
        r.status = extension().setHyperlinkCollection(r.object, r.scene.longCollection.get());
        r.readStatus = extension().getHyperlinkCollection(r.object, r.collection, false, false);
    };
    op.verify = [](Turn& r, bool reached) {
        expectStoredOf(r, reached, *r.scene.longCollection, kLongLinks);
        r.status = r.readStatus;
        expectRead(r, Scene::recordOf(*r.object) == recordItems(kLongLinks) ? kLongLinks : kTargetLinks, reached);
    };
    op.reaches = cases::kReachesBoth;
    return op;
}

const std::vector<Operation>& operations() {
    static const std::vector<Operation> table = [] {
        std::vector<Operation> made;
        for (const cases::SweptOperation& row : cases::kSweptOperations) made.push_back(operationOf(row));
        made.push_back(longTextOperation());
        return made;
    }();
    return table;
}

using Allocator = cases::SweptAllocator;
using Mode = cases::SweptMode;

struct Sweep {
    std::size_t operation;
    Allocator allocator;
    Mode mode;
};

std::string nameOf(const Sweep& sweep);
void PrintTo(const Sweep& sweep, std::ostream* out) { *out << nameOf(sweep); }

std::string nameOf(const Sweep& sweep) {
    return std::string(operations()[sweep.operation].name) +
           (sweep.allocator == Allocator::kOrdinary ? "_Ordinary" : "_SkHeap") +
           (sweep.mode == Mode::kOnlyNth ? "_OnlyNth" : "_NthAndAfter");
}

void arm(const Sweep& sweep, std::int64_t nth) {
    const bool all = sweep.mode == Mode::kNthAndAfter;
    if (sweep.allocator == Allocator::kOrdinary) {
        AllocationHook::failAllocation(nth, all);
    } else {
        oxutFailAllocation(&skHeap, nth, all);
    }
}
std::int64_t callsSinceArmed(const Sweep& sweep) {
    return sweep.allocator == Allocator::kOrdinary ? AllocationHook::callsSinceInjection()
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

class AllocationFailure : public ::testing::TestWithParam<Sweep> {};

TEST_P(AllocationFailure, EveryFailurePointEndsCleanly) {
    const Sweep sweep = GetParam();
    const Operation& operation = operations()[sweep.operation];
    const OxDbEntityHyperlinkPE& pe = extension();  // made before any accounting
    (void)pe;
    OxPrintSink previousSink = oxutSetPrintSink(&countPrint, nullptr);

    // The host's class descriptors and one turn with nothing failed first: what the host sets up
    // once, on its first use, is not a leak of the operation.
    for (OxRxClass* cls : {OxRxObject::desc(), OxRxDictionary::desc(), OxDbObject::desc(),
                           OxDbEntity::desc(), OxDbLine::desc(), OxDbCircle::desc(),
                           OxDbBlockReference::desc(), OxDbBlockTableRecord::desc(),
                           OxDbRegAppTableRecord::desc()}) {
        ASSERT_NE(cls, nullptr);
    }
    {
        Scene scene;
        Turn run(scene);
        operation.prepare(run);
        operation.act(run);
        delete run.collection;
        if (run.object != nullptr) (void)run.object->close();
    }

    std::int64_t failurePoints = -1;
    for (std::int64_t nth = 1; failurePoints < 0; ++nth) {
        ASSERT_LT(nth, kMostFailurePoints) << "the operation never completed";
        const FailureContext context("failing allocation " + std::to_string(nth));
        Scene scene;
        std::vector<Items> records;
        for (OxDbObjectId id : scene.all()) records.push_back(scene.record(id));
        releaseDisplayText();
        const AllocationWatch ordinary;
        const OxHeap::Stats heapBefore = skHeap.stats();
        {
            Turn run(scene);
            operation.prepare(run);
            arm(sweep, nth);
            operation.act(run);
            const std::int64_t calls = callsSinceArmed(sweep);
            disarm();
            const bool reached = calls >= nth;
            operation.verify(run, reached);
            if (!reached) failurePoints = calls;
            if (reached && sweep.allocator == Allocator::kSkHeap) {
                EXPECT_GT(skHeap.stats().refusedAllocations, heapBefore.refusedAllocations)
                    << "skHeap did not count the allocation it refused";
            }

            delete run.collection;  // whole and deletable, whatever happened
            if (run.object != nullptr) {
                EXPECT_EQ(run.object->close(), Orma::eOk);
            }
            EXPECT_EQ(scene.db.numOpenObjects(), 0) << "an object was left open";
            // A read leaves every record as it was; a store may change only W's, which is put
            // back so that the accounting compares like with like.
            if (scene.record(scene.target) != records.back()) scene.write(scene.target, records.back());
            for (std::size_t i = 0; i < records.size(); ++i) {
                EXPECT_EQ(scene.record(scene.all()[i]), records[i]) << "the record of object " << i;
            }
            scene.collection.reset(createHyperlinkCollection());
            for (const Link& link : kCollectionLinks)
                scene.collection->addTail(link.name.c_str(), link.description.c_str(), link.subLocation.c_str());
        }
        releaseDisplayText();
        EXPECT_EQ(skHeap.stats().liveBlocks, heapBefore.liveBlocks) << "string blocks leaked";
        EXPECT_EQ(skHeap.stats().badFrees, heapBefore.badFrees) << "a block was freed twice";
        // A failed expectation above keeps its message: only a clean turn can be counted.
        if (!HasFailure()) {
            EXPECT_EQ(ordinary.counts().live(), 0) << "ordinary blocks leaked";
        }
        if (HasFailure()) break;
    }
    oxutSetPrintSink(previousSink, nullptr);
    // Every allocator the operation takes blocks from had one failed at each of them: a sweep
    // that met none failed nothing.
    const unsigned inTheHost = operation.reaches & cases::kReachesOrdinaryInTheHost;
    const unsigned reaches = operation.reaches | (ORMA_HOOK_REACHES_HOST && inTheHost ? cases::kReachesOrdinary : 0u);
    const unsigned allocator = sweep.allocator == Allocator::kOrdinary ? cases::kReachesOrdinary : cases::kReachesSkHeap;
    if (!HasFailure()) {
        if ((reaches & allocator) != 0) {
            EXPECT_GT(failurePoints, 0) << "no allocation of the operation was failed";
        } else {
            EXPECT_EQ(failurePoints, 0) << "the operation allocates where it was not expected to";
        }
    }
    RecordProperty("failurePoints", static_cast<int>(failurePoints));
    std::printf("[  SWEPT   ] %s: %lld failure points\n", nameOf(sweep).c_str(),
                static_cast<long long>(failurePoints));
}

std::vector<Sweep> allSweeps() {
    std::vector<Sweep> sweeps;
    for (std::size_t op = 0; op < operations().size(); ++op) {
        for (Allocator allocator : {Allocator::kOrdinary, Allocator::kSkHeap}) {
            for (Mode mode : {Mode::kOnlyNth, Mode::kNthAndAfter}) sweeps.push_back(Sweep{op, allocator, mode});
        }
    }
    return sweeps;
}

INSTANTIATE_TEST_SUITE_P(Operations, AllocationFailure, ::testing::ValuesIn(allSweeps()),
                         [](const ::testing::TestParamInfo<Sweep>& info) { return nameOf(info.param); });

#if ORMA_HOOK_REACHES_HOST
// A store into a database that does not know "PE_URL" yet registers it first; memory that runs
// out there is what refuses the write, and is reported as such. Each run has a database of its
// own, made and destroyed while the allocations are counted.
class StoreRegistering : public ::testing::TestWithParam<Mode> {};

TEST_P(StoreRegistering, EveryFailurePointStoresExactlyOrReportsOutOfMemory) {
    ASSERT_TRUE(AllocationHook::reachesHost());
    const bool all = GetParam() == Mode::kNthAndAfter;
    const std::unique_ptr<OxDbHyperlinkCollection> collection(createHyperlinkCollection());
    for (const Link& link : kCollectionLinks)
        collection->addTail(link.name.c_str(), link.description.c_str(), link.subLocation.c_str());
    const Items due = recordItems(kCollectionLinks);
    OxDbEntityHyperlinkPE& pe = extension();  // made before any accounting
    // One run first with nothing armed: what the host sets up on first use is no leak.
    bool completed = false;
    for (std::int64_t nth = 0; !completed; ++nth) {
        ASSERT_LT(nth, kMostFailurePoints) << "the store never completed";
        const bool warmUp = nth == 0;
        const FailureContext context("failing allocation " + std::to_string(nth));
        const AllocationWatch ordinary;
        {
            OxDbDatabase db;
            OxDbObjectId id;
            ASSERT_EQ(db.addObject(new OxDbLine, id), Orma::eOk);
            OxDbObject* object = nullptr;
            ASSERT_EQ(oxdbOpenOxDbObject(object, id, OxDb::kForWrite), Orma::eOk);
            AllocationHook::failAllocation(warmUp ? 0 : nth, all);
            const Orma::ErrorStatus status = pe.setHyperlinkCollection(object, collection.get());
            completed = !warmUp && AllocationHook::callsSinceInjection() < nth;
            AllocationHook::failAllocation(0);
            if (status == Orma::eOk) {
                EXPECT_EQ(Scene::recordOf(*object), due);
                EXPECT_TRUE(db.isApplicationRegistered("PE_URL"));
            } else {
                EXPECT_EQ(status, Orma::eOutOfMemory) << Orma::statusName(status);
                EXPECT_EQ(Scene::recordOf(*object), Items{}) << "a refused store wrote something";
                EXPECT_FALSE(completed);
            }
            EXPECT_EQ(object->close(), Orma::eOk);
        }
        if (!HasFailure() && !warmUp) {
            EXPECT_EQ(ordinary.counts().live(), 0) << "ordinary blocks leaked";
        }
        if (HasFailure()) break;
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, StoreRegistering, ::testing::Values(Mode::kOnlyNth, Mode::kNthAndAfter),
                         [](const ::testing::TestParamInfo<Mode>& info) {
                             return std::string(info.param == Mode::kOnlyNth ? "OnlyNth" : "NthAndAfter");
                         });

// The ordinary sweeps above fail the host's allocations too where the host shares the test
// program's allocator. On Windows the host DLL is linked with its own C++ runtime and
// allocator, out of reach of this program's: only the module's allocations are failed there.
TEST(OrdinaryAllocator, ReachesTheHostsAllocations) { EXPECT_TRUE(AllocationHook::reachesHost()); }
#endif

}  // namespace
