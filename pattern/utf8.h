// Characters of UTF-8 texts as the expressions see them: a well-formed sequence is its code
// point; any other byte is one character of its own, numbered past the last code point, so that
// every text splits into characters and no character is part of another.
// Threads: no state.
#pragma once

#include <cstddef>
#include <cstdint>

namespace pattern {

/// The last code point of Unicode.
constexpr char32_t kLastCodePoint = 0x10FFFF;
/// The character of a byte that begins no well-formed sequence is kStrayByte + the byte.
constexpr char32_t kStrayByte = 0x110000;
/// The last character there is: the stray byte 0xFF.
constexpr char32_t kLastCharacter = kStrayByte + 0xFF;

struct Decoded {
    char32_t character;
    std::size_t length;  // bytes, 1 to 4
    bool wellFormed;     // false for a stray byte
};

/// The character that starts at `at`, which is before `end`.
inline Decoded decodeCharacter(const unsigned char* at, const unsigned char* end) {
    const unsigned char lead = *at;
    if (lead < 0x80) return {lead, 1, true};
    std::size_t length = 0;
    char32_t value = 0;
    char32_t least = 0;  // the smallest code point of that length: shorter forms are overlong
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        value = lead & 0x1F;
        least = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        value = lead & 0x0F;
        least = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        value = lead & 0x07;
        least = 0x10000;
    } else {
        return {kStrayByte + lead, 1, false};
    }
    if (static_cast<std::size_t>(end - at) < length) return {kStrayByte + lead, 1, false};
    for (std::size_t i = 1; i < length; ++i) {
        const unsigned char next = at[i];
        if ((next & 0xC0) != 0x80) return {kStrayByte + lead, 1, false};
        value = (value << 6) | (next & 0x3F);
    }
    if (value < least || value > kLastCodePoint || (value >= 0xD800 && value <= 0xDFFF))
        return {kStrayByte + lead, 1, false};
    return {value, length, true};
}

/// Whether the byte is an ASCII word character (\w): every word character is one byte.
inline bool isWordByte(unsigned char byte) {
    return (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') || (byte >= '0' && byte <= '9') ||
           byte == '_';
}

}  // namespace pattern
