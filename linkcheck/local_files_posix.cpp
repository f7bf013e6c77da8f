#include "local_files.h"

#include <cerrno>
#include <cstring>

#include <sys/stat.h>

#include "url_text.h"

bool windowsPathsAreLocal() { return false; }

LookupResult lookUpPath(const std::string& path, std::string& problem) {
    struct stat facts {};
    if (stat(path.c_str(), &facts) == 0) return LookupResult::kFound;
    if (errno == ENOENT || errno == ENOTDIR) return LookupResult::kNotFound;
    problem = std::strerror(errno);
    return LookupResult::kFailed;
}

std::string joinedPath(const std::string& folder, const std::string& relative) {
    std::string path = folder;
    if (path.empty() || path.back() != '/') path += '/';
    for (const char c : relative) path += c == '\\' ? '/' : c;
    return path;
}

bool isAbsolutePath(const std::string& path) { return !path.empty() && path[0] == '/'; }

std::string fileUrlOf(const std::string& path) { return "file://" + escapedFilePath(path); }
