// Following a path to a file as the kernel follows it where users share folders, for every read
// and save of the drawing library on POSIX systems. Each component of the path is looked at in
// turn; one that is a symbolic link is followed (links within links too, 40 at the most) only as
// the rule of protected links allows: in a folder that is sticky and that every user may write,
// a link is followed only when its owner is the user who follows it or the folder's owner. The
// rule is applied whatever the kernel's own setting (fs.protected_symlinks), so that no other
// user's link in a shared folder such as /tmp leads a read or a save to a file of its choosing.
// Links of the process file system that name no path (/proc/self/fd/0 of a pipe) are left to
// the kernel, which opens what they stand for.
// Internal to the drawing library. Threads: any; nothing is kept between calls.
#pragma once

#include <string>

#include <sys/stat.h>

/// What a path leads to.
struct FollowedPath {
    /// The path reached, with no symbolic link in it (but the link of the process file system
    /// it may end with), nor "." or "..": the same file as the user's path.
    std::string path;
    bool exists = false;
    /// The last component was reached through a symbolic link (a link that points to no file,
    /// when it does not exist).
    bool throughLink = false;
    /// The folder that holds the file does not exist: `missing` is the first component on the
    /// way that is not there, or that is there but is no folder (`missingIsNoFolder`).
    bool folderMissing = false;
    std::string missing;
    bool missingIsNoFolder = false;
    struct stat facts {};  // of the file, when it exists
};

enum class FollowResult {
    kFollowed,     // `followed` says what the path leads to, existing or not
    kNotFollowed,  // the rule of protected links refused a link; `problem` says which
    kFailed,       // a component could not be looked at or a link not read; `problem` says why
};

/// Follows `path`. `problem` is one line: "not followed: a symbolic link in a sticky folder
/// owned by another user" (the link named after it when it is not the path itself), "cannot
/// look at X: ...", "cannot follow the symbolic link X: ...".
FollowResult followPath(const std::string& path, FollowedPath& followed, std::string& problem);

/// Joins a folder and a name as followPath() does ("/" + name for the root).
std::string joinFolderAndName(const std::string& folder, const std::string& name);
