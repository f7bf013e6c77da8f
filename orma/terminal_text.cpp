#include "terminal_text.h"

#include <cstdint>

#include "text/json_text.h"

namespace {

const char kHex[] = "0123456789abcdef";

struct Range {
    char32_t first;
    char32_t last;
};

template <std::size_t N>
bool inRanges(char32_t c, const Range (&ranges)[N]) {
    for (const Range& r : ranges)
        if (c >= r.first && c <= r.last) return true;
    return false;
}

// Wide and full-width characters (Unicode's East Asian Width W and F, in blocks).
const Range kWide[] = {
    {0x1100, 0x115F},   {0x231A, 0x231B},   {0x2329, 0x232A},   {0x23E9, 0x23EC},   {0x23F0, 0x23F0},
    {0x23F3, 0x23F3},   {0x25FD, 0x25FE},   {0x2614, 0x2615},   {0x2648, 0x2653},   {0x267F, 0x267F},
    {0x2693, 0x2693},   {0x26A1, 0x26A1},   {0x26AA, 0x26AB},   {0x26BD, 0x26BE},   {0x26C4, 0x26C5},
    {0x26CE, 0x26CE},   {0x26D4, 0x26D4},   {0x26EA, 0x26EA},   {0x26F2, 0x26F3},   {0x26F5, 0x26F5},
    {0x26FA, 0x26FA},   {0x26FD, 0x26FD},   {0x2705, 0x2705},   {0x270A, 0x270B},   {0x2728, 0x2728},
    {0x274C, 0x274C},   {0x274E, 0x274E},   {0x2753, 0x2755},   {0x2757, 0x2757},   {0x2795, 0x2797},
    {0x27B0, 0x27B0},   {0x27BF, 0x27BF},   {0x2B1B, 0x2B1C},   {0x2B50, 0x2B50},   {0x2B55, 0x2B55},
    {0x2E80, 0x303E},   {0x3041, 0x33FF},   {0x3400, 0x4DBF},   {0x4E00, 0x9FFF},   {0xA000, 0xA4CF},
    {0xA960, 0xA97F},   {0xAC00, 0xD7A3},   {0xF900, 0xFAFF},   {0xFE10, 0xFE19},   {0xFE30, 0xFE6F},
    {0xFF00, 0xFF60},   {0xFFE0, 0xFFE6},   {0x16FE0, 0x16FE4}, {0x17000, 0x18CFF}, {0x1B000, 0x1B2FF},
    {0x1F004, 0x1F004}, {0x1F0CF, 0x1F0CF}, {0x1F18E, 0x1F18E}, {0x1F191, 0x1F19A}, {0x1F200, 0x1F251},
    {0x1F300, 0x1F64F}, {0x1F680, 0x1F6FF}, {0x1F7E0, 0x1F7EB}, {0x1F90C, 0x1F9FF}, {0x1FA70, 0x1FAFF},
    {0x20000, 0x2FFFD}, {0x30000, 0x3FFFD},
};

// Characters that take no column of their own: combining marks and zero-width characters.
const Range kZeroWidth[] = {
    {0x0300, 0x036F}, {0x0483, 0x0489}, {0x0591, 0x05BD}, {0x0610, 0x061A}, {0x064B, 0x065F},
    {0x0670, 0x0670}, {0x06D6, 0x06DC}, {0x06DF, 0x06E4}, {0x0E31, 0x0E31}, {0x0E34, 0x0E3A},
    {0x0E47, 0x0E4E}, {0x1AB0, 0x1AFF}, {0x1DC0, 0x1DFF}, {0x200B, 0x200D}, {0x20D0, 0x20FF},
    {0x302A, 0x302D}, {0x3099, 0x309A}, {0xFE00, 0xFE0F}, {0xFE20, 0xFE2F}, {0xFEFF, 0xFEFF},
    {0xE0100, 0xE01EF},
};

// Characters a terminal acts on beyond the control bytes: the C1 controls, the line and
// paragraph separators, and the bidirectional formatting characters, which reorder what
// follows them on the line.
const Range kActedOn[] = {
    {0x0080, 0x009F}, {0x061C, 0x061C}, {0x200E, 0x200F}, {0x2028, 0x202E}, {0x2066, 0x2069},
};

// The code point of the UTF-8 sequence at `text[at]` and its length; length 0 when the bytes
// there are not a well-formed sequence.
std::size_t decode(const std::string& text, std::size_t at, char32_t& c) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    return decodeUtf8(bytes + at, bytes + text.size(), c);
}

// A printable ASCII character: one column, nothing a terminal acts on.
bool isPlainAscii(char c) { return c >= 0x20 && c < 0x7F; }

void appendByteEscape(std::string& out, unsigned char byte) {
    out += "\\x";
    out += kHex[byte >> 4];
    out += kHex[byte & 0x0F];
}

void appendCodePointEscape(std::string& out, char32_t c) {
    std::string digits;
    do {
        digits.insert(digits.begin(), kHex[c & 0x0F]);
        c >>= 4;
    } while (c != 0);
    while (digits.size() < 4) digits.insert(digits.begin(), '0');
    out += "\\u{" + digits + "}";
}

}  // namespace

std::string printable(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        // Most texts are plain ASCII, which stands for itself.
        const std::size_t run = at;
        while (at < text.size() && isPlainAscii(text[at])) ++at;
        out.append(text, run, at - run);
        if (at == text.size()) break;
        char32_t c = 0;
        const std::size_t length = decode(text, at, c);
        if (length == 0) {
            appendByteEscape(out, static_cast<unsigned char>(text[at]));
            ++at;
            continue;
        }
        if (c == '\n') out += "\\n";
        else if (c == '\r') out += "\\r";
        else if (c == '\t') out += "\\t";
        else if (c < 0x20 || c == 0x7F) appendByteEscape(out, static_cast<unsigned char>(c));
        else if (inRanges(c, kActedOn)) appendCodePointEscape(out, c);
        else out.append(text, at, length);
        at += length;
    }
    return out;
}

std::string quoted(const std::string& text) { return "\"" + printable(text) + "\""; }

std::size_t displayWidth(const std::string& text) {
    std::size_t width = 0;
    for (std::size_t at = 0; at < text.size();) {
        if (isPlainAscii(text[at])) {
            ++width;
            ++at;
            continue;
        }
        char32_t c = 0;
        std::size_t length = decode(text, at, c);
        if (length == 0) {
            // Not printable(): count the byte as a column rather than lose it.
            length = 1;
            c = '?';
        }
        if (inRanges(c, kWide)) width += 2;
        else if (!inRanges(c, kZeroWidth)) width += 1;
        at += length;
    }
    return width;
}

bool isUtf8(const std::string& text) {
    for (std::size_t at = 0; at < text.size();) {
        char32_t c = 0;
        const std::size_t length = decode(text, at, c);
        if (length == 0) return false;
        at += length;
    }
    return true;
}

std::string padded(const std::string& text, std::size_t width) {
    const std::size_t has = displayWidth(text);
    return has >= width ? text : text + std::string(width - has, ' ');
}

std::size_t decodeUtf8(const std::string& text, std::size_t at, char32_t& c) { return decode(text, at, c); }
