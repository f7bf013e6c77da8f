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
        value = (value << 4) | digit;
    }
    if (value == 0) return false;
    handle = value;
    return true;
}

std::string handleText(std::uint64_t handle) {
    static const char kDigits[] = "0123456789ABCDEF";
    char buffer[17];
    int at = 16;
    buffer[at] = '\0';
    do {
        buffer[--at] = kDigits[handle & 0xF];
        handle >>= 4;
    } while (handle != 0);
    return std::string(buffer + at);
}
