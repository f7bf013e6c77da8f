// Benchmarks of the hyperlink extension as callers use it: the module is loaded through the
// host's linker and reached through the extension attached to the base object class.
//
// Every benchmark that handles hyperlinks reports `time_per_link`; those that allocate report
// allocations per hyperlink, counted in one untimed run of the same operation:
//   new_per_link     operator new (hyperlinks, collections, the host's list nodes and texts)
//   skheap_per_link  blocks of the module's string heap "Smallkit"
//   malloc_per_link  malloc and realloc calls: the growable arrays' storage, and the slabs the
//                    string heap takes from the system (none once it is warm)
// Each benchmark measures one operation in its steady state. Run each in a process of its
// own (scripts/bench.sh does): the state that one operation leaves in the allocators changes
// the cost of the next, so two operations compared in one process compare allocator states.
// The reads are measured in three states, named in the benchmark (`state:`):
//   fresh     a process that has done nothing else
//   churned   a process that first built a drawing of 10^5 entities, read it as a set, deleted
//             the result and destroyed the drawing, as a session that worked before leaves it
//   threaded  a fresh process with a second thread alive, so that the allocators take their
//             locks (the C library's and the string heap's)
// The program is built once per form of the array's growth; ORMA_BENCH_GROWTH names it.
#include <benchmark/benchmark.h>

#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

#include "bench_world.h"
#include "host_controls/controls.h"
#include "testing/allocation_hook.h"
#include "testing/loaded_module.h"
#include "testing/paths.h"

namespace {

[[noreturn]] void fail(const std::string& what) {
    std::fprintf(stderr, "benchmark: %s\n", what.c_str());
    std::exit(2);
}

OxHeap& stringHeap() {
    OxHeap* heap = oxutFindHeap("Smallkit");
    if (heap == nullptr) fail("the module's string heap \"Smallkit\" is not there");
    return *heap;
}

/// What `op` allocates in one run.
template <class Op>
AllocationCounts countAllocations(Op&& op) {
    const AllocationWatch watch;
    op();
    return watch.counts();
}

/// Runs `op` once with counting armed and reports what it allocated, per `perLink` hyperlinks.
template <class Op>
void reportAllocations(benchmark::State& state, Op&& op, double perLink) {
    const std::int64_t heapBefore = stringHeap().stats().allocations;
    const AllocationCounts seen = countAllocations(op);
    const std::int64_t heapBlocks = stringHeap().stats().allocations - heapBefore;
    state.counters["new_per_link"] = static_cast<double>(seen.news) / perLink;
    state.counters["skheap_per_link"] = static_cast<double>(heapBlocks) / perLink;
    state.counters["malloc_per_link"] = static_cast<double>(seen.mallocs + seen.reallocs) / perLink;
}

/// Time per hyperlink, from the iterations and the hyperlinks each handled.
void reportTimePerLink(benchmark::State& state, double linksPerIteration) {
    state.counters["time_per_link"] = benchmark::Counter(
        linksPerIteration, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

/// A caller's read: getHyperlinkCollection of `source` (an open object or an id set), a look at
/// every hyperlink, and the deletion of the collection. Stops the program when the read does
/// not give the `expected` hyperlinks with eOk.
template <class Source>
void readWalkDelete(OxDbEntityHyperlinkPE* extension, Source& source, std::int64_t expected) {
    OxDbHyperlinkCollection* collection = nullptr;
    if (extension->getHyperlinkCollection(source, collection, false, false) != Orma::eOk ||
        countOf(collection) != expected)
        fail("a read gave the wrong hyperlinks");
    benchmark::DoNotOptimize(walkCollection(collection));
    delete collection;
}

// --- Allocator states ------------------------------------------------------------------------

enum class AllocatorState { kFresh, kChurned, kThreaded };

struct NamedState {
    const char* name;
    AllocatorState state;
};
constexpr NamedState kFresh{"fresh", AllocatorState::kFresh};
constexpr NamedState kChurned{"churned", AllocatorState::kChurned};
constexpr NamedState kThreaded{"threaded", AllocatorState::kThreaded};

/// The entities of the drawing whose set read churns the allocators.
constexpr std::int32_t kChurnEntities = 100000;

/// Puts the process into an allocator state before a benchmark builds anything of its own, and
/// keeps it there for the scope's length.
class AllocatorStateScope {
public:
    explicit AllocatorStateScope(AllocatorState state) {
        if (state == AllocatorState::kChurned) churn();
        if (state == AllocatorState::kThreaded) other = std::thread([this] { waitForTheEnd(); });
    }
    ~AllocatorStateScope() {
        if (!other.joinable()) return;
        {
            std::lock_guard<std::mutex> lock(mutex);
            ended = true;
        }
        woken.notify_one();
        other.join();
    }
    AllocatorStateScope(const AllocatorStateScope&) = delete;
    AllocatorStateScope& operator=(const AllocatorStateScope&) = delete;

private:
    static void churn();
    void waitForTheEnd() {
        std::unique_lock<std::mutex> lock(mutex);
        woken.wait(lock, [this] { return ended; });
    }

    std::thread other;
    std::mutex mutex;
    std::condition_variable woken;
    bool ended = false;
};

OxDbObject* openObject(OxDbObjectId id, OxDb::OpenMode mode) {
    OxDbObject* object = nullptr;
    if (oxdbOpenOxDbObject(object, id, mode) != Orma::eOk) fail("cannot open an object");
    return object;
}

void AllocatorStateScope::churn() {
    ObjectSetWorld world(kChurnEntities);
    OxDbObjectIdArray* ids = &world.ids;
    readWalkDelete(hyperlinkExtension(), ids, world.hyperlinksInSet());
}

// --- One object -----------------------------------------------------------------------------

/// getHyperlinkCollection of one object holding k hyperlinks, the caller's walk and the
/// deletion of the collection.
void singleObjectRead(benchmark::State& state, EntryShape shape, AllocatorState allocators) {
    const AllocatorStateScope inState(allocators);
    const auto k = static_cast<std::int32_t>(state.range(0));
    SingleObjectWorld world(k, shape);
    OxDbObject* object = openObject(world.entity, OxDb::kForRead);
    OxDbEntityHyperlinkPE* const extension = hyperlinkExtension();
    auto read = [&] { readWalkDelete(extension, object, k); };
    read();
    reportAllocations(state, read, k);
    for (auto _ : state) read();
    reportTimePerLink(state, k);
    object->close();
}

/// The floor of a read: the host's fresh copy of the object's "PE_URL" data, the walk of that
/// list and its release. No read through the module can cost less.
void singleObjectFloor(benchmark::State& state, EntryShape shape, AllocatorState allocators) {
    const AllocatorStateScope inState(allocators);
    const auto k = static_cast<std::int32_t>(state.range(0));
    SingleObjectWorld world(k, shape);
    OxDbObject* object = openObject(world.entity, OxDb::kForRead);
    auto copy = [&] {
        ResultBuffer* list = object->extendedData("PE_URL");
        if (list == nullptr) fail("the object holds no PE_URL data");
        benchmark::DoNotOptimize(walkList(list));
        oxutRelRb(list);
    };
    copy();
    reportAllocations(state, copy, k);
    // Per list item as well: one node and one text each is as lean as a copy can be.
    state.counters["new_per_item"] =
        static_cast<double>(countAllocations(copy).news) / (1 + k * itemsPerEntry(shape));
    for (auto _ : state) copy();
    reportTimePerLink(state, k);
    object->close();
}

/// setHyperlinkCollection of k hyperlinks onto an object that holds the same k already.
void singleObjectStore(benchmark::State& state) {
    const auto k = static_cast<std::int32_t>(state.range(0));
    SingleObjectWorld world(0, EntryShape::kFull);
    OxDbObject* object = openObject(world.entity, OxDb::kForWrite);
    OxDbEntityHyperlinkPE* const extension = hyperlinkExtension();
    // A read of an object without hyperlinks hands out an empty collection of the module's.
    OxDbHyperlinkCollection* collection = nullptr;
    extension->getHyperlinkCollection(object, collection, false, false);
    if (collection == nullptr) fail("no collection");
    for (std::int32_t i = 0; i < k; ++i) {
        const LinkTexts texts = linkTexts(i);
        collection->addTail(texts.name, texts.description, texts.subLocation);
    }
    auto store = [&] {
        if (extension->setHyperlinkCollection(object, collection) != Orma::eOk) fail("a store failed");
    };
    store();
    reportAllocations(state, store, k);
    for (auto _ : state) store();
    reportTimePerLink(state, k);
    delete collection;
    object->close();
}

/// setHyperlinkCollection of k hyperlinks, more than one object's extended data may hold: the
/// module encodes them all and the host refuses the list. Each entry's call splices the list so
/// far, so the cost per hyperlink stays the same however many there are.
void singleObjectStorePastLimit(benchmark::State& state) {
    const auto k = static_cast<std::int32_t>(state.range(0));
    SingleObjectWorld world(0, EntryShape::kFull);
    OxDbObject* object = openObject(world.entity, OxDb::kForWrite);
    OxDbEntityHyperlinkPE* const extension = hyperlinkExtension();
    OxDbHyperlinkCollection* collection = nullptr;
    extension->getHyperlinkCollection(object, collection, false, false);
    if (collection == nullptr) fail("no collection");
    for (std::int32_t i = 0; i < k; ++i) {
        const LinkTexts texts = linkTexts(i);
        collection->addTail(texts.name, texts.description, texts.subLocation);
    }
    for (auto _ : state) {
        if (extension->setHyperlinkCollection(object, collection) != Orma::eExtendedDataTooLarge)
            fail("a store past the limit was not refused as too large");
    }
    reportTimePerLink(state, k);
    delete collection;
    object->close();
}

/// displayString of every hyperlink of a collection of 100: with a description (the display
/// text shares its block) or with a name and a sub-location only (formatted).
void displayString(benchmark::State& state, bool formatted) {
    constexpr std::int32_t k = 100;
    OxDbLine loose;
    OxDbEntityHyperlinkPE* const extension = hyperlinkExtension();
    OxDbHyperlinkCollection* collection = nullptr;
    extension->getHyperlinkCollection(&loose, collection, false, false);
    if (collection == nullptr) fail("no collection");
    for (std::int32_t i = 0; i < k; ++i) {
        const LinkTexts texts = linkTexts(i);
        collection->addTail(texts.name, formatted ? "" : texts.description, texts.subLocation);
    }
    auto show = [&] {
        for (std::int32_t i = 0; i < k; ++i) benchmark::DoNotOptimize(collection->item(i)->displayString()[0]);
    };
    show();
    reportAllocations(state, show, k);
    for (auto _ : state) show();
    reportTimePerLink(state, k);
    delete collection;
}

// --- Object sets ----------------------------------------------------------------------------

/// The object-set getHyperlinkCollection over N entities, the caller's walk and the deletion.
void objectSetRead(benchmark::State& state, AllocatorState allocators) {
    const AllocatorStateScope inState(allocators);
    ObjectSetWorld& world = objectSetWorld(static_cast<std::int32_t>(state.range(0)));
    OxDbObjectIdArray* ids = &world.ids;
    OxDbEntityHyperlinkPE* const extension = hyperlinkExtension();
    const std::int64_t expected = world.hyperlinksInSet();
    auto read = [&] { readWalkDelete(extension, ids, expected); };
    // Two untimed reads, the counted one among them: the first read of a large set in a fresh
    // process also pays for the memory the process takes from the system (a third more at 10^6).
    read();
    reportAllocations(state, read, static_cast<double>(expected));
    for (auto _ : state) read();
    reportTimePerLink(state, static_cast<double>(expected));
    state.counters["hyperlinks"] = static_cast<double>(expected);
}

void objectSetCount(benchmark::State& state) {
    ObjectSetWorld& world = objectSetWorld(static_cast<std::int32_t>(state.range(0)));
    OxDbObjectIdArray* ids = &world.ids;
    OxDbEntityHyperlinkPE* const extension = hyperlinkExtension();
    const std::int64_t expected = world.hyperlinksInSet();
    auto countAll = [&] {
        std::int32_t count = -1;
        if (extension->getHyperlinkCount(ids, count, false) != Orma::eOk || count != expected)
            fail("an object-set count was wrong");
    };
    countAll();  // two untimed runs, as for the read
    countAll();
    for (auto _ : state) countAll();
    reportTimePerLink(state, static_cast<double>(expected));
}

/// hasHyperlink stops at the first entity with a hyperlink: its cost does not grow with N.
void objectSetHas(benchmark::State& state) {
    ObjectSetWorld& world = objectSetWorld(static_cast<std::int32_t>(state.range(0)));
    OxDbObjectIdArray* ids = &world.ids;
    OxDbEntityHyperlinkPE* const extension = hyperlinkExtension();
    for (auto _ : state) {
        bool has = false;
        if (extension->hasHyperlink(ids, has, false) != Orma::eOk || !has) fail("hasHyperlink was wrong");
    }
}

void registerAll() {
    const std::string growth = ORMA_BENCH_GROWTH;
    // The single reads in every state, the name-only ones (no target) fresh only.
    for (const NamedState& named : {kFresh, kChurned, kThreaded}) {
        for (const auto& shape : {std::make_pair("full", EntryShape::kFull),
                                  std::make_pair("name_only", EntryShape::kNameOnly)}) {
            if (shape.second == EntryShape::kNameOnly && named.state != AllocatorState::kFresh) continue;
            const std::string suffix = std::string("/state:") + named.name + "/entries:" + shape.first;
            benchmark::RegisterBenchmark(("SingleRead" + suffix).c_str(), singleObjectRead, shape.second,
                                         named.state)
                ->ArgName("links")->Arg(1)->Arg(10)->Arg(100);
            benchmark::RegisterBenchmark(("SingleFloor" + suffix).c_str(), singleObjectFloor, shape.second,
                                         named.state)
                ->ArgName("links")->Arg(1)->Arg(10)->Arg(100);
        }
    }
    benchmark::RegisterBenchmark("SingleStore", singleObjectStore)->ArgName("links")->Arg(1)->Arg(10)->Arg(100);
    benchmark::RegisterBenchmark("SingleStorePastLimit", singleObjectStorePastLimit)
        ->ArgName("links")->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("DisplayString/shared", displayString, false);
    benchmark::RegisterBenchmark("DisplayString/formatted", displayString, true);
    // The set reads fresh and churned; 10^7 entities with the shipped growth only (the copying
    // growth would take hours there). At least two timed reads of 10^6.
    for (const NamedState& named : {kFresh, kChurned}) {
        auto* family = benchmark::RegisterBenchmark(
            ("SetRead/growth:" + growth + "/state:" + named.name).c_str(), objectSetRead, named.state);
        family->ArgName("entities")->Arg(1000)->Arg(10000)->Arg(100000)->Arg(1000000);
        if (growth != "copying") family->Arg(10000000);
        family->Unit(benchmark::kMillisecond)->MinTime(2.0);
    }
    for (auto* family : {benchmark::RegisterBenchmark("SetCount", objectSetCount),
                         benchmark::RegisterBenchmark("SetHas", objectSetHas)}) {
        family->ArgName("entities")->Arg(1000)->Arg(10000)->Arg(100000)->Arg(1000000)
            ->Unit(benchmark::kMillisecond)->MinTime(2.0);
    }
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    if (!AllocationHook::reachesHost() || !AllocationHook::reachesHostCAllocator())
        fail("allocation counting does not reach the host library");
    {
        LoadedModule module(besideProgram(ORMA_BENCH_MODULE));
        if (module.status() != Orma::eOk) fail("cannot load the module: " + module.error());
        if (hyperlinkExtension() == nullptr) fail("the module attached no hyperlink extension");
        benchmark::AddCustomContext("array_growth", ORMA_BENCH_GROWTH);
        benchmark::AddCustomContext("module", module.path());
        registerAll();
        benchmark::RunSpecifiedBenchmarks();
        releaseObjectSetWorlds();
    }
    benchmark::Shutdown();
    return 0;
}
