// The C allocator reached by definition: the program defines malloc, calloc, realloc and free
// over glibc's own (__libc_*) and exports them, so that every caller in the process, the host
// library and the loaded modules included, comes here.
#include <cstddef>

#include "allocation_hook_core.h"

extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* block, std::size_t size);
void __libc_free(void* block);
}

namespace {

struct Real {
    static void* malloc(std::size_t size) { return __libc_malloc(size); }
    static void* calloc(std::size_t count, std::size_t size) { return __libc_calloc(count, size); }
    static void* realloc(void* block, std::size_t size) { return __libc_realloc(block, size); }
    static void free(void* block) { __libc_free(block); }
};
using Hook = AllocationHookState::Hooked<Real>;

}  // namespace

#define ORMA_EXPORTED __attribute__((visibility("default")))

extern "C" {
ORMA_EXPORTED void* malloc(std::size_t size) { return Hook::malloc(size); }
ORMA_EXPORTED void* calloc(std::size_t count, std::size_t size) { return Hook::calloc(count, size); }
ORMA_EXPORTED void* realloc(void* block, std::size_t size) { return Hook::realloc(block, size); }
ORMA_EXPORTED void free(void* block) { Hook::free(block); }
}

ORMA_DEFINE_HOOKED_OPERATORS(Real)
