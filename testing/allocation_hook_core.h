// The inside of the allocation hook, shared by the hook's state (allocation_hook.cpp) and the
// two ways of reaching the C allocator (allocation_hook_wrap.cpp, allocation_hook_glibc.cpp).
// Each way supplies the C runtime's own functions as a `Real` type with static members malloc,
// calloc, realloc and free, and defines the replaced operators with ORMA_DEFINE_HOOKED_OPERATORS;
// calls reach the real allocator directly, so that the hook costs the benchmarks that link it
// no more than a few loads per call.
#pragma once

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <new>

namespace AllocationHookState {

// Plain atomics, constant-initialised: usable by allocations made before main and after it.
extern std::atomic<bool> counting;
extern std::atomic<std::int64_t> news, deletes, mallocs, reallocs, frees;
extern std::atomic<std::int64_t> failAt;  // 0: no injection
extern std::atomic<bool> failAllAfter;
extern std::atomic<std::int64_t> calls;

inline void count(std::atomic<std::int64_t>& counter) {
    if (counting.load(std::memory_order_relaxed)) counter.fetch_add(1, std::memory_order_relaxed);
}

// Counts one allocation call while an injection is armed; true when it is to fail.
inline bool refuseThisCall() {
    const std::int64_t nth = failAt.load(std::memory_order_relaxed);
    if (nth == 0) return false;
    const std::int64_t call = calls.fetch_add(1, std::memory_order_relaxed) + 1;
    return call == nth || (call > nth && failAllAfter.load(std::memory_order_relaxed));
}

// A refused call of the C allocator says so as the C allocator does, with errno ENOMEM, which
// callers such as fopen pass on.
inline void* refusedByTheCAllocator() {
    errno = ENOMEM;
    return nullptr;
}

// The hooked calls over the real allocator. A size of 0 is given a block of 1, so that every
// platform answers alike.
template <class Real>
struct Hooked {
    static void* newBlock(std::size_t size) {
        if (refuseThisCall()) return nullptr;
        void* block = Real::malloc(size == 0 ? 1 : size);
        if (block != nullptr) count(news);
        return block;
    }
    static void* newBlockOrThrow(std::size_t size) {
        void* block = newBlock(size);
        if (block == nullptr) throw std::bad_alloc();
        return block;
    }
    static void deleteBlock(void* block) {
        if (block == nullptr) return;
        count(deletes);
        Real::free(block);
    }
    static void* malloc(std::size_t size) {
        if (refuseThisCall()) return refusedByTheCAllocator();
        void* block = Real::malloc(size == 0 ? 1 : size);
        if (block != nullptr) count(mallocs);
        return block;
    }
    static void* calloc(std::size_t number, std::size_t size) {
        if (refuseThisCall()) return refusedByTheCAllocator();
        void* block = Real::calloc(number == 0 ? 1 : number, size == 0 ? 1 : size);
        if (block != nullptr) count(mallocs);
        return block;
    }
    static void* realloc(void* block, std::size_t size) {
        if (block == nullptr) return malloc(size);
        if (refuseThisCall()) return refusedByTheCAllocator();
        void* moved = Real::realloc(block, size == 0 ? 1 : size);
        if (moved != nullptr) count(reallocs);
        return moved;
    }
    static void free(void* block) {
        if (block == nullptr) return;
        count(frees);
        Real::free(block);
    }
};

}  // namespace AllocationHookState

// Every form of operator new and delete, over Hooked<Real>. Replacement operators cannot be
// inline, so they are spelled out once here and defined by the one way of reaching the C
// allocator that a program links.
#define ORMA_DEFINE_HOOKED_OPERATORS(Real)                                                            \
    void* operator new(std::size_t size) { return AllocationHookState::Hooked<Real>::newBlockOrThrow(size); } \
    void* operator new[](std::size_t size) { return AllocationHookState::Hooked<Real>::newBlockOrThrow(size); } \
    void* operator new(std::size_t size, const std::nothrow_t&) noexcept {                            \
        return AllocationHookState::Hooked<Real>::newBlock(size);                                     \
    }                                                                                                 \
    void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {                          \
        return AllocationHookState::Hooked<Real>::newBlock(size);                                     \
    }                                                                                                 \
    void operator delete(void* block) noexcept { AllocationHookState::Hooked<Real>::deleteBlock(block); } \
    void operator delete[](void* block) noexcept { AllocationHookState::Hooked<Real>::deleteBlock(block); } \
    void operator delete(void* block, std::size_t) noexcept { AllocationHookState::Hooked<Real>::deleteBlock(block); } \
    void operator delete[](void* block, std::size_t) noexcept {                                       \
        AllocationHookState::Hooked<Real>::deleteBlock(block);                                        \
    }                                                                                                 \
    void operator delete(void* block, const std::nothrow_t&) noexcept {                               \
        AllocationHookState::Hooked<Real>::deleteBlock(block);                                        \
    }                                                                                                 \
    void operator delete[](void* block, const std::nothrow_t&) noexcept {                             \
        AllocationHookState::Hooked<Real>::deleteBlock(block);                                        \
    }
