// The C allocator beneath the hook: the way of reaching it that the program was linked with
// supplies it (allocation_hook_wrap.cpp or allocation_hook_glibc.cpp).
#pragma once

#include <cstddef>

struct RealAllocator {
    void* (*malloc)(std::size_t size);
    void* (*calloc)(std::size_t count, std::size_t size);
    void* (*realloc)(void* block, std::size_t size);
    void (*free)(void* block);
};
/// Constant-initialised, so usable by allocations made before main and after it.
extern const RealAllocator kRealAllocator;

// The hook's entries for the C allocator, which the way of reaching it calls.
void* hookedMalloc(std::size_t size);
void* hookedCalloc(std::size_t count, std::size_t size);
void* hookedRealloc(void* block, std::size_t size);
void hookedFree(void* block);
