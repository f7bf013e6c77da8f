// Atomic 32-bit counts elsewhere: the compiler's atomic builtins on the plain 32-bit field.
// The decrement is one acquire-release operation rather than a release decrement and a
// separate acquire fence: the same ordering, and race detectors understand it.
#pragma once

#include <cstdint>

inline std::int32_t atomicIncrement(std::int32_t* count) {
    return __atomic_add_fetch(count, 1, __ATOMIC_RELAXED);
}

inline std::int32_t atomicDecrement(std::int32_t* count) {
    return __atomic_sub_fetch(count, 1, __ATOMIC_ACQ_REL);
}

inline std::int32_t atomicRead(std::int32_t* count) {
    return __atomic_load_n(count, __ATOMIC_ACQUIRE);
}
