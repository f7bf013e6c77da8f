/*
 * Checks, escapes, decodes and assembles URL texts, and splits the simplest web addresses without
 * a platform parser. The escaping functions share one loop, appendEscaped, and differ in the byte
 * test they pass and in whether a "%" that starts an escape is kept. The plain-address functions
 * share one scan, plainLayout, which records offsets; splitPlainWebUrl cuts the text at them into
 * a UrlParts. requestAddress turns such parts, or a parser's, back into an address, and
 * linkAddress adds the fragment to that. The only shared data are constant tables.
 */
#include "url_text.h"

#include <cstdint>
#include <cstring>

namespace {

bool isHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
// Expects a character isHexDigit accepts. Digits sort below letters in ASCII, so one comparison
// tells them apart, and OR with 0x20 folds "A" to "a": "F" gives 15.
int hexValue(char c) { return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10; }
bool isAsciiAlphanumeric(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

// Whether the "%" at `at` starts an escape.
bool startsEscape(const std::string& text, std::size_t at) {
    // Both digits must lie inside the text, so "%4" at the very end starts no escape.
    return at + 2 < text.size() && isHexDigit(text[at + 1]) && isHexDigit(text[at + 2]);
}

const char kHex[] = "0123456789ABCDEF";

void appendEscape(std::string& out, unsigned char byte) {
    out += '%';
    out += kHex[byte >> 4];
    out += kHex[byte & 0xF];
}

// `text` with the bytes for which `escape` is true written as escapes, appended to `out`; a "%"
// that starts an escape stays as it is unless `percentToo`.
template <class Escape>
void appendEscaped(std::string& out, const std::string& text, Escape escape, bool percentToo) {
    out.reserve(out.size() + text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const unsigned char byte = static_cast<unsigned char>(text[i]);
        // A "%" that starts no escape is escaped whatever `escape` says of it. Without
        // `percentToo`, "a%20b%" keeps its "%20" and ends in "%25".
        if (byte == '%' && !percentToo && startsEscape(text, i)) out += '%';
        else if (byte == '%' || escape(byte)) appendEscape(out, byte);
        else out += static_cast<char>(byte);
    }
}

template <class Escape>
std::string escaped(const std::string& text, Escape escape, bool percentToo) {
    std::string out;
    appendEscaped(out, text, escape, percentToo);
    return out;
}

bool escapedInFilePath(unsigned char c) {
    // strchr also finds the terminating zero of its list, so a zero byte has to be ruled out first
    // or it would count as allowed.
    return !(isAsciiAlphanumeric(static_cast<char>(c)) || (c != 0 && std::strchr("-._~/!$&'()*+,;=:@", c) != nullptr));
}

bool requestMayNotCarry(unsigned char byte) { return byte <= 0x20 || byte >= 0x7F; }

}  // namespace

// Gives text that meets parseWebUrl's condition on percent signs: "100%" becomes "100%25". A
// second pass changes nothing, since each "%25" written is itself an escape.
std::string escapeLonePercents(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && !startsEscape(text, i)) out += "%25";
        else out += text[i];
    }
    return out;
}

// Each kind of fault is named once, in a fixed order rather than in the order met: "50% a b" gives
// "spaces, a % that starts no escape".
std::string strictnessFaults(const std::string& name) {
    bool space = false, outsideAscii = false, lonePercent = false, other = false;
    for (std::size_t i = 0; i < name.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(name[i]);
        if (c == ' ') space = true;
        else if (c >= 0x80) outsideAscii = true;
        else if (c == '%') lonePercent = lonePercent || !startsEscape(name, i);
        // What RFC 3986 allows outside escapes: its unreserved and reserved characters.
        else if (!isAsciiAlphanumeric(static_cast<char>(c)) && std::strchr("-._~:/?#[]@!$&'()*+,;=", c) == nullptr)
            other = true;
    }
    std::string faults;
    auto add = [&](bool fault, const char* what) {
        if (!fault) return;
        if (!faults.empty()) faults += ", ";
        faults += what;
    };
    add(space, "spaces");
    add(outsideAscii, "characters outside ASCII");
    add(other, "characters a URI does not hold");
    add(lonePercent, "a % that starts no escape");
    return faults;
}

std::size_t firstControlCharacter(const std::string& text) {
    // Eight bytes at a time past those that hold none: each test sets the top bit of a byte it
    // finds (a borrow may mark the bytes above a found one too, never a lone byte), and the
    // eight bytes of a word that holds one are looked at one by one.
    constexpr std::uint64_t kOnes = 0x0101010101010101ull, kTops = 0x8080808080808080ull;
    std::size_t i = 0;
    // `i` never passes the size, so the unsigned subtraction cannot wrap.
    for (; text.size() - i >= 8; i += 8) {
        std::uint64_t word;
        // Copied rather than read through a cast pointer, because the text need not be aligned for
        // a 64-bit read.
        std::memcpy(&word, text.data() + i, sizeof word);
        // The XOR turns a byte of 0x7F into zero, so the second test below is a search for a zero
        // byte. In the first test 0x1F - 0x20 borrows to 0xFF and keeps its top bit under ~0x1F,
        // while 0xC3 loses its top bit under ~0xC3, so bytes of UTF-8 text are not taken for
        // controls.
        const std::uint64_t deletes = word ^ (kOnes * 0x7F);
        if ((((word - kOnes * 0x20) & ~word) | ((deletes - kOnes) & ~deletes)) & kTops) break;
    }
    // Picks up at the word that stopped the loop above, or at the last bytes, fewer than eight.
    for (; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c < 0x20 || c == 0x7F) return i;
    }
    return std::string::npos;
}

std::string escapedPath(const std::string& path) {
    // requestMayNotCarry comes first and takes the zero byte, which strchr would otherwise find at
    // the end of its list.
    return escaped(path, [](unsigned char c) { return requestMayNotCarry(c) || std::strchr("\"<>`{}", c) != nullptr; },
                   false);
}

std::string escapedQuery(const std::string& query) {
    return escaped(query, [](unsigned char c) { return requestMayNotCarry(c) || std::strchr("\"<>", c) != nullptr; },
                   false);
}

std::string escapedFilePath(const std::string& path) {
    std::string out;
    appendEscapedFilePath(out, path);
    return out;
}

void appendEscapedFilePath(std::string& out, const std::string& path) {
    // A file name's "%" is a literal character, so "a%20b" becomes "a%2520b" and decodes back to
    // the same name.
    appendEscaped(out, path, escapedInFilePath, true);
}

// One pass only: "%2541" gives "%41", not "A". The zero-byte test runs on the result, so it
// refuses a raw zero as well as "%00", and `decoded` is then left untouched.
bool percentDecoded(const std::string& text, std::string& decoded) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && startsEscape(text, i)) {
            // For "%4F" this is 4 * 16 + 15 = 79, the letter "O".
            out += static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2]));
            i += 2;
        } else {
            out += text[i];
        }
    }
    if (out.find('\0') != std::string::npos) return false;
    decoded = std::move(out);
    return true;
}

std::string lowerAscii(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

namespace {

// Compares exactly, so the scheme must already be in lower case. An unknown scheme gives an empty
// text, which equals no written port, so its port is kept.
const char* defaultPort(const std::string& scheme) {
    if (scheme == "http") return "80";
    if (scheme == "https") return "443";
    if (scheme == "ftp") return "21";
    return "";
}

}  // namespace

std::string requestAddress(const UrlParts& parts) {
    std::string address = parts.scheme + "://";
    if (!parts.userInfo.empty()) address += parts.userInfo + "@";
    const std::string host = lowerAscii(parts.host);
    address += parts.hostIsIpLiteral ? "[" + host + "]" : host;
    // A port written with leading zeros is still the scheme's own.
    std::string port = parts.port;
    while (port.size() > 1 && port[0] == '0') port.erase(0, 1);
    // The Windows parser reports the scheme's own port even when none was written; dropping it
    // here gives the same address on each platform. The loop above keeps one digit, so "000" ends
    // as "0".
    if (!port.empty() && port != defaultPort(parts.scheme)) address += ":" + port;
    address += parts.path.empty() ? std::string("/") : escapedPath(parts.path);
    if (!parts.query.empty()) address += "?" + escapedQuery(parts.query);
    return address;
}

std::string linkAddress(const UrlParts& parts) {
    std::string address = requestAddress(parts);
    if (!parts.fragment.empty()) address += "#" + escapedQuery(parts.fragment);
    return address;
}

namespace {

// What a path, a query or a fragment of a plain web address holds unescaped: RFC 3986's
// unreserved characters, its sub-delimiters, ":", "@", "/" and "?".
// `ordinary`: those but "?", which the layout notes; `host`: what a host name holds.
struct PlainUrlBytes {
    bool plain[256];
    bool ordinary[256];
    bool host[256];
    // `ordinary` is derived from `plain`, so it is filled last. "%" and "#" are in neither table,
    // which makes plainLayout's fast loop stop at them.
    PlainUrlBytes() {
        for (int b = 0; b < 256; ++b) plain[b] = host[b] = isAsciiAlphanumeric(static_cast<char>(b));
        for (const char c : std::string("-._~!$&'()*+,;=:@/?")) plain[static_cast<unsigned char>(c)] = true;
        for (const char c : std::string("-_.")) host[static_cast<unsigned char>(c)] = true;
        for (int b = 0; b < 256; ++b) ordinary[b] = plain[b] && b != '?';
    }
};
const PlainUrlBytes kPlainUrl;

}  // namespace

namespace {

// Where the parts of a plain web address lie; npos for a "?" or "#" it does not have.
struct PlainLayout {
    std::size_t schemeEnd, hostStart, hostEnd, question, hash;
};

// One pass from left to right that gives up at the first byte outside the plain form. `layout` is
// written only on success.
bool plainLayout(const std::string& text, PlainLayout& layout) {
    constexpr std::size_t kLongest = std::size_t(64) << 10;
    if (text.size() > kLongest) return false;
    const std::size_t colon = text.find(':');
    // The limit of 5 is the length of "https"; it also keeps the copy below inside `scheme` with
    // its terminating zero.
    if (colon == std::string::npos || colon > 5 || text.compare(colon, 3, "://") != 0) return false;
    char scheme[6] = {};
    // OR with 0x20 lowers letters and turns no other byte into a letter, so only real spellings of
    // the three schemes match.
    for (std::size_t i = 0; i < colon; ++i) scheme[i] = static_cast<char>(text[i] | 0x20);
    if (std::strcmp(scheme, "http") != 0 && std::strcmp(scheme, "https") != 0 && std::strcmp(scheme, "ftp") != 0)
        return false;
    const std::size_t hostStart = colon + 3;
    const char* const bytes = text.data();
    const std::size_t size = text.size();
    std::size_t at = hostStart;
    if (at == size || !((bytes[at] >= 'a' && bytes[at] <= 'z') || (bytes[at] >= 'A' && bytes[at] <= 'Z'))) return false;
    while (at < size && kPlainUrl.host[static_cast<unsigned char>(bytes[at])]) ++at;
    // A ":" before a port, an "@" after a user or any other byte ends the host here, and the text
    // is left to the full parser.
    if (at < size && bytes[at] != '/' && bytes[at] != '?' && bytes[at] != '#') return false;
    const std::size_t hostEnd = at;
    std::size_t question = std::string::npos, hash = std::string::npos;
    // The loop's own increment steps over the byte that stopped the inner loop; after an escape,
    // `at += 2` has already passed over its digits.
    for (; at < size; ++at) {
        // Most bytes are neither an escape nor a mark: each of those costs one look.
        while (at < size && kPlainUrl.ordinary[static_cast<unsigned char>(bytes[at])]) ++at;
        if (at == size) break;
        const char c = bytes[at];
        if (c == '%') {
            if (!startsEscape(text, at)) return false;
            at += 2;
        } else if (c == '#') {
            if (hash != std::string::npos) return false;
            hash = at;
        } else if (!kPlainUrl.plain[static_cast<unsigned char>(c)]) {
            // Refuses spaces, controls, brackets and bytes outside ASCII, among others. Of the
            // bytes that stop the inner loop, only "?" gets past this test.
            return false;
        } else if (c == '?' && question == std::string::npos && hash == std::string::npos) {
            question = at;
        }
    }
    layout = PlainLayout{colon, hostStart, hostEnd, question, hash};
    return true;
}

}  // namespace

bool isPlainWebUrl(const std::string& text) {
    PlainLayout layout;
    return plainLayout(text, layout);
}

bool splitPlainWebUrl(const std::string& text, UrlParts& parts) {
    PlainLayout at;
    if (!plainLayout(text, at)) return false;
    // The path ends at the query, else at the fragment, else at the end of the text.
    const std::size_t pathEnd = at.question != std::string::npos ? at.question
                                : at.hash != std::string::npos   ? at.hash
                                                                 : text.size();
    // Built aside, so `parts` changes only once the whole split is done. User, port and the IP
    // literal flag keep their empty defaults, since the plain form has none of them.
    UrlParts split;
    split.scheme = lowerAscii(text.substr(0, at.schemeEnd));
    split.host = text.substr(at.hostStart, at.hostEnd - at.hostStart);
    split.path = pathEnd > at.hostEnd ? text.substr(at.hostEnd, pathEnd - at.hostEnd) : std::string("/");
    // The extra 1 leaves out the "?" itself: with marks at 12 and 14, the query is the 14 - 12 - 1
    // = 1 character at 13.
    if (at.question != std::string::npos)
        split.query = text.substr(at.question + 1, (at.hash != std::string::npos ? at.hash : text.size()) - at.question - 1);
    if (at.hash != std::string::npos) split.fragment = text.substr(at.hash + 1);
    parts = std::move(split);
    return true;
}
