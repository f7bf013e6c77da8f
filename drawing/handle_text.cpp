/*
 * Converts 64-bit handles to and from hexadecimal text, four bits per digit, with handleText
 * wrapping handleDigits in a string.
 */
#include "drawing/handle_text.h"

bool parseHandle(std::string_view text, std::uint64_t& handle) {
    if (text.empty()) return false;
    std::uint64_t value = 0;
    for (const char c : text) {
        unsigned digit;
        if (c >= '0' && c <= '9') digit = static_cast<unsigned>(c - '0');
        else if (c >= 'A' && c <= 'F') digit = static_cast<unsigned>(c - 'A' + 10);
        else if (c >= 'a' && c <= 'f') digit = static_cast<unsigned>(c - 'a' + 10);
        else return false;
        // Leading zeros are allowed, so overflow is judged by the value, not by the length.
        if (value > (UINT64_MAX >> 4)) return false;
        // The check above leaves the top four bits clear, so the shift loses nothing: "1F" gives
        // 1, then 0x10 | 0xF = 31.
        value = (value << 4) | digit;
    }
    if (value == 0) return false;
    handle = value;
    return true;
}

std::size_t handleDigits(std::uint64_t handle, char* out) {
    static const char kDigits[] = "0123456789ABCDEF";
    char reversed[kHandleDigits];
    std::size_t length = 0;
    // Runs at least once, so 0 gives "0", which parseHandle refuses.
    do {
        reversed[length++] = kDigits[handle & 0xF];
        handle >>= 4;
    } while (handle != 0);
    // Digits were collected lowest first: 0x1F gave 'F', '1'.
    for (std::size_t i = 0; i < length; ++i) out[i] = reversed[length - 1 - i];
    return length;
}

std::string handleText(std::uint64_t handle) {
    char digits[kHandleDigits];
    // The call fills the buffer before the constructor's body reads it.
    return std::string(digits, handleDigits(handle, digits));
}
