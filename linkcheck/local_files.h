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
