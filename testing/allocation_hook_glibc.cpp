// The C allocator reached by definition: the program defines malloc, calloc, realloc and free
// over glibc's own (__libc_*) and exports them, so that every caller in the process, the host
// library and the loaded modules included, comes here.
#include <cstddef>

#include "allocation_hook_reach.h"

extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* block, std::size_t size);
void __libc_free(void* block);
}

const RealAllocator kRealAllocator = {__libc_malloc, __libc_calloc, __libc_realloc, __libc_free};

#define ORMA_EXPORTED __attribute__((visibility("default")))

extern "C" {
ORMA_EXPORTED void* malloc(std::size_t size) { return hookedMalloc(size); }
ORMA_EXPORTED void* calloc(std::size_t count, std::size_t size) { return hookedCalloc(count, size); }
ORMA_EXPORTED void* realloc(void* block, std::size_t size) { return hookedRealloc(block, size); }
ORMA_EXPORTED void free(void* block) { hookedFree(block); }
}
