// The split of plain web addresses (url_text.h) against the platform's parser (url_parser.h):
// for every address it takes, the check must make of its parts what it makes of the parser's
// (the scheme and the host, the address a request asks for, the one a page links to), and it
// must take the plain forms drawings hold and leave every other form to the parser.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "testing/failure_context.h"
#include "url_parser.h"
#include "url_text.h"

namespace {

// What the check makes of the parts of an address.
struct Reading {
    std::string scheme, host, userInfo, request, link;
    bool ipLiteral = false;
    bool operator==(const Reading& other) const {
        return scheme == other.scheme && host == other.host && userInfo == other.userInfo && request == other.request &&
               link == other.link && ipLiteral == other.ipLiteral;
    }
};

Reading readingOf(const UrlParts& parts) {
    UrlParts lower = parts;
    lower.scheme = lowerAscii(parts.scheme);
    return Reading{lower.scheme, lowerAscii(parts.host), parts.userInfo, requestAddress(lower), linkAddress(lower),
                   parts.hostIsIpLiteral};
}

void PrintTo(const Reading& r, std::ostream* os) {
    *os << "{" << r.scheme << " | " << r.host << " | " << r.userInfo << " | " << r.request << " | " << r.link << " | "
        << r.ipLiteral << "}";
}

// Takes `text` and reads it as the parser does.
void expectSplitAsTheParser(const std::string& text) {
    UrlParts split;
    ASSERT_TRUE(splitPlainWebUrl(text, split)) << text;
    UrlParts parsed;
    ASSERT_EQ(parseWebUrl(text, parsed), UrlParse::kOk) << text;
    EXPECT_EQ(readingOf(split), readingOf(parsed)) << text;
}

TEST(PlainWebUrl, TakesThePlainFormsAndReadsThemAsTheParser) {
    const char* const kPlain[] = {
        "https://example.com/projects/tower/sheet-0000123-1.pdf",
        "HTTP://Example.COM/A/B",
        "ftp://files.example.org/pub/x.dwg",
        "https://example.com",
        "https://example.com/",
        "https://example.com?q=1",
        "https://example.com#top",
        "https://example.com/a?b=c&d=e#f",
        "https://example.com/a?b?c#d?e",
        "https://example.com/a%20b%C3%A9?q=%2F",
        "https://example.com/~u/!$&'()*+,;=:@/x",
        "http://a/./b/../c//d",
        "http://a.b./",
        "http://a..b-_/x",
        "https://example.com/?",
        "https://example.com/x#",
    };
    for (const char* text : kPlain) {
        const FailureContext context(text);
        expectSplitAsTheParser(text);
    }
}

TEST(PlainWebUrl, LeavesEveryOtherFormToTheParser) {
    const char* const kOthers[] = {
        "https://user@example.com/",   // a user
        "https://example.com:8080/",   // a port
        "https://example.com:/",       // an empty port
        "http://1.2.3.4/",             // an address of numbers
        "http://0x7f.1/",              // one the parser reads as 127.0.0.1
        "http://[::1]/",               // an IP literal
        "https:///x",                  // no host
        "https://exa mple.com/",       // a space in the host
        "https://example.com/a b",     // and in the path
        "https://ex\xc3\xa4mple.com/", // a host outside ASCII
        "https://example.com/\xc3\xa9",
        "https://example.com/a%2",     // a % that starts no escape
        "https://example.com/a%zz",
        "https://example.com/[x]",     // brackets
        "https://example.com/a\\b",    // a backslash
        "https://example.com/a\"b",
        "https://example.com/a#b#c",   // a second #
        "https:/example.com/",
        "https:example.com",
        "mailto:a@example.com",
        "gopher://example.com/",
        "",
    };
    for (const char* text : kOthers) {
        UrlParts parts;
        parts.host = "kept";
        EXPECT_FALSE(splitPlainWebUrl(text, parts)) << text;
        EXPECT_EQ(parts.host, "kept") << text;
    }
    UrlParts parts;
    EXPECT_FALSE(splitPlainWebUrl("https://example.com/" + std::string(std::size_t(64) << 10, 'a'), parts));
}

// Addresses made of the pieces where parsers differ, most of them of a plain address's pieces
// and some of the others: every one the split takes, the parser reads the same way.
TEST(PlainWebUrl, ReadsRandomAddressesAsTheParser) {
    const std::vector<std::string> kSchemes = {"http", "https", "ftp", "HTTPS", "hTtP"};
    const std::vector<std::string> kOtherSchemes = {"ftps", "http:", "htt"};
    const std::vector<std::string> kHostStarts = {"a", "Example", "xn--r8jz45g", "Z"};
    const std::vector<std::string> kHostPieces = {"a", "Example", "com", ".", "-", "_", "9", "0x", "xn--r8jz45g"};
    const std::vector<std::string> kOtherHostPieces = {":", ":80", "@", "%41", "[", "]", " ", "\xc3\xa4", "\\"};
    const std::vector<std::string> kRestPieces = {"/", "a", "B", "9", "-", ".", "..", "_", "~", "!", "$", "&", "'",
                                                  "(", ")", "*", "+", ",", ";", "=", ":", "@", "?", "#", "%20", "%c3%A9"};
    const std::vector<std::string> kOtherRestPieces = {"%", "%g1", "[", "]", " ", "\"", "<", "\\", "^", "`", "{",
                                                       "|", "\xc3\xa9", "\x7f"};
    std::mt19937 random(24);
    // A plain piece nine times in ten.
    auto piece = [&](const std::vector<std::string>& plain, const std::vector<std::string>& other) {
        const std::vector<std::string>& from = random() % 10 == 0 ? other : plain;
        return from[random() % from.size()];
    };
    int taken = 0;
    for (int round = 0; round < 40000; ++round) {
        std::string text = piece(kSchemes, kOtherSchemes) + "://" + piece(kHostStarts, kHostPieces);
        for (unsigned i = 0, n = random() % 4; i < n; ++i) text += piece(kHostPieces, kOtherHostPieces);
        for (unsigned i = 0, n = random() % 10; i < n; ++i) text += piece(kRestPieces, kOtherRestPieces);
        UrlParts split;
        if (!splitPlainWebUrl(text, split)) continue;
        ++taken;
        const FailureContext context("round " + std::to_string(round) + ": " + text);
        expectSplitAsTheParser(text);
        if (::testing::Test::HasFailure()) return;
    }
    // The rounds must reach the split often enough to stand for it.
    EXPECT_GT(taken, 4000);
}

// The first control character of a text, for every byte at every place of a text long enough to
// be looked at eight bytes at a time and then one by one, after another control character or
// none.
TEST(FirstControlCharacter, FindsEveryControlCharacterWhereverItIs) {
    for (const char before : {'a', '\t'}) {
        for (int byte = 0; byte < 256; ++byte) {
            for (std::size_t place = 0; place < 19; ++place) {
                std::string text(19, 'a');
                text[place] = static_cast<char>(byte);
                if (before != 'a' && place < 18) text[18] = before;
                const FailureContext context("byte " + std::to_string(byte) + " at " + std::to_string(place));
                const bool control = byte < 0x20 || byte == 0x7F;
                const std::size_t want = control ? place : before != 'a' && place < 18 ? 18 : std::string::npos;
                EXPECT_EQ(firstControlCharacter(text), want);
            }
        }
    }
}

}  // namespace
