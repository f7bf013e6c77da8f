#include "platform_library.h"

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <vector>

namespace platform_library {

namespace {

std::string lastWindowsError() {
    const DWORD code = GetLastError();
    char* message = nullptr;
    // The system allocates the message, hence LocalFree below. Inserts are ignored because no
    // arguments are passed for placeholders in the message.
    const DWORD length = FormatMessageA(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, 0, reinterpret_cast<char*>(&message), 0, nullptr);
    std::string text = length > 0 && message != nullptr ? std::string(message, length) : std::string();
    if (message != nullptr) LocalFree(message);
    for (char& c : text) {
        if (c == '\n' || c == '\r') c = ' ';
    }
    while (!text.empty() && text.back() == ' ') text.pop_back();
    char number[32];
    std::snprintf(number, sizeof number, "error %lu", static_cast<unsigned long>(code));
    // Gives "text (error 126)" for code 126, or just "error 126" when the system has no text for
    // it.
    return text.empty() ? std::string(number) : text + " (" + number + ")";
}

}  // namespace

bool isFile(const char* path) {
    const DWORD attributes = GetFileAttributesA(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

bool isDirectory(const char* path) {
    const DWORD attributes = GetFileAttributesA(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

std::string canonicalPath(const char* path) {
    // With no buffer the call returns the size needed, terminator included; the second call
    // returns the length without it. A length that does not fit means the answer changed in
    // between, and the path is returned as given.
    const DWORD needed = GetFullPathNameA(path, 0, nullptr, nullptr);
    if (needed == 0) return path;
    std::vector<char> buffer(needed + 1);
    const DWORD length = GetFullPathNameA(path, static_cast<DWORD>(buffer.size()), buffer.data(), nullptr);
    if (length == 0 || length >= buffer.size()) return path;
    std::string full(buffer.data(), length);
    // File names compare without regard to case here.
    CharLowerBuffA(&full[0], static_cast<DWORD>(full.size()));
    return full;
}

void* open(const std::string& path, std::string& error) {
    // No dialog box for a file that is not a library; the reason comes back as an error.
    const UINT previousMode = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
    // With this flag the search for the library's own dependencies starts in its folder, not the
    // program's, which requires an absolute path.
    HMODULE library = LoadLibraryExA(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (library == nullptr) error = lastWindowsError();
    SetErrorMode(previousMode);
    return reinterpret_cast<void*>(library);
}

void* symbol(void* library, const char* name) {
    const FARPROC proc = GetProcAddress(static_cast<HMODULE>(library), name);
    void* address = nullptr;
    static_assert(sizeof address == sizeof proc, "code and data addresses have one size");
    // The bytes are copied because C++ does not guarantee a cast between function and object
    // pointers.
    std::memcpy(&address, &proc, sizeof address);
    return address;
}

bool close(void* library, std::string& error) {
    if (FreeLibrary(static_cast<HMODULE>(library))) return true;
    error = lastWindowsError();
    return false;
}

}  // namespace platform_library
