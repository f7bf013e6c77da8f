#include "json_stream.h"

#include <nlohmann/json.hpp>

namespace {

// What a byte asks of the writer: nothing (it is written as it is), an escape, or a look at the
// UTF-8 sequence it starts or continues.
enum ByteUse : unsigned char { kAsItIs, kEscape, kMultibyte };

struct ByteUses {
    unsigned char use[256];
    ByteUses() {
        for (int b = 0; b < 256; ++b) use[b] = b < 0x20 || b == '"' || b == '\\' ? kEscape : b < 0x80 ? kAsItIs : kMultibyte;
    }
};
const ByteUses kUses;

// The length of the well-formed UTF-8 sequence at `at` (before `end`), or 0: no overlong form,
// no surrogate, nothing beyond U+10FFFF, as the serializer's decoder accepts.
std::size_t sequenceAt(const unsigned char* at, const unsigned char* end) {
    const unsigned char b = at[0];
    std::size_t length;
    unsigned char low = 0x80, high = 0xBF;  // the second byte's range
    if (b >= 0xC2 && b <= 0xDF) {
        length = 2;
    } else if (b >= 0xE0 && b <= 0xEF) {
        length = 3;
        if (b == 0xE0) low = 0xA0;
        if (b == 0xED) high = 0x9F;
    } else if (b >= 0xF0 && b <= 0xF4) {
        length = 4;
        if (b == 0xF0) low = 0x90;
        if (b == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    if (static_cast<std::size_t>(end - at) < length) return 0;
    if (at[1] < low || at[1] > high) return 0;
    for (std::size_t i = 2; i < length; ++i)
        if (at[i] < 0x80 || at[i] > 0xBF) return 0;
    return length;
}

void appendEscape(std::string& out, unsigned char b) {
    static const char kHex[] = "0123456789abcdef";
    switch (b) {
    case '"': out += "\\\""; return;
    case '\\': out += "\\\\"; return;
    case '\b': out += "\\b"; return;
    case '\f': out += "\\f"; return;
    case '\n': out += "\\n"; return;
    case '\r': out += "\\r"; return;
    case '\t': out += "\\t"; return;
    default: break;
    }
    const char code[6] = {'\\', 'u', '0', '0', kHex[b >> 4], kHex[b & 0xF]};
    out.append(code, sizeof code);
}

}  // namespace

void appendJsonText(std::string& out, const char* text, std::size_t size) {
    const std::size_t start = out.size();
    out += '"';
    const auto* at = reinterpret_cast<const unsigned char*>(text);
    const auto* end = at + size;
    while (at < end) {
        const unsigned char* run = at;
        while (at < end && kUses.use[*at] == kAsItIs) ++at;
        out.append(reinterpret_cast<const char*>(run), static_cast<std::size_t>(at - run));
        if (at == end) break;
        if (kUses.use[*at] == kEscape) {
            appendEscape(out, *at++);
            continue;
        }
        const std::size_t length = sequenceAt(at, end);
        if (length == 0) {
            // Not UTF-8: the serializer's own replacement, whose rules for where a bad
            // sequence ends are its own.
            out.resize(start);
            out += nlohmann::json(std::string(text, size)).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
            return;
        }
        out.append(reinterpret_cast<const char*>(at), length);
        at += length;
    }
    out += '"';
}

JsonStream& JsonStream::integer(std::int64_t value) {
    char digits[24];
    char* at = digits + sizeof digits;
    // The magnitude as unsigned, so that the least 64-bit value has one too.
    std::uint64_t magnitude = value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
    do {
        *--at = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (value < 0) *--at = '-';
    mBuffer.append(at, static_cast<std::size_t>(digits + sizeof digits - at));
    return spill();
}

void JsonStream::flush() {
    if (!mBuffer.empty()) std::fwrite(mBuffer.data(), 1, mBuffer.size(), mOut);
    mBuffer.clear();
}
