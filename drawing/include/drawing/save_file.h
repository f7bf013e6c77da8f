// Saving any file as a drawing is saved: the one safe save of the drawing library, for every
// file a program writes (a report page, a cache), with the steps, rules and messages of
// drawing saves (drawing_edit.h):
//
//   SaveFileOptions options;
//   options.mustNotReplace = {drawingPath};      // e.g. the drawing a report is made of
//   const SaveFileResult saved = saveFileBytes("report.html", page, options);
//   if (!saved.ok()) fail(saved.message);        // "report.html: ..."
//
// - The new bytes go to a private temporary file beside the target, with a random name, created
//   exclusively and never through a link (a name planted there is never opened), which is
//   synced and renamed over the target in one step, then the folder is synced. Whatever stops
//   the save, the target holds the old file or the new one, whole.
// - One writer at a time: the save holds the target's writer lock (the lock file beside it)
//   from before it looks at the target until after the rename, waiting up to waitSeconds while
//   another process saves the same file. Two saves to one path at once both end whole, one
//   after the other.
// - A target that is a symbolic link: the file it points to is written, and the link stays. A
//   link is followed as the kernel follows links in shared folders: in a sticky folder anyone
//   may write, only a link of the saving user or of the folder's owner. A link that points to no
//   file is refused: it never makes a file.
// - Refused, with nothing written: a target that is not a regular file (a device such as
//   /dev/null, a FIFO, a folder: "cannot save there: not a regular file"), a file the user may
//   not write, a folder that does not exist or that the user may not write, and a target that
//   is one of `mustNotReplace` (the same file, compared by its identity on disk, links followed).
// - The new file takes the old file's mode, owner, group and ACL where the process may set
//   them; a new file gets the usual mode for the user's umask.
// Threads: any thread; saves of different targets may run at once; one observer of saves for
// the process (save_observer.h) sees these saves too.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

enum class SaveFileStatus {
    kSaved,            // the new file is in place and synced, and so is its folder
    kSavedNotDurable,  // the new file is in place, but its folder could not be synced
    kBusy,             // another process was saving the same file for longer than waitSeconds
    kNotSaved,         // refused, or the write failed: the target is as it was
    kOutOfMemory,      // memory ran out: nothing written, no message
};

struct SaveFileOptions {
    /// How long the save waits for another process's save of the same file, in seconds; 0
    /// gives up at once (kBusy).
    double waitSeconds = 10;
    /// False writes a new file only, never over one that exists, also when another program
    /// makes it while the save runs (kNotSaved, the other file left as it is).
    bool replaceExisting = true;
    /// Files the target must not be: a target that is the same file as one of them (links
    /// followed, hard links too) is refused. Paths that name no file are ignored.
    std::vector<std::string> mustNotReplace;
};

struct SaveFileResult {
    SaveFileStatus status = SaveFileStatus::kSaved;
    /// Empty for kSaved and kOutOfMemory; otherwise one line, "<path>: <problem>", the path as
    /// given with its control bytes escaped, ready to follow a program's prefix.
    std::string message;
    bool ok() const { return status == SaveFileStatus::kSaved; }
};

/// Gives the bytes of the new file in order: calls `put` with each part; `put` returns false
/// once writing failed (the rest is then not wanted). Returns true when every part was given,
/// false to stop the save (the target is left as it was: kNotSaved, and the caller knows why).
/// May throw std::bad_alloc (kOutOfMemory); nothing else.
using FileBytesWriter = std::function<bool(const std::function<bool(const char*, std::size_t)>& put)>;

/// Saves what `content` gives as the file at `path`, as the top of this header says.
SaveFileResult saveFile(const std::string& path, const FileBytesWriter& content,
                        const SaveFileOptions& options = SaveFileOptions());
/// Saves `bytes` as the file at `path`.
SaveFileResult saveFileBytes(const std::string& path, const std::string& bytes,
                             const SaveFileOptions& options = SaveFileOptions());
