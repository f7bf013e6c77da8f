// The platform's helpers for 8-bit texts in the process's multibyte code page. On Windows they
// are the C runtime's multibyte functions and lstrlenA; elsewhere a small layer of our own
// that knows a single-byte code page (the default) and the double-byte code page 932.
//
// Threads: the code page is process-wide. Switch it only while no other thread reads texts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

/// The single-byte code page: every byte is one character.
constexpr int kSingleByteCodePage = 0;
/// The double-byte code page 932: lead bytes 0x81-0x9F and 0xE0-0xFC start two-byte
/// characters.
constexpr int kDoubleByteCodePage = 932;

/// Bytes of the character that starts at `text`: 2 for a lead byte of a double-byte code page,
/// whatever byte follows it, else 1. `text` is not null and not at the terminating zero.
std::size_t multibyteCharacterLength(const char* text);
/// The start of the character after the one at `text` (same preconditions). After a lead byte
/// directly followed by the terminating zero, runtimes differ on how far this steps: a caller
/// that must stop at the zero checks for it itself.
const char* multibyteNextCharacter(const char* text);
/// Bytes before the first zero byte of `text`; 0 for null. -1 for a text longer than a 32-bit
/// signed count holds. Every assignment of a text to a string measures it, so where the C
/// runtime's own strlen does the measuring it is inline here.
#if defined(_WIN32)
std::int32_t textByteLength(const char* text);
#else
inline std::int32_t textByteLength(const char* text) {
    if (text == nullptr) return 0;
    const std::size_t length = std::strlen(text);
    return length > INT32_MAX ? -1 : static_cast<std::int32_t>(length);
}
#endif

/// The process's multibyte code page, as setMultibyteCodePage takes it.
int multibyteCodePage();
/// Makes `codePage` the process's multibyte code page. False, with nothing changed, when the
/// platform does not offer it; kSingleByteCodePage and kDoubleByteCodePage are the ones the
/// tests use. The module itself never switches.
bool setMultibyteCodePage(int codePage);
