// Counts the allocations of the whole benchmark process while counting is armed: the global
// operator new and delete (hyperlinks, collections, the host's list nodes and texts), and the
// C allocator's malloc, calloc, realloc and free (the host's named heaps and the growable
// array). The C allocator is replaced by thin wrappers of glibc's own, so the host library and
// the loaded module are counted too; the program exports the wrappers for that.
// Threads: counting is meant for one thread; the counters are plain integers.
#pragma once

#include <cstdint>

struct AllocationCounts {
    std::int64_t news = 0;      // operator new and new[]
    std::int64_t deletes = 0;   // operator delete and delete[] of a non-null block
    std::int64_t mallocs = 0;   // malloc and calloc, and realloc of a null block
    std::int64_t reallocs = 0;  // realloc of a block
    std::int64_t frees = 0;     // free of a non-null block

    AllocationCounts operator-(const AllocationCounts& earlier) const;
};

/// Starts (true) or stops (false) counting; counts stay as they are while stopped.
void armAllocationCounting(bool armed);
/// The counts so far.
AllocationCounts allocationCounts();
/// True when allocations made inside the host library reach these counters (checked once
/// with a host list node and a block of a named heap).
bool allocationCountingReachesHost();
