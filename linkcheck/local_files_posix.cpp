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
    std::string path;
    joinPath(folder, relative, path);
    return path;
}

void joinPath(const std::string& folder, const std::string& relative, std::string& path) {
    path.assign(folder);
    if (path.empty() || path.back() != '/') path += '/';
    const std::size_t from = path.size();
    path.append(relative);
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
