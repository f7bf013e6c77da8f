// Drawing texts made safe for a terminal and measured in its columns.
#include <gtest/gtest.h>

#include <ostream>

#include "terminal_text.h"

namespace {

// One row of the table. The width belongs to the escaped text, not the raw one: "two\nlines" has
// its line feed shown as a backslash and an n, so it takes 3 + 2 + 5 = 10 columns.
struct TextCase {
    const char* name;
    std::string text;
    std::string shown;   // what printable() makes of it
    std::size_t width;   // the columns of `shown`
};

std::ostream& operator<<(std::ostream& out, const TextCase& c) { return out << c.name; }

// Some literals are split, as in "\x9f" "e", because a hex escape takes in every hex digit that
// follows it. Bytes that are not valid UTF-8 are escaped one by one, four columns each, so the
// three bytes of an encoded surrogate take 12.
const TextCase kTexts[] = {
    {"plain", "https://example.com/a.pdf", "https://example.com/a.pdf", 25},
    {"empty", "", "", 0},
    {"line_break", "two\nlines", "two\\nlines", 10},
    {"carriage_return_and_tab", "a\rb\tc", "a\\rb\\tc", 7},
    {"escape_sequence", "\x1b[31mred\x1b[0m", "\\x1b[31mred\\x1b[0m", 18},
    {"bell_and_delete", "\x07x\x7f", "\\x07x\\x7f", 9},
    {"backslashes_kept", "\\\\server\\plans\\a.pdf", "\\\\server\\plans\\a.pdf", 20},
    {"latin", "Gr\xc3\xb6\xc3\x9f" "e", "Gr\xc3\xb6\xc3\x9f" "e", 5},
    {"cjk_two_columns", "\xe5\x9b\xb3\xe9\x9d\xa2", "\xe5\x9b\xb3\xe9\x9d\xa2", 4},
    {"full_width_latin", "\xef\xbc\xa1", "\xef\xbc\xa1", 2},
    {"emoji", "\xf0\x9f\x93\x90", "\xf0\x9f\x93\x90", 2},
    {"combining_mark", "e\xcc\x81", "e\xcc\x81", 1},
    {"zero_width_space", "a\xe2\x80\x8b" "b", "a\xe2\x80\x8b" "b", 2},
    {"c1_control", "a\xc2\x9b" "b", "a\\u{009b}b", 10},
    {"bidirectional_override", "\xe2\x80\xae" "fdp.exe", "\\u{202e}fdp.exe", 15},
    {"line_separator", "a\xe2\x80\xa8" "b", "a\\u{2028}b", 10},
    {"not_utf8", "a\xff" "b", "a\\xffb", 6},
    {"cut_short_sequence", "a\xe5\x9b", "a\\xe5\\x9b", 9},
    {"overlong_sequence", "\xc0\xaf", "\\xc0\\xaf", 8},
    {"surrogate_in_utf8", "\xed\xa0\x80", "\\xed\\xa0\\x80", 12},
};

class TerminalText : public ::testing::TestWithParam<TextCase> {};

TEST_P(TerminalText, IsEscapedAndMeasured) {
    const TextCase& c = GetParam();
    const std::string shown = printable(c.text);
    EXPECT_EQ(shown, c.shown);
    EXPECT_EQ(displayWidth(shown), c.width);
    // The cast matters where char is signed: bytes from 0x80 up would be negative and fail the
    // comparison, though they are ordinary parts of UTF-8 characters.
    for (const char byte : shown) {
        const auto b = static_cast<unsigned char>(byte);
        EXPECT_TRUE(b >= 0x20 && b != 0x7F) << "a control byte is left in " << shown;
    }
    // Padding has to count columns, not bytes: the "latin" row is 7 bytes but 5 columns wide, and
    // still needs three more to reach 8.
    EXPECT_EQ(displayWidth(padded(shown, c.width + 3)), c.width + 3);
    EXPECT_EQ(padded(shown, c.width), shown) << "a text as wide as asked gets nothing added";
}

INSTANTIATE_TEST_SUITE_P(Orma, TerminalText, ::testing::ValuesIn(kTexts),
                         [](const ::testing::TestParamInfo<TextCase>& info) { return std::string(info.param.name); });

}  // namespace
