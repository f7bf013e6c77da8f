/*
 * Stands in for malloc, realloc and free, forwarding to the functions looked up in msvcrt.dll. An
 * AllocationWatch turns the counting on and off, while failAllocation sets which coming call is
 * refused. Both work through the same file-level state, so a second watch started while one is
 * alive resets the first one's counts. Calls are numbered for refusal even when no watch is alive.
 */
#include "allocation_hook.h"

#include <cstddef>
#include <cstdlib>

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

namespace {

using Malloc = void*(__cdecl*)(std::size_t);
using Realloc = void*(__cdecl*)(void*, std::size_t);
using Free = void(__cdecl*)(void*);

// The C runtime's own functions, found in its DLL: under -wrap the names malloc, realloc and
// free in this program are the hook's.
struct Real {
    Malloc malloc;
    Realloc realloc;
    Free free;
};
Real gReal = {nullptr, nullptr, nullptr};

const Real& real() {
    // The malloc pointer doubles as the sign that the lookup is done, so it is filled in last.
    if (gReal.malloc == nullptr) {
        const HMODULE runtime = GetModuleHandleA("msvcrt.dll");
        gReal.realloc = reinterpret_cast<Realloc>(reinterpret_cast<void*>(GetProcAddress(runtime, "realloc")));
        gReal.free = reinterpret_cast<Free>(reinterpret_cast<void*>(GetProcAddress(runtime, "free")));
        gReal.malloc = reinterpret_cast<Malloc>(reinterpret_cast<void*>(GetProcAddress(runtime, "malloc")));
        if (gReal.malloc == nullptr || gReal.realloc == nullptr || gReal.free == nullptr) ExitProcess(120);
    }
    return gReal;
}

bool gCounting = false;
AllocationCounts gCounts;
std::int64_t gFailAt = 0;  // 0: nothing fails
bool gFailAfter = false;
std::int64_t gCalls = 0;

// Whether this allocation call is refused.
bool refuse() {
    ++gCalls;
    // After failAllocation(3), calls 1 and 2 pass and call 3 is refused; with andAllAfter, call 4
    // and later ones are refused too.
    return gFailAt != 0 && (gCalls == gFailAt || (gFailAfter && gCalls > gFailAt));
}

}  // namespace

extern "C" {

void* __cdecl __wrap_malloc(std::size_t size) {
    if (refuse()) return nullptr;
    void* const block = real().malloc(size);
    if (block != nullptr && gCounting) ++gCounts.mallocs;
    return block;
}

void* __cdecl __wrap_realloc(void* block, std::size_t size) {
    // Resizing a block to nothing counts as a free. It returns before refuse(), so it takes no
    // call number and cannot be made to fail.
    if (block != nullptr && size == 0) {
        real().free(block);
        if (gCounting) ++gCounts.frees;
        return nullptr;
    }
    if (refuse()) return nullptr;
    void* const moved = real().realloc(block, size);
    if (moved != nullptr && gCounting) ++(block == nullptr ? gCounts.mallocs : gCounts.reallocs);
    return moved;
}

void __cdecl __wrap_free(void* block) {
    if (block == nullptr) return;
    real().free(block);
    if (gCounting) ++gCounts.frees;
}

}  // extern "C"

AllocationWatch::AllocationWatch() {
    gCounts = AllocationCounts();
    gCounting = true;
}

AllocationWatch::~AllocationWatch() {
    gCounting = false;
    // This also sets the call number back to 0, so callsSinceInjection must be read before the
    // watch ends.
    AllocationHook::failAllocation(0);
}

AllocationCounts AllocationWatch::counts() const { return gCounts; }

void AllocationHook::failAllocation(std::int64_t nth, bool andAllAfter) {
    gFailAt = nth;
    gFailAfter = andAllAfter;
    gCalls = 0;
}

std::int64_t AllocationHook::callsSinceInjection() { return gCalls; }
