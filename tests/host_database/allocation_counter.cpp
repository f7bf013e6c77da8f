/*
 * Replaces the global operator new and delete of the program, so that the plain, array, sized and
 * nothrow forms pass through allocate() and release(). Those two tally into one file-wide state,
 * and only while it is armed. Constructing an AllocationCounter zeroes and arms that state, and
 * destroying it clears everything, so a second scope opened inside a first would wipe the first
 * one's counts and disarm it on leaving.
 */
#include "allocation_counter.h"

#include <cstdlib>
#include <new>

#include "host/result_buffer.h"

namespace {

struct CounterState {
    bool armed = false;
    std::int64_t allocations = 0;
    std::int64_t frees = 0;
    std::int64_t failCountdown = 0;  // 0: no injection
};

// Plain data, constant-initialised: usable by allocations made before main and after it.
CounterState state;

void* allocate(std::size_t size) {
    if (state.armed) {
        // After failAt(2) the next allocation takes the countdown from 2 to 1 and succeeds; the
        // one after reaches 0 and gets null, uncounted. The countdown then rests at 0, so later
        // allocations succeed again.
        if (state.failCountdown > 0 && --state.failCountdown == 0) return nullptr;
    }
    // malloc(0) may return null, which the callers would take for exhausted memory.
    void* block = std::malloc(size ? size : 1);
    if (block && state.armed) ++state.allocations;
    return block;
}

void release(void* block) {
    if (!block) return;
    // A block allocated before arming still counts when freed, so live() can go below zero.
    if (state.armed) ++state.frees;
    std::free(block);
}

}  // namespace

void* operator new(std::size_t size) {
    void* block = allocate(size);
    if (!block) throw std::bad_alloc();
    return block;
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return allocate(size); }
void* operator new[](std::size_t size) {
    void* block = allocate(size);
    if (!block) throw std::bad_alloc();
    return block;
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return allocate(size); }
void operator delete(void* block) noexcept { release(block); }
void operator delete(void* block, std::size_t) noexcept { release(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { release(block); }
void operator delete[](void* block) noexcept { release(block); }
void operator delete[](void* block, std::size_t) noexcept { release(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { release(block); }

AllocationCounter::AllocationCounter() {
    state = CounterState();
    state.armed = true;
}

AllocationCounter::~AllocationCounter() { state = CounterState(); }

std::int64_t AllocationCounter::allocations() const { return state.allocations; }
std::int64_t AllocationCounter::frees() const { return state.frees; }
void AllocationCounter::failAt(std::int64_t nth) { state.failCountdown = nth; }
void AllocationCounter::reset() {
    state.allocations = 0;
    state.frees = 0;
}

bool AllocationCounter::reachesHost() {
    static const bool reaches = [] {
        // Probes once and keeps the answer. The state is saved and restored around the probe, so
        // asking inside an armed scope disturbs neither its counts nor a pending failure.
        const CounterState saved = state;
        state = CounterState();
        state.armed = true;
        oxutRelRb(oxutNewRb(OxXd::kInt16));
        const bool seen = state.allocations == 1 && state.frees == 1;
        state = saved;
        return seen;
    }();
    return reaches;
}
