#include "testing/allocation_hook.h"

#include <atomic>
#include <cassert>
#include <initializer_list>
#include <new>

#include "allocation_hook_reach.h"
#include "host/heap.h"
#include "host/result_buffer.h"

namespace {

// Plain atomics, constant-initialised: usable by allocations made before main and after it.
std::atomic<bool> counting{false};
std::atomic<std::int64_t> news{0};
std::atomic<std::int64_t> deletes{0};
std::atomic<std::int64_t> mallocs{0};
std::atomic<std::int64_t> reallocs{0};
std::atomic<std::int64_t> frees{0};

std::atomic<std::int64_t> failAt{0};  // 0: no injection
std::atomic<bool> failAllAfter{false};
std::atomic<std::int64_t> calls{0};

void count(std::atomic<std::int64_t>& counter) {
    if (counting.load(std::memory_order_relaxed)) counter.fetch_add(1, std::memory_order_relaxed);
}

// Counts one allocation call while an injection is armed; true when it is to fail.
bool refuseThisCall() {
    const std::int64_t nth = failAt.load(std::memory_order_relaxed);
    if (nth == 0) return false;
    const std::int64_t call = calls.fetch_add(1, std::memory_order_relaxed) + 1;
    return call == nth || (call > nth && failAllAfter.load(std::memory_order_relaxed));
}

// A size of 0 is given a block of 1, so that every platform answers alike.
void* newBlock(std::size_t size) {
    if (refuseThisCall()) return nullptr;
    void* block = kRealAllocator.malloc(size == 0 ? 1 : size);
    if (block != nullptr) count(news);
    return block;
}

void* newBlockOrThrow(std::size_t size) {
    void* block = newBlock(size);
    if (block == nullptr) throw std::bad_alloc();
    return block;
}

void deleteBlock(void* block) {
    if (block == nullptr) return;
    count(deletes);
    kRealAllocator.free(block);
}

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

void* hookedMalloc(std::size_t size) {
    if (refuseThisCall()) return nullptr;
    void* block = kRealAllocator.malloc(size == 0 ? 1 : size);
    if (block != nullptr) count(mallocs);
    return block;
}

void* hookedCalloc(std::size_t number, std::size_t size) {
    if (refuseThisCall()) return nullptr;
    void* block = kRealAllocator.calloc(number == 0 ? 1 : number, size == 0 ? 1 : size);
    if (block != nullptr) count(mallocs);
    return block;
}

void* hookedRealloc(void* block, std::size_t size) {
    if (block == nullptr) return hookedMalloc(size);
    if (refuseThisCall()) return nullptr;
    void* moved = kRealAllocator.realloc(block, size == 0 ? 1 : size);
    if (moved != nullptr) count(reallocs);
    return moved;
}

void hookedFree(void* block) {
    if (block == nullptr) return;
    count(frees);
    kRealAllocator.free(block);
}

void* operator new(std::size_t size) { return newBlockOrThrow(size); }
void* operator new[](std::size_t size) { return newBlockOrThrow(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return newBlock(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return newBlock(size); }
void operator delete(void* block) noexcept { deleteBlock(block); }
void operator delete[](void* block) noexcept { deleteBlock(block); }
void operator delete(void* block, std::size_t) noexcept { deleteBlock(block); }
void operator delete[](void* block, std::size_t) noexcept { deleteBlock(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { deleteBlock(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { deleteBlock(block); }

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

bool reachesHost() {
    static const bool reaches = [] {
        const AllocationWatch watch;
        oxutRelRb(oxutNewRb(OxXd::kInt16));
        const AllocationCounts seen = watch.counts();
        return seen.news == 1 && seen.deletes == 1;
    }();
    return reaches;
}

bool reachesHostCAllocator() {
    static const bool reaches = [] {
        OxHeap heap("allocation hook check");
        const AllocationWatch watch;
        heap.freeMem(heap.allocMem(16));
        const AllocationCounts seen = watch.counts();
        return seen.mallocs >= 1 && seen.frees >= 1;
    }();
    return reaches;
}

}  // namespace AllocationHook
