// One hook on a program's allocations: counted while an AllocationWatch lives, and made to fail
// on demand. A program links the hook with one of two ways of reaching the C allocator (see
// orma_hook_allocations in testing/CMakeLists.txt):
//   WRAP   malloc, realloc and free are wrapped at link time (--wrap), for the code linked into
//          the program (the module's code where a test links it in); every platform, sanitizers
//          included.
//   GLIBC  malloc, calloc, realloc and free are defined by the program over glibc's own and
//          exported, so the host library and loaded modules reach them too; glibc without
//          sanitizers only.
// Either way every form of operator new and delete is replaced, which the host library reaches
// where it shares the program's (a statically linked Windows DLL keeps its own: reachesHost()).
// The same hook with the GLIBC reach is also a library to preload into a program that knows
// nothing of it, armed through the environment (testing/allocation_preload.cpp).
//
// Threads: the counts and the injection are atomic; one watch at a time, and an injection is
// meant for one thread's operation.
#pragma once

#include <cstdint>

struct AllocationCounts {
    std::int64_t news = 0;      // successful operator new and new[]
    std::int64_t deletes = 0;   // operator delete and delete[] of a block
    std::int64_t mallocs = 0;   // successful malloc and calloc, and realloc of no block
    std::int64_t reallocs = 0;  // successful realloc of a block
    std::int64_t frees = 0;     // free of a block

    /// Blocks handed out.
    std::int64_t blocks() const { return news + mallocs; }
    /// Blocks handed out less blocks given back.
    std::int64_t live() const { return news + mallocs - deletes - frees; }
    AllocationCounts operator-(const AllocationCounts& earlier) const;
};

/// Counts, from zero, what the hook sees while it lives.
class AllocationWatch {
public:
    AllocationWatch();
    /// Ends the counting and any failure injection.
    ~AllocationWatch();
    AllocationWatch(const AllocationWatch&) = delete;
    AllocationWatch& operator=(const AllocationWatch&) = delete;

    AllocationCounts counts() const;
};

/// 1 where the hook can reach the host library's allocations: not where the host is a Windows
/// DLL, linked with a C++ runtime and an allocator of its own (reachesHost() tells at run time).
/// Tests that need it are compiled only where it is 1, rather than skipped at run time: a
/// skipped test records its result through GoogleTest's per-thread state, whose watcher thread
/// wine 8 sometimes crashes on at process exit (see README), so that a run reads as failed.
#if defined(_WIN32)
#define ORMA_HOOK_REACHES_HOST 0
#else
#define ORMA_HOOK_REACHES_HOST 1
#endif

namespace AllocationHook {

/// Makes the `nth` allocation call from now fail (1 is the next one: operator new, malloc,
/// calloc or realloc), and with `andAllAfter` every later one too; 0 ends injection. The count
/// of calls restarts at every call. A failed call returns null (std::bad_alloc from the
/// throwing forms of operator new).
void failAllocation(std::int64_t nth, bool andAllAfter = false);
/// Allocation calls since the last failAllocation, the refused ones included.
std::int64_t callsSinceInjection();

/// True when the host library's operator new comes through the hook (checked once with a host
/// list node). Call it while no watch lives.
bool reachesHost();
/// True when the host library's C allocator comes through the hook too (checked once with a
/// block of a named heap). Call it while no watch lives.
bool reachesHostCAllocator();

}  // namespace AllocationHook
