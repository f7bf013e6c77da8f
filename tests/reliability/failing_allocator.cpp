/*
 * Replaces the program's allocation functions with versions that count blocks and can be told to
 * fail. The forms of operator new and the wrapped malloc end in allocate, those of operator delete
 * and the wrapped free in release, so one live count covers them whichever pair was used. An
 * allocation asks refuseThisCall first and reaches the real function only if it is let through.
 * failAllocation sets the shared counters that refuseThisCall reads; with nothing armed, calls are
 * not counted.
 */
#include "failing_allocator.h"

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

#include "host/result_buffer.h"

// The functions the linker's --wrap leaves under these names.
extern "C" {
void* __real_malloc(std::size_t size);
void* __real_realloc(void* block, std::size_t size);
void __real_free(void* block);
}

namespace {

// Plain atomics, constant-initialised: usable by allocations made before main and after it.
std::atomic<std::int64_t> live{0};
std::atomic<std::int64_t> calls{0};
std::atomic<std::int64_t> failAt{0};
std::atomic<bool> failAllAfter{false};

// Counts one allocation call; true when it is to fail.
bool refuseThisCall() {
    const std::int64_t nth = failAt.load(std::memory_order_relaxed);
    if (nth == 0) return false;
    // fetch_add gives the value before the addition, so adding 1 numbers the calls from 1. With
    // nth 2, the first call gets 1 and passes, the second gets 2 and fails, and the third fails
    // only if failAllAfter is set.
    const std::int64_t call = calls.fetch_add(1, std::memory_order_relaxed) + 1;
    return call == nth || (call > nth && failAllAfter.load(std::memory_order_relaxed));
}

void* allocate(std::size_t size) {
    if (refuseThisCall()) return nullptr;
    // malloc(0) may return null, which callers here would take for a failure and allocateOrThrow
    // would turn into bad_alloc.
    void* block = __real_malloc(size == 0 ? 1 : size);
    if (block != nullptr) live.fetch_add(1, std::memory_order_relaxed);
    return block;
}

void release(void* block) {
    // Freeing null is legal and gives nothing back, so it must not lower the live count.
    if (block == nullptr) return;
    live.fetch_sub(1, std::memory_order_relaxed);
    __real_free(block);
}

void* allocateOrThrow(std::size_t size) {
    void* block = allocate(size);
    if (block == nullptr) throw std::bad_alloc();
    return block;
}

}  // namespace

extern "C" {
void* __wrap_malloc(std::size_t size) { return allocate(size); }
void __wrap_free(void* block) { release(block); }
void* __wrap_realloc(void* block, std::size_t size) {
    // allocate does its own refusal check and live count, so this path must leave before the check
    // below, or one call would be counted twice.
    if (block == nullptr) return allocate(size);
    // The module never shrinks storage to nothing through realloc; a size of 0 is given a block
    // of 1 so that every platform answers alike.
    if (refuseThisCall()) return nullptr;
    // The live count stays put either way: success swaps one block for another, and failure leaves
    // the old block with the caller.
    return __real_realloc(block, size == 0 ? 1 : size);
}
}

void* operator new(std::size_t size) { return allocateOrThrow(size); }
void* operator new[](std::size_t size) { return allocateOrThrow(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return allocate(size); }
void operator delete(void* block) noexcept { release(block); }
void operator delete[](void* block) noexcept { release(block); }
void operator delete(void* block, std::size_t) noexcept { release(block); }
void operator delete[](void* block, std::size_t) noexcept { release(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { release(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { release(block); }

namespace FailingAllocator {

void failAllocation(std::int64_t nth, bool andAllAfter) {
    // Disarming comes first and arming last, so the count and the mode are in place before a call
    // can be refused.
    failAt.store(0, std::memory_order_relaxed);
    calls.store(0, std::memory_order_relaxed);
    failAllAfter.store(andAllAfter, std::memory_order_relaxed);
    failAt.store(nth > 0 ? nth : 0, std::memory_order_relaxed);
}

// Read this before disarming, because failAllocation(0, ...) sets the count back to 0 as well.
std::int64_t callsSinceInjection() { return calls.load(std::memory_order_relaxed); }

std::int64_t liveBlocks() { return live.load(std::memory_order_relaxed); }

bool hostAllocationsReached() {
    // The probe runs once and its answer is kept for the whole program. It allocates a node
    // itself, so the first call belongs where no failure is armed and no other thread changes the
    // live count.
    static const bool reached = [] {
        const std::int64_t before = liveBlocks();
        ResultBuffer* node = oxutNewRb(OxXd::kInt16);
        const bool seen = liveBlocks() == before + 1;
        oxutRelRb(node);
        return seen;
    }();
    return reached;
}

}  // namespace FailingAllocator
