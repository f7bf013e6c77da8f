// How every OxArray's storage moves: new storage, a copy, and the old storage freed. malloc and
// free in pairs of one size, which the C allocator serves from its per-thread cache once warm;
// realloc would take its new storage past that cache while its frees fill it, and the free of
// storage at the top of the heap then merges into the top and makes the allocator consolidate
// every small block freed since, on every read.
#include <cstdlib>
#include <cstring>

#include "hyperlink/array.h"

void* oxArrayMoveStorage(void* storage, std::size_t keptBytes, std::size_t bytes) {
    void* fresh = std::malloc(bytes);
    if (fresh == nullptr) return nullptr;
    if (keptBytes > 0) std::memcpy(fresh, storage, keptBytes);
    std::free(storage);
    return fresh;
}
