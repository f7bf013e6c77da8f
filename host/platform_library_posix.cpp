#include "platform_library.h"

#include <dlfcn.h>
#include <sys/stat.h>

#include <cstdlib>
#include <memory>

namespace platform_library {

namespace {

std::string lastDlError(const char* fallback) {
    const char* reason = dlerror();
    std::string text = reason != nullptr ? reason : fallback;
    for (char& c : text) {
        if (c == '\n' || c == '\r') c = ' ';
    }
    return text;
}

}  // namespace

bool isFile(const char* path) {
    struct stat info;
    return stat(path, &info) == 0 && S_ISREG(info.st_mode);
}

bool isDirectory(const char* path) {
    struct stat info;
    return stat(path, &info) == 0 && S_ISDIR(info.st_mode);
}

std::string canonicalPath(const char* path) {
    // Given back also when the copy into the result runs out of memory.
    const std::unique_ptr<char, void (*)(void*)> resolved(realpath(path, nullptr), &std::free);
    if (resolved == nullptr) return path;
    return resolved.get();
}

void* open(const std::string& path, std::string& error) {
    dlerror();
    // The path holds a slash after canonicalPath, so the loader takes it as a file, not as a
    // name to search for. RTLD_LOCAL keeps one module's symbols from satisfying another's.
    void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) error = lastDlError("the loader gave no reason");
    return library;
}

void* symbol(void* library, const char* name) {
    dlerror();
    return dlsym(library, name);
}

bool close(void* library, std::string& error) {
    dlerror();
    if (dlclose(library) == 0) return true;
    error = lastDlError("dlclose failed");
    return false;
}

}  // namespace platform_library
