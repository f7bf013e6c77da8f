// Counts in orma's readable output, with the word for them.
// Threads: any; nothing is shared.
#pragma once

#include <cstddef>
#include <string>

/// "1 hyperlink", "3 hyperlinks": the count with the word for it, `one` for 1, `many` else.
std::string plural(std::size_t n, const char* one, const char* many);
