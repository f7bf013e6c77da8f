// The search for drawing files: the paths a command over a project is given, files and
// folders, made into the list of drawings it works on, in a stable order. Only the search: what
// is done to each drawing is the command's (project_run.h).
//
// - A file given is taken as it is, whatever its name (a hidden one, or one the globs do not
//   match, included); a symbolic link given is followed.
// - A folder given is searched recursively, each folder's entries in the byte order of their
//   names, a folder's files and subfolders alike, so that "plans/a.json" comes before
//   "plans/b/c.json" and that before "plans/c.json". A file is taken when its name matches one of
//   the include globs ("*.json" when none is given).
// - Inside a folder, names that start with "." (hidden files and folders: the lock and temporary
//   files of saves among them) are passed over; symbolic links to files are followed, symbolic
//   links to folders are not (no loop can be made of them); a folder more than kMaxFolderDepth
//   below the one given is not entered.
// - A file reached twice (given twice, or through a link) is taken once, where it is first met.
// - What cannot be taken is a problem, reported by the caller: a path that does not exist, a
//   folder that cannot be read (its files are not searched, the rest of the walk goes on), a
//   folder too deep, a name that matches but is not a regular file (a fifo, a device, a link to
//   nothing). More than kMaxDrawings drawings refuse the whole search.
// Threads: any; nothing is shared.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

/// At most this many folders below a folder given are searched.
constexpr std::size_t kMaxFolderDepth = 64;
/// A search that finds more drawings than this is refused.
constexpr std::size_t kMaxDrawings = 1000000;

/// Whether the file name `name` (no folder) matches `glob`: "*" any run of characters, "?" one
/// character, "[abc]", "[a-z]", "[!abc]" one character of (or not of) the set, "\" the next
/// character as it is. Letter case matters, except on Windows, where ASCII letters match either
/// case as the file system does.
bool globMatches(const std::string& glob, const std::string& name);

struct DrawingSearch {
    /// The globs a file's name must match, one of them; empty: "*.json".
    std::vector<std::string> include;
};

struct FoundDrawings {
    /// The drawings, in the order given and found. Paths are the ones given, with the names
    /// found below a folder joined by "/".
    std::vector<std::string> drawings;
    /// What could not be taken, one message each ("plans/private: cannot read the folder:
    /// Permission denied"), in the order met, each naming its path as given or found.
    std::vector<std::string> problems;
    /// The paths the problems name, in the same order.
    std::vector<std::string> problemPaths;
    /// More than kMaxDrawings were found; `drawings` is then not all of them.
    bool tooMany = false;
};

/// Searches `paths` (files and folders) as the header says.
FoundDrawings findDrawings(const std::vector<std::string>& paths, const DrawingSearch& search);

/// Whether `path` names a folder (links followed).
bool isFolder(const std::string& path);
/// Whether `path` names anything (a link to nothing too).
bool pathExists(const std::string& path);
