// The platform's shared-library loader, as the dynamic linker uses it. One small source per
// platform implements it (dlopen and its kin, or LoadLibrary and its kin).
// Threads: whatever the platform allows; the linker calls it from the host's main thread.
#pragma once

#include <string>

namespace platform_library {

/// True when `path` names a regular file, or a link to one. Not null.
bool isFile(const char* path);
/// True when `path` names a folder, or a link to one. Not null.
bool isDirectory(const char* path);
/// The name by which the host knows the library at `path`: the absolute path with links
/// resolved where that is possible (and on Windows in one letter case), else `path` itself.
std::string canonicalPath(const char* path);
/// Opens the library; null on failure, with the platform's reason (one line) in `error`.
void* open(const std::string& path, std::string& error);
/// The address of an exported symbol, or null.
void* symbol(void* library, const char* name);
/// Closes a library that open returned; false, with the reason in `error`, on failure.
bool close(void* library, std::string& error);

}  // namespace platform_library
