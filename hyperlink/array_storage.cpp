// The growth of every OxArray: realloc, which moves the storage in place where it can and
// copies only when it must.
#include "hyperlink/array.h"

void* oxArrayMoveStorage(void* storage, std::size_t /*keptBytes*/, std::size_t bytes) {
    return std::realloc(storage, bytes);
}
