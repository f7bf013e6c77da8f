// Whether the hook reaches the host library's allocations, asked once with a host list node and
// a block of a named heap. Apart from the hook itself, which needs nothing of the host.
#include "host/heap.h"
#include "host/result_buffer.h"
#include "testing/allocation_hook.h"

namespace AllocationHook {

bool reachesHost() {
    static const bool reaches = [] {
        const AllocationWatch watch;
        oxutRelRb(oxutNewRb(OxXd::kInt16));
        const AllocationCounts seen = watch.counts();
        return seen.news == 1 && seen.deletes == 1;
    }();
    return reaches;
}

bool reachesHostCAllocator() {
    static const bool reaches = [] {
        OxHeap heap("allocation hook check");
        const AllocationWatch watch;
        // Larger than every size class of a heap: taken from the system and given back to it.
        heap.freeMem(heap.allocMem(4096));
        const AllocationCounts seen = watch.counts();
        return seen.mallocs >= 1 && seen.frees >= 1;
    }();
    return reaches;
}

}  // namespace AllocationHook
