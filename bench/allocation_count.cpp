/*
 * Replaces the process's C and C++ allocation functions with ones that bump a counter while a flag
 * is set and then forward to glibc. The C++ operators call the __libc_ functions directly and not
 * the malloc and free defined here, so one operator new is not also counted as a malloc. The
 * counters are never reset: a measurement arms counting, takes a snapshot, runs the operation and
 * subtracts the snapshot from a later one.
 */
#include "allocation_count.h"

#include <cstddef>
#include <new>

#include "host/heap.h"
#include "host/result_buffer.h"

extern "C" {
// glibc's allocator under its own names: the wrappers below forward to them.
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* block, std::size_t size);
void __libc_free(void* block);
}

namespace {

// Plain data, constant-initialised: usable by allocations made before main and after it.
bool armed = false;
AllocationCounts counts;

void* newBlock(std::size_t size) {
    if (armed) ++counts.news;
    // operator new must return a non-null pointer even for zero bytes, while malloc(0) may return
    // null, which the throwing forms would take for exhausted memory.
    return __libc_malloc(size != 0 ? size : 1);
}

void deleteBlock(void* block) {
    if (block == nullptr) return;
    if (armed) ++counts.deletes;
    __libc_free(block);
}

}  // namespace

// Keeps a definition visible to the dynamic linker even when the program is built with hidden
// visibility; otherwise calls from shared libraries would not bind to it.
#define ORMA_EXPORTED __attribute__((visibility("default")))

extern "C" {
ORMA_EXPORTED void* malloc(std::size_t size) {
    if (armed) ++counts.mallocs;
    return __libc_malloc(size);
}
ORMA_EXPORTED void* calloc(std::size_t count, std::size_t size) {
    if (armed) ++counts.mallocs;
    return __libc_calloc(count, size);
}
ORMA_EXPORTED void* realloc(void* block, std::size_t size) {
    // A resize counts once even when glibc moves the block, because its inner allocation and
    // release do not pass through these wrappers.
    if (armed) ++(block != nullptr ? counts.reallocs : counts.mallocs);
    return __libc_realloc(block, size);
}
ORMA_EXPORTED void free(void* block) {
    if (armed && block != nullptr) ++counts.frees;
    __libc_free(block);
}
}

ORMA_EXPORTED void* operator new(std::size_t size) {
    void* block = newBlock(size);
    if (block == nullptr) throw std::bad_alloc();
    return block;
}
ORMA_EXPORTED void* operator new[](std::size_t size) {
    void* block = newBlock(size);
    if (block == nullptr) throw std::bad_alloc();
    return block;
}
ORMA_EXPORTED void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return newBlock(size); }
ORMA_EXPORTED void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return newBlock(size); }
ORMA_EXPORTED void operator delete(void* block) noexcept { deleteBlock(block); }
ORMA_EXPORTED void operator delete[](void* block) noexcept { deleteBlock(block); }
ORMA_EXPORTED void operator delete(void* block, std::size_t) noexcept { deleteBlock(block); }
ORMA_EXPORTED void operator delete[](void* block, std::size_t) noexcept { deleteBlock(block); }
ORMA_EXPORTED void operator delete(void* block, const std::nothrow_t&) noexcept { deleteBlock(block); }
ORMA_EXPORTED void operator delete[](void* block, const std::nothrow_t&) noexcept { deleteBlock(block); }

AllocationCounts AllocationCounts::operator-(const AllocationCounts& earlier) const {
    AllocationCounts d;
    d.news = news - earlier.news;
    d.deletes = deletes - earlier.deletes;
    d.mallocs = mallocs - earlier.mallocs;
    d.reallocs = reallocs - earlier.reallocs;
    d.frees = frees - earlier.frees;
    return d;
}

void armAllocationCounting(bool on) { armed = on; }

AllocationCounts allocationCounts() { return counts; }

bool allocationCountingReachesHost() {
    // Remembered so that a caller who is already counting goes on counting afterwards; what the
    // check allocates then stays in the totals.
    const bool wasArmed = armed;
    armed = true;
    const AllocationCounts before = counts;
    oxutRelRb(oxutNewRb(OxXd::kInt16));
    OxHeap heap("allocation counting check");
    heap.freeMem(heap.allocMem(16));
    // Taken while the heap is still alive, so what its destructor releases is not part of the
    // result.
    const AllocationCounts seen = counts - before;
    armed = wasArmed;
    return seen.news >= 1 && seen.deletes >= 1 && seen.mallocs >= 1 && seen.frees >= 1;
}
