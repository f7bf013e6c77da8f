// What the link check asks of the file system, one source per platform (local_files_posix.cpp,
// local_files_windows.cpp). Paths are UTF-8. Internal to the link check. Threads: any.
#pragma once

#include <string>

/// Whether Windows paths (drive, UNC, from the root of the drive) name files here.
bool windowsPathsAreLocal();

enum class LookupResult { kFound, kNotFound, kFailed };
/// Whether `path` (absolute) exists, as a file, a folder or anything else a link may open;
/// `problem` says why kFailed ("File name too long").
LookupResult lookUpPath(const std::string& path, std::string& problem);

/// A folder that relative paths are looked up in. On POSIX it is kept open while the object
/// lives, so that a look-up walks the relative path alone and not the folder's own path again;
/// elsewhere, when the folder cannot be opened and for a path longer than the system takes,
/// the whole path is looked up. Threads: one at a time.
class LookupFolder {
public:
    explicit LookupFolder(const std::string& folder);
    ~LookupFolder();
    LookupFolder(const LookupFolder&) = delete;
    LookupFolder& operator=(const LookupFolder&) = delete;

    /// lookUpPath(path), for a `path` that is this folder joined with the relative path that
    /// starts at `relativeFrom` (joinPath()).
    LookupResult lookUp(const std::string& path, std::size_t relativeFrom, std::string& problem) const;

private:
    int mDescriptor = -1;  // -1: the whole path is looked up
};

/// `relative` found from `folder`, with the separator of this platform. A slash and a backslash
/// both separate folders in `relative`: on POSIX too, since drawings made on Windows write
/// backslashes.
std::string joinedPath(const std::string& folder, const std::string& relative);
/// The same, into `path` (whose storage it keeps); `path` is neither `folder` nor `relative`.
void joinPath(const std::string& folder, const std::string& relative, std::string& path);

/// Whether `path` is absolute here.
bool isAbsolutePath(const std::string& path);

/// The file: URL of the absolute `path` of this machine.
std::string fileUrlOf(const std::string& path);
/// The same, into `url` (whose storage it keeps); `url` is not `path`.
void setFileUrl(const std::string& path, std::string& url);
