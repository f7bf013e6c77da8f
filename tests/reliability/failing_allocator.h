// The ordinary allocator of the allocation-failure tests: every form of operator new and delete
// is replaced in the test program, and malloc, realloc and free are wrapped at link time
// (-Wl,--wrap) for the code linked into it, which holds the module's code. Blocks are counted
// always; while a failure is armed, allocation calls are counted and the chosen ones fail
// (null, or std::bad_alloc from the throwing forms of operator new).
//
// What it reaches: the module's objects (new (std::nothrow)) and its arrays' storage
// (malloc/realloc/free), and, where the host library shares the program's operator new, the
// host's own allocations. A Windows DLL linked with its own runtime keeps the host's apart:
// hostAllocationsReached() tells.
// Threads: the counts are atomic, but a failure is armed for one thread's operation at a time.
#pragma once

#include <cstdint>

namespace FailingAllocator {

/// Makes the `nth` allocation call from now fail (1 is the next one), and with `andAllAfter`
/// every later one too; 0 disarms. Counting restarts at every call.
void failAllocation(std::int64_t nth, bool andAllAfter);
/// Allocation calls since the last failAllocation, the refused ones included.
std::int64_t callsSinceInjection();
/// Blocks handed out and not yet given back, over the program's life.
std::int64_t liveBlocks();
/// True when the host library's allocations come through these functions.
bool hostAllocationsReached();

}  // namespace FailingAllocator
