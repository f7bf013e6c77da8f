// Running work on a thread with a large stack, while the calling thread waits. For work whose
// depth of recursion grows with its input, such as the standard library's regular expressions,
// which recurse once or more per character: a group repeated over a text of 16 KiB (what one
// object's extended data may hold) overflows the 8 MiB main thread of Linux and the 2 MiB one
// of Windows programs.
// Threads: the work runs on another thread, one at a time; it must not touch the host.
#pragma once

#include <cstddef>
#include <functional>

/// The stack the work gets: 256 MiB, reserved rather than committed where the platform allows.
constexpr std::size_t kLargeStackBytes = std::size_t(256) << 20;

/// Runs `work` on a new thread with a stack of kLargeStackBytes and waits for it. When no such
/// thread can be made (the system lacks the memory for its stack), throws std::bad_alloc and
/// `work` did not run. Exceptions thrown by `work` are caught and passed on to the caller.
void runOnLargeStack(const std::function<void()>& work);
