/*
 * Converts between UTF-8 and UTF-16 with two system calls each way, the first to measure and the
 * second to fill.
 */
#include "text/wide_text.h"

#include <windows.h>

std::wstring wideText(const std::string& text) {
    // MultiByteToWideChar treats a size of 0 as an error, so an empty text is answered here.
    if (text.empty()) return std::wstring();
    const int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), &wide[0], length);
    return wide;
}

std::string utf8Text(const wchar_t* text, int length) {
    if (text == nullptr || length == 0) return std::string();
    const int size = WideCharToMultiByte(CP_UTF8, 0, text, length, nullptr, 0, nullptr, nullptr);
    if (size <= 0) return std::string();
    std::string utf8(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, length, &utf8[0], size, nullptr, nullptr);
    // With -1 the measured size includes the terminating zero.
    if (length < 0 && !utf8.empty()) utf8.pop_back();  // the zero
    return utf8;
}
