// UTF-8 and the platform's wide texts, for the Windows sources that hand texts to the system
// (the link check's requests and look-ups, the processes orma starts). Windows only.
// Threads: any.
#pragma once

#include <string>

/// `text` (UTF-8) as UTF-16; bytes that are not UTF-8 become U+FFFD.
std::wstring wideText(const std::string& text);
/// `text` (UTF-16, `length` units, or up to its zero with the default) as UTF-8.
std::string utf8Text(const wchar_t* text, int length = -1);
