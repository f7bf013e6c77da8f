// The names a save gives the files it makes beside a drawing: one lock file per drawing, which
// stays, and temporary files, each renamed over the drawing or removed. Each name starts with a
// dot, a stem of the drawing's name (at most 32 bytes of it, cut between characters) and a
// hash of the whole name, so that it stays short beside the longest name a file system allows
// and names no other drawing's files:
//   .drawing.json~8b0dcee72ffe1e4f.lock
//   .drawing.json~8b0dcee72ffe1e4f.0a1b2c3d4e5f.saving
// On Windows the hash is taken of the name in lower case, as the file system compares names.
// Threads: any.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

/// The longest name the functions below give, whatever `drawingName` is.
constexpr std::size_t kMaxSaveFileNameLength = 70;

/// The lock file of the drawing `drawingName` (a name in a folder, without the folder).
std::string lockFileName(const std::string& drawingName);
/// A temporary file of that drawing; `unique` makes it differ from the others (48 bits used).
std::string temporaryFileName(const std::string& drawingName, std::uint64_t unique);
/// True when `candidate` is a name temporaryFileName() gives for `drawingName`.
bool isTemporaryFileName(const std::string& candidate, const std::string& drawingName);
/// A number for temporaryFileName() that another process or call is unlikely to pick. Files
/// are still created exclusively: a name that is taken is only a reason to pick again.
std::uint64_t newTemporaryNumber();
