// The growable array's original growth, kept to be measured against: every move takes a new
// block, copies what the array holds and frees the old one. Linked into the benchmark-only copy
// of the module in place of the shipped growth (realloc), so that the copy differs in nothing
// else.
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
