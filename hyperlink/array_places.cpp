// How much storage every OxArray holds: its physical length rounded up to one of 8, 10, 12, 14,
// 16, 20, 24, ... places (four steps to each doubling), so that an array that grows by its step
// again and again moves its storage O(log n) times, and holds at most a quarter more places
// than its physical length. Up to 64 places every multiple of 8 is one of them: an array with
// the collection's grow length of 8 moves its storage at every growth until then, as storage of
// exactly the physical length would. The growth is this one function in a file of its own.
#include "hyperlink/array.h"

std::int64_t oxArrayStoragePlaces(std::int32_t physicalLength) {
    if (physicalLength <= 0) return 0;
    if (physicalLength <= 8) return 8;
    // n - 1 = 1xy... in binary: keep its leading bit and the two after it, and round up there.
    const std::uint32_t below = static_cast<std::uint32_t>(physicalLength) - 1u;
    std::int32_t shift = 0;
    while ((below >> shift) >= 8u) ++shift;
    return static_cast<std::int64_t>((below >> shift) + 1u) << shift;
}
