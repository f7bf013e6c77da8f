// The format scan behind SkString's formatted assignment: the number of bytes printf-style
// output of a format is foreseen to take, read from the format and the arguments it names,
// before anything is written. One block of that size is reserved and the output written once;
// output the scan did not foresee is written again into a block of its length (support/string.h).
//
// Characters of the format are stepped in the process code page (support/multibyte.h), and the
// scan never reads past the format's terminating zero. Threads: any; nothing is kept.
#pragma once

#include <cstdarg>
#include <cstdint>

/// The bytes the scan reserves for `format` with `arguments`; the list is not consumed.
/// `format` is not null.
std::int64_t formatEstimate(const char* format, va_list arguments);
