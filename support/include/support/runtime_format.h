// The C runtime's own printf-style writer that SkString's formatted assignment ends in: on
// Windows the platform runtime's (not mingw's), elsewhere the C library's. It reads a format as
// that runtime does; the string gives it the format in the form that means what the format
// scan read (support/string.h). Here for outputs to compare against, written the same way.
// Threads: any; nothing is kept.
#pragma once

#include <cstdarg>
#include <cstddef>

/// Writes `format` with `arguments` into `buffer` of `size` bytes, zero-terminated when `size`
/// is not 0 (`buffer` may be null when it is). The C99 answer: the length of the whole output,
/// also when it is cut; negative when the writer fails. The list is not consumed.
int runtimeFormat(char* buffer, std::size_t size, const char* format, va_list arguments);
