// Opening a file for reading as the drawing library opens every file it reads: on POSIX, the
// links of the path followed as the kernel follows them in shared folders (in a sticky folder
// anyone may write, only a link of the reading user or of the folder's owner; see save_file.h),
// and the file reached opened without following another link. For programs that read other
// files beside drawings (a spreadsheet to import) and want the same rule.
// Threads: any; nothing is kept between calls.
#pragma once

#include <cstdio>
#include <string>

/// Opens the file at `path` for reading in binary mode; the caller closes it. Null when it
/// cannot be opened, with `problem` one line for a message ("cannot open: No such file or
/// directory", "not followed: a symbolic link in a sticky folder owned by another user") and
/// `error` the errno that stands for it (ENOMEM when memory ran out, EACCES for a link that is
/// not followed).
std::FILE* openFileForReading(const std::string& path, int& error, std::string& problem);
