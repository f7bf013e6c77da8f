#include "support/heap.h"

#include <new>

namespace {

// Storage for the heap whose construction and destruction the module state calls on purpose,
// rather than leaving them to the order of static initialisation and destruction. The holder
// is constant-initialised, so skHeap is bound before any code of the module runs.
union HeapHolder {
    constexpr HeapHolder() : unused() {}
    ~HeapHolder() {}  // skHeapDestroy destroys the heap, not the holder
    char unused;
    OxHeap heap;
};

HeapHolder holder;

}  // namespace

OxHeap& skHeap = holder.heap;

void skHeapConstruct() { new (&holder.heap) OxHeap(kSkHeapName); }

void skHeapDestroy() { holder.heap.~OxHeap(); }
