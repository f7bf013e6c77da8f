// The C allocator of a test program of this build, counted and made to fail on demand. The
// program is linked with the linker's -wrap for malloc, realloc and free (orma_msvc_hook_
// allocations in msvc_abi/tests/CMakeLists.txt), so every call of them in the code linked into
// it comes here: the module's code, and operator new and delete of msvc_abi/runtime, which take
// their blocks from malloc. The C runtime's own functions are called behind the hook. The host's
// DLLs keep their own allocations, out of its reach.
// Threads: one.
#pragma once

#include <cstdint>

struct AllocationCounts {
    std::int64_t mallocs = 0;   // successful malloc, and realloc of no block
    std::int64_t reallocs = 0;  // successful realloc of a block
    std::int64_t frees = 0;     // free of a block, and realloc of a block to nothing
    /// Blocks handed out less blocks given back.
    std::int64_t live() const { return mallocs - frees; }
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

namespace AllocationHook {

/// Makes the `nth` allocation call from now fail (1 is the next malloc or realloc), and with
/// `andAllAfter` every later one too; 0 ends injection. A failed call returns null and leaves a
/// block given to realloc as it was.
void failAllocation(std::int64_t nth, bool andAllAfter = false);
/// Allocation calls since the last failAllocation, the refused ones included.
std::int64_t callsSinceInjection();

}  // namespace AllocationHook
