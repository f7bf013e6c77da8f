// Atomic 32-bit counts: the reference count of a string block. Each platform supplies the
// three calls in a small header of its own; this one picks it.
//
//   std::int32_t atomicIncrement(std::int32_t* count);  // adds 1, returns the new value
//   std::int32_t atomicDecrement(std::int32_t* count);  // takes 1, returns the new value
//   std::int32_t atomicRead(std::int32_t* count);       // the value, with acquire ordering
//
// The increment needs no ordering: a new co-owner only ever reads the block. The decrement
// both publishes this owner's last reads of the block and, when it gives 0, orders the free
// after every other owner's reads. atomicRead is for the "am I the sole owner" test before a
// write into the block, so it acquires the other owners' decrements. None of them may be used
// on the shared empty representation, which lies in read-only memory.
#pragma once

#if defined(_WIN32)
#include "atomic_count_windows.h"
#else
#include "atomic_count_posix.h"
#endif
