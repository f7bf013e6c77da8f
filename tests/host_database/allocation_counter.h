// Counts the ordinary allocations (global operator new and delete) of this test program while a
// scope is armed, and can make a chosen one fail. The host library's list nodes and texts come
// from the same operators, so a test sees exactly what a host call allocated and freed.
//
// Where the platform keeps the host library's allocator apart from the program's (a statically
// linked Windows DLL), the counts stay 0: tests ask reachesHost() first and skip when it is false.
// One thread at a time.
#pragma once

#include <cstdint>

class AllocationCounter {
public:
    /// Arms counting from zero; disarms (and ends any failure injection) on destruction.
    AllocationCounter();
    ~AllocationCounter();
    AllocationCounter(const AllocationCounter&) = delete;
    AllocationCounter& operator=(const AllocationCounter&) = delete;

    std::int64_t allocations() const;  // successful allocations since arming
    std::int64_t frees() const;        // non-null frees since arming
    std::int64_t live() const { return allocations() - frees(); }
    /// Makes the `nth` allocation from now fail (1 is the next one); 0 ends injection.
    void failAt(std::int64_t nth);
    /// Restarts the counts at zero.
    void reset();

    /// True when the host library's allocations go through this program's operators.
    static bool reachesHost();
};
