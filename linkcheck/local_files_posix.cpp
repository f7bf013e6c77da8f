/*
 * Asks the file system whether a path exists, and builds the local paths and file: URLs made from
 * it. A LookupFolder opens its folder once and hands fstatat() only the relative tail, or gives
 * the whole path to lookUpPath() when that cannot be used. Both ways end in failedLookup(), which
 * reads errno and so has to run straight after the failing call.
 */
#include "local_files.h"

#include <cerrno>
#include <cstring>

#include <climits>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "url_text.h"

bool windowsPathsAreLocal() { return false; }

namespace {

// What a failed stat() of a path says, in `errno`.
LookupResult failedLookup(std::string& problem) {
    // ENOTDIR comes when a file stands where a folder is needed, as in "/plans/door.pdf/x":
    // nothing can exist there, so it is not found rather than failed.
    if (errno == ENOENT || errno == ENOTDIR) return LookupResult::kNotFound;
    problem = std::strerror(errno);
    return LookupResult::kFailed;
}

}  // namespace

LookupResult lookUpPath(const std::string& path, std::string& problem) {
    struct stat facts {};
    if (stat(path.c_str(), &facts) == 0) return LookupResult::kFound;
    return failedLookup(problem);
}

LookupFolder::LookupFolder(const std::string& folder) {
#ifdef O_PATH
    constexpr int kOpenFlags = O_PATH | O_DIRECTORY | O_CLOEXEC;
#else
    constexpr int kOpenFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
#endif
    // A failed open() gives -1, which sends each later look-up down the whole path.
    mDescriptor = open(folder.c_str(), kOpenFlags);
}

LookupFolder::~LookupFolder() {
    if (mDescriptor >= 0) close(mDescriptor);
}

LookupResult LookupFolder::lookUp(const std::string& path, std::size_t relativeFrom, std::string& problem) const {
    // A path the system would refuse as too long is refused as it would be.
    if (mDescriptor < 0 || relativeFrom >= path.size() || path.size() >= PATH_MAX) return lookUpPath(path, problem);
    struct stat facts {};
    if (fstatat(mDescriptor, path.c_str() + relativeFrom, &facts, 0) == 0) return LookupResult::kFound;
    return failedLookup(problem);
}

std::string joinedPath(const std::string& folder, const std::string& relative) {
    std::string path;
    joinPath(folder, relative, path);
    return path;
}

void joinPath(const std::string& folder, const std::string& relative, std::string& path) {
    path.assign(folder);
    if (path.empty() || path.back() != '/') path += '/';
    const std::size_t from = path.size();
    path.append(relative);
    // Starts behind the folder, so that a backslash in the folder's own name stays.
    for (std::size_t i = from; i < path.size(); ++i)
        if (path[i] == '\\') path[i] = '/';
}

bool isAbsolutePath(const std::string& path) { return !path.empty() && path[0] == '/'; }

std::string fileUrlOf(const std::string& path) {
    std::string url;
    setFileUrl(path, url);
    return url;
}

void setFileUrl(const std::string& path, std::string& url) {
    url.assign("file://");
    appendEscapedFilePath(url, path);
}
