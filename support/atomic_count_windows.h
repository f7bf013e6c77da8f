// Atomic 32-bit counts on Windows: the Interlocked calls on a 32-bit LONG, which return the
// new value and are full barriers.
#pragma once

#include <cstdint>

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

static_assert(sizeof(LONG) == sizeof(std::int32_t), "the count is a 32-bit LONG");

inline std::int32_t atomicIncrement(std::int32_t* count) {
    return InterlockedIncrement(reinterpret_cast<volatile LONG*>(count));
}

inline std::int32_t atomicDecrement(std::int32_t* count) {
    return InterlockedDecrement(reinterpret_cast<volatile LONG*>(count));
}

// A compare-exchange that never changes the value: it writes the count back, so it must not
// reach read-only memory.
inline std::int32_t atomicRead(std::int32_t* count) {
    return InterlockedCompareExchange(reinterpret_cast<volatile LONG*>(count), 0, 0);
}
