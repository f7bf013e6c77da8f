// A test hook of saving: the environment variable ORMA_TEST_HOOK_SAVE stops a save part-way,
// so that tests can see what a crash or a full disk at that point leaves behind:
//   kill-after-bytes:N   the process kills itself (SIGKILL; TerminateProcess on Windows) as soon
//                        as N bytes of the new document are in its temporary file
//   fail-after-bytes:N   the write fails after N bytes, as on a full disk
//   kill-before-rename   the process kills itself once the temporary file is written and synced
//   kill-after-rename    the process kills itself right after the rename, before the folder sync
// Unset, empty or anything else: saves run normally. Read again by every save. For tests only.
// Threads: any.
#pragma once

#include <cstddef>

struct SaveTestHook {
    enum class Action { kNone, kKillAfterBytes, kFailAfterBytes, kKillBeforeRename, kKillAfterRename };
    Action action = Action::kNone;
    std::size_t bytes = 0;  // for the two *AfterBytes actions

    /// Whether the hook stops a write of `size` bytes once `bytes` of them are written.
    bool stopsWriteOf(std::size_t size) const {
        return (action == Action::kKillAfterBytes || action == Action::kFailAfterBytes) && bytes <= size;
    }
};

/// The hook as the environment sets it now.
SaveTestHook saveTestHook();
/// Ends the process at once, as SIGKILL would: no handlers, no flushing, no clean-up.
[[noreturn]] void killThisProcess();
