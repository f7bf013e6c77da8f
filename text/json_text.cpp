#include "text/json_text.h"

#include <nlohmann/json.hpp>

namespace {

// What a byte asks of the writer: nothing (it is written as it is), an escape, or a look at the
// UTF-8 sequence it starts or continues. A table, since nearly every byte of a drawing's texts
// is plain and long runs of them are copied at once.
enum ByteUse : unsigned char { kAsItIs, kEscape, kMultibyte };

struct ByteUses {
    unsigned char use[256];
    ByteUses() {
        // 0x7F counts as plain, since JSON does not require it to be escaped. Bytes from 0x80 up
        // need the decoder, whether they start a sequence or stray into one.
        for (int b = 0; b < 256; ++b) use[b] = b < 0x20 || b == '"' || b == '\\' ? kEscape : b < 0x80 ? kAsItIs : kMultibyte;
    }
};
const ByteUses kUses;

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
    // The array has no terminating zero, so the append has to be given its size.
    const char code[6] = {'\\', 'u', '0', '0', kHex[b >> 4], kHex[b & 0xF]};
    out.append(code, sizeof code);
}

// Which bytes of a raw JSON text stand for themselves: all but the quote, the backslash and the
// control characters, which JSON text must escape.
struct PlainTextBytes {
    bool plain[256];
    PlainTextBytes() {
        for (int b = 0; b < 256; ++b) plain[b] = b >= 0x20 && b != '"' && b != '\\';
    }
};
const PlainTextBytes kPlainText;

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The four hex digits at `at`, before `end`, or false.
bool hexCode(const char* at, const char* end, char32_t& code) {
    // Checked before any digit is read, so that a code cut short by the end of the input is never
    // read past.
    if (end - at < 4) return false;
    code = 0;
    for (int i = 0; i < 4; ++i) {
        const int digit = hexDigit(at[i]);
        if (digit < 0) return false;
        // For "00e9" the value goes 0, 0, 14, then 14 * 16 + 9 = 233.
        code = code * 16 + static_cast<char32_t>(digit);
    }
    return true;
}

}  // namespace

// The lead byte takes the top bits and each following byte six more: 0x20AC gives E2 82 AC.
void appendUtf8(std::string& out, char32_t code) {
    if (code < 0x80) {
        out.push_back(static_cast<char>(code));
    } else if (code < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (code >> 6)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else if (code < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (code >> 12)));
        out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (code >> 18)));
        out.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    }
}

bool appendUnescapedJsonText(std::string& out, const char* at, const char* end) {
    for (;;) {
        const char* run = at;
        while (at < end && kPlainText.plain[static_cast<unsigned char>(*at)]) ++at;
        out.append(run, static_cast<std::size_t>(at - run));
        if (at == end) return false;
        if (*at == '"') return true;
        // Only a backslash or a bare control character can get here. A backslash as the last byte
        // has no escape letter after it and fails too.
        if (*at != '\\' || end - at < 2) return false;
        ++at;
        switch (*at++) {
        case '"': out.push_back('"'); break;
        case '\\': out.push_back('\\'); break;
        case '/': out.push_back('/'); break;
        case 'b': out.push_back('\b'); break;
        case 'f': out.push_back('\f'); break;
        case 'n': out.push_back('\n'); break;
        case 'r': out.push_back('\r'); break;
        case 't': out.push_back('\t'); break;
        case 'u': {
            char32_t code = 0;
            if (!hexCode(at, end, code)) return false;
            at += 4;
            if (code >= 0xDC00 && code <= 0xDFFF) return false;
            if (code >= 0xD800 && code <= 0xDBFF) {
                char32_t low = 0;
                // The order matters: the two bytes are known to exist before they are compared,
                // and hexCode checks the room for its digits itself.
                if (end - at < 2 || at[0] != '\\' || at[1] != 'u' || !hexCode(at + 2, end, low) || low < 0xDC00 ||
                    low > 0xDFFF)
                    return false;
                at += 6;
                // Each half carries ten bits, counted from 0x10000: D83D and DE00 give 0x10000 +
                // 0xF400 + 0x200 = 0x1F600.
                code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
            }
            appendUtf8(out, code);
            break;
        }
        default: return false;
        }
    }
}

std::size_t decodeUtf8(const unsigned char* at, const unsigned char* end, char32_t& c) {
    const unsigned char lead = at[0];
    std::size_t length;
    char32_t least;
    if (lead < 0x80) {
        c = lead;
        return 1;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, c = lead & 0x1F, least = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, c = lead & 0x0F, least = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, c = lead & 0x07, least = 0x10000;
    } else {
        // Continuation bytes cannot start a sequence, C0 and C1 could only start overlong forms,
        // and F5 and above would exceed U+10FFFF.
        return 0;
    }
    if (static_cast<std::size_t>(end - at) < length) return 0;
    for (std::size_t i = 1; i < length; ++i) {
        if ((at[i] & 0xC0) != 0x80) return 0;
        c = (c << 6) | (at[i] & 0x3F);
    }
    // Catches what the lead byte alone does not show: E0 80 80 decodes to 0, below the 0x800 that
    // needs three bytes, and ED A0 80 to the surrogate D800.
    if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return 0;
    return length;
}

bool appendJsonText(std::string& out, const char* text, std::size_t size, NotUtf8 notUtf8) {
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
        char32_t c = 0;
        const std::size_t length = decodeUtf8(at, end, c);
        if (length == 0) {
            // Drops the opening quote and all that was appended since. A refusal thus leaves the
            // output unchanged, and a replacement starts over with the whole text, its quotes
            // coming from dump.
            out.resize(start);
            if (notUtf8 == NotUtf8::kRefuse) return false;
            // The serializer's own replacement, whose rules for where a bad sequence ends are
            // its own.
            out += nlohmann::json(std::string(text, size)).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
            return true;
        }
        out.append(reinterpret_cast<const char*>(at), length);
        at += length;
    }
    out += '"';
    return true;
}
