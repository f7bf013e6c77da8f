// The C allocator reached through the linker's --wrap: calls of malloc, realloc and free in the
// code linked into the program come to __wrap_*, and __real_* are the C runtime's own.
#include <cstddef>
#include <cstdlib>

#include "allocation_hook_core.h"

extern "C" {
void* __real_malloc(std::size_t size);
void* __real_realloc(void* block, std::size_t size);
void __real_free(void* block);
}

namespace {

// calloc is not wrapped: no code under test calls it, and a block it made could be given back
// where the wrapping does not reach.
struct Real {
    static void* malloc(std::size_t size) { return __real_malloc(size); }
    static void* calloc(std::size_t count, std::size_t size) { return std::calloc(count, size); }
    static void* realloc(void* block, std::size_t size) { return __real_realloc(block, size); }
    static void free(void* block) { __real_free(block); }
};
using Hook = AllocationHookState::Hooked<Real>;

}  // namespace

extern "C" {
void* __wrap_malloc(std::size_t size) { return Hook::malloc(size); }
void* __wrap_realloc(void* block, std::size_t size) { return Hook::realloc(block, size); }
void __wrap_free(void* block) { Hook::free(block); }
}

ORMA_DEFINE_HOOKED_OPERATORS(Real)
