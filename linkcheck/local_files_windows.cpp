#include "local_files.h"

#include <windows.h>

#include "url_text.h"
#include "text/wide_text.h"

bool windowsPathsAreLocal() { return true; }

namespace {

std::string errorText(DWORD error) {
    wchar_t* text = nullptr;
    const DWORD length = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                            FORMAT_MESSAGE_IGNORE_INSERTS,
                                        nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::string message = length != 0 ? utf8Text(text, static_cast<int>(length)) : "error " + std::to_string(error);
    LocalFree(text);
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r' || message.back() == '.'))
        message.pop_back();
    return message;
}

}  // namespace

// A network path whose server is not there is not found, whatever the system says about it
// (wine says "bad device type").
LookupResult lookUpPath(const std::string& path, std::string& problem) {
    if (GetFileAttributesW(wideText(path).c_str()) != INVALID_FILE_ATTRIBUTES) return LookupResult::kFound;
    const DWORD error = GetLastError();
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND || error == ERROR_BAD_NETPATH ||
        error == ERROR_BAD_NET_NAME || error == ERROR_INVALID_NAME || error == ERROR_DIRECTORY ||
        error == ERROR_INVALID_DRIVE || error == ERROR_BAD_DEV_TYPE)
        return LookupResult::kNotFound;
    problem = errorText(error);
    return LookupResult::kFailed;
}

LookupFolder::LookupFolder(const std::string&) {}
LookupFolder::~LookupFolder() = default;

LookupResult LookupFolder::lookUp(const std::string& path, std::size_t, std::string& problem) const {
    return lookUpPath(path, problem);
}

std::string joinedPath(const std::string& folder, const std::string& relative) {
    std::string path;
    joinPath(folder, relative, path);
    return path;
}

void joinPath(const std::string& folder, const std::string& relative, std::string& path) {
    path.assign(folder);
    if (path.empty() || (path.back() != '\\' && path.back() != '/')) path += '\\';
    const std::size_t from = path.size();
    path.append(relative);
    for (std::size_t i = from; i < path.size(); ++i)
        if (path[i] == '/') path[i] = '\\';
}

bool isAbsolutePath(const std::string& path) {
    // A path from the root of the current drive ("/plans", "\plans") counts: it is not found
    // from a folder.
    const bool drive = path.size() >= 3 && path[1] == ':' && (path[2] == '\\' || path[2] == '/');
    return drive || (!path.empty() && (path[0] == '\\' || path[0] == '/'));
}

std::string fileUrlOf(const std::string& path) {
    std::string slashed;
    for (const char c : path) slashed += c == '\\' ? '/' : c;
    // A network path's server is the URL's host; a drive path follows an empty one.
    if (slashed.rfind("//", 0) == 0) return "file:" + escapedFilePath(slashed);
    if (!slashed.empty() && slashed[0] == '/') return "file://" + escapedFilePath(slashed);
    return "file:///" + escapedFilePath(slashed);
}

void setFileUrl(const std::string& path, std::string& url) { url = fileUrlOf(path); }
