#include "testing/allocation_hook.h"

#include <atomic>
#include <cassert>
#include <initializer_list>

#include "allocation_hook_core.h"

namespace AllocationHookState {

std::atomic<bool> counting{false};
std::atomic<std::int64_t> news{0};
std::atomic<std::int64_t> deletes{0};
std::atomic<std::int64_t> mallocs{0};
std::atomic<std::int64_t> reallocs{0};
std::atomic<std::int64_t> frees{0};
std::atomic<std::int64_t> failAt{0};
std::atomic<bool> failAllAfter{false};
std::atomic<std::int64_t> calls{0};

}  // namespace AllocationHookState

using namespace AllocationHookState;

namespace {

AllocationCounts current() {
    AllocationCounts counts;
    counts.news = news.load(std::memory_order_relaxed);
    counts.deletes = deletes.load(std::memory_order_relaxed);
    counts.mallocs = mallocs.load(std::memory_order_relaxed);
    counts.reallocs = reallocs.load(std::memory_order_relaxed);
    counts.frees = frees.load(std::memory_order_relaxed);
    return counts;
}

}  // namespace

AllocationCounts AllocationCounts::operator-(const AllocationCounts& earlier) const {
    AllocationCounts d;
    d.news = news - earlier.news;
    d.deletes = deletes - earlier.deletes;
    d.mallocs = mallocs - earlier.mallocs;
    d.reallocs = reallocs - earlier.reallocs;
    d.frees = frees - earlier.frees;
    return d;
}

AllocationWatch::AllocationWatch() {
    assert(!counting.load() && "one watch at a time");
    for (auto* counter : {&news, &deletes, &mallocs, &reallocs, &frees}) counter->store(0);
    counting.store(true);
}

AllocationWatch::~AllocationWatch() {
    counting.store(false);
    AllocationHook::failAllocation(0);
}

AllocationCounts AllocationWatch::counts() const { return current(); }

namespace AllocationHook {

void failAllocation(std::int64_t nth, bool andAllAfter) {
    failAt.store(0, std::memory_order_relaxed);
    calls.store(0, std::memory_order_relaxed);
    failAllAfter.store(andAllAfter, std::memory_order_relaxed);
    failAt.store(nth > 0 ? nth : 0, std::memory_order_relaxed);
}

std::int64_t callsSinceInjection() { return calls.load(std::memory_order_relaxed); }

}  // namespace AllocationHook
