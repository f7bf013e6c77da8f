// The one way a raw JSON text is read back (text/json_text.h): each row is the raw bytes after
// the opening quote, cut where `end` says, and what they stand for, or a refusal.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <ostream>
#include <string>

#include "text/json_text.h"

namespace {

struct UnescapeCase {
    const char* name;
    std::string raw;        // after the opening quote; the closing one included where it is
    bool resolved;
    std::string expected;   // what is appended (for a refusal, what was appended before it)
};

std::ostream& operator<<(std::ostream& out, const UnescapeCase& c) { return out << c.name; }

const UnescapeCase kCases[] = {
    {"control_plain", "door.pdf\"", true, "door.pdf"},
    {"empty", "\"", true, ""},
    {"short_escapes", "\\\"\\\\\\/\\b\\f\\n\\r\\t\"", true, "\"\\/\b\f\n\r\t"},
    {"unicode_escape", "a\\u00e9b\"", true, "a\xc3\xa9" "b"},
    {"surrogate_pair", "\\ud83d\\ude00\"", true, "\xf0\x9f\x98\x80"},
    {"utf8_kept", "\xc3\xa9\"", true, "\xc3\xa9"},
    {"stops_at_the_quote", "a\"b\"", true, "a"},
    {"lone_high_surrogate", "x\\ud83d\"", false, "x"},
    {"lone_low_surrogate", "\\ude00\"", false, ""},
    {"unknown_escape", "\\x41\"", false, ""},
    {"bad_hex_digit", "\\u00g0\"", false, ""},
    {"control_character", "a\nb\"", false, "a"},
    {"no_closing_quote", "abc", false, "abc"},
    {"ends_inside_an_escape", "\\", false, ""},
    {"ends_inside_a_code", "\\u00", false, ""},
    {"ends_inside_a_pair", "\\ud83d\\u", false, ""},
};

class UnescapeTest : public ::testing::TestWithParam<UnescapeCase> {};

TEST_P(UnescapeTest, ResolvesWithinItsEnd) {
    const UnescapeCase& c = GetParam();
    // The bytes in a buffer of their own size, so that reading past `end` is caught by the
    // sanitizers.
    const std::unique_ptr<char[]> bytes(new char[c.raw.size() + 1]);
    std::memcpy(bytes.get(), c.raw.data(), c.raw.size());
    std::string out = "kept:";
    EXPECT_EQ(appendUnescapedJsonText(out, bytes.get(), bytes.get() + c.raw.size()), c.resolved);
    EXPECT_EQ(out, "kept:" + c.expected);
}

INSTANTIATE_TEST_SUITE_P(Rows, UnescapeTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<UnescapeCase>& info) { return std::string(info.param.name); });

}  // namespace
