/*
 * Works out file locations from the running program's own path, so they do not depend on the
 * working directory, and makes names that differ between processes.
 */
#include "testing/paths.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <unistd.h>
#endif

#include <vector>

std::string programDirectory() {
    std::vector<char> buffer(4096);
#if defined(_WIN32)
    const DWORD length = GetModuleFileNameA(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    std::string path(buffer.data(), length);
    const std::string::size_type slash = path.find_last_of("\\/");
#else
    // readlink adds no terminator, so the length bounds the text; a failure returns -1 and leaves
    // the path empty.
    const ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
    std::string path(buffer.data(), length > 0 ? static_cast<std::size_t>(length) : 0);
    const std::string::size_type slash = path.find_last_of('/');
#endif
    // Keeps the final separator so a file name can follow directly: /a/b/test gives /a/b/.
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string besideProgram(const std::string& libraryStem) {
#if defined(_WIN32)
    return programDirectory() + libraryStem + ".dll";
#else
    return programDirectory() + libraryStem + ".so";
#endif
}

std::string builtModulePath() { return besideProgram("oxhyperlinks"); }

std::string perProcessName(const std::string& stem) {
#if defined(_WIN32)
    const unsigned long id = GetCurrentProcessId();
#else
    const unsigned long id = static_cast<unsigned long>(getpid());
#endif
    // In process 42 the stem "x" gives "x_42".
    return stem + "_" + std::to_string(id);
}
