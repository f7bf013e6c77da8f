// The C allocator reached through the linker's --wrap: calls of malloc, realloc and free in the
// code linked into the program come to __wrap_*, and __real_* are the C runtime's own.
#include <cstddef>
#include <cstdlib>

#include "allocation_hook_reach.h"

extern "C" {
void* __real_malloc(std::size_t size);
void* __real_realloc(void* block, std::size_t size);
void __real_free(void* block);

void* __wrap_malloc(std::size_t size) { return hookedMalloc(size); }
void* __wrap_realloc(void* block, std::size_t size) { return hookedRealloc(block, size); }
void __wrap_free(void* block) { hookedFree(block); }
}

// calloc is not wrapped: no code under test calls it, and a block it made could be given back
// where the wrapping does not reach.
const RealAllocator kRealAllocator = {__real_malloc, std::calloc, __real_realloc, __real_free};
