// SkString's formatted assignment: the scan that foresees the size of the output, under the
// single-byte and the double-byte code page, and the write into the reserved block.
#include <gtest/gtest.h>

#include <climits>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "string_heap_fixture.h"
#include "support/format_estimate.h"
#include "support/multibyte.h"
#include "support/string.h"

namespace {

std::int64_t estimateOf(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    const std::int64_t estimate = formatEstimate(format, arguments);
    va_end(arguments);
    return estimate;
}

std::int64_t noArguments(const char* format) { return estimateOf(format); }

// What the scan would add if it read on past the terminating zero into a "%s".
constexpr const char* kPastTheZero = "0123456789";

struct EstimateCase {
    const char* name;
    const char* format;  // some hold a "%s" after their terminating zero, which must stay unread
    std::int64_t singleByte;
    std::int64_t doubleByte;
    std::int64_t (*estimate)(const char* format);
};

std::ostream& operator<<(std::ostream& out, const EstimateCase& c) { return out << c.name; }

int countTarget = 0;
wchar_t wideAbc[] = L"abc";

const EstimateCase kEstimateCases[] = {
    // Plain characters and '%'.
    {"empty", "", 0, 0, noArguments},
    {"plain_text", "abc", 3, 3, noArguments},
    {"percent_pair", "%%", 1, 1, noArguments},
    {"percent_pair_in_text", "100%%", 4, 4, noArguments},
    {"lone_percent_at_end", "ab%\0%s", 2, 2, [](const char* f) { return estimateOf(f, kPastTheZero); }},
    {"unfinished_flags_at_end", "ab%-#\0%s", 4, 4,
     [](const char* f) { return estimateOf(f, kPastTheZero); }},
    {"unfinished_width_at_end", "%12\0%s", 0, 0, [](const char* f) { return estimateOf(f, kPastTheZero); }},
    {"unfinished_precision_at_end", "%.*\0%s", 0, 0,
     [](const char* f) { return estimateOf(f, 5, kPastTheZero); }},
    {"unfinished_size_at_end", "%l\0%s", 0, 0, [](const char* f) { return estimateOf(f, kPastTheZero); }},
    // Flags.
    {"hash_adds_two", "%#x", 34, 34, [](const char* f) { return estimateOf(f, 255); }},
    {"each_hash_adds_two", "%##o", 36, 36, [](const char* f) { return estimateOf(f, 8); }},
    {"other_flags_add_nothing", "%-+0 d", 32, 32, [](const char* f) { return estimateOf(f, 5); }},
    {"star_takes_the_width", "%*d%s", 51, 51, [](const char* f) { return estimateOf(f, 48, 1, "abc"); }},
    {"star_width_below_the_minimum", "%*d%s", 35, 35,
     [](const char* f) { return estimateOf(f, 8, 1, "abc"); }},
    {"digits_after_a_star_width_end_the_conversion", "%*5d%s", 4, 4,
     [](const char* f) { return estimateOf(f, 40, "abc"); }},
    {"digits_after_a_zero_star_width", "%*40d", 40, 40, [](const char* f) { return estimateOf(f, 0, 1); }},
    {"negative_star_width_for_text", "%*s", 1, 1, [](const char* f) { return estimateOf(f, -40, "x"); }},
    // Width and precision.
    {"digit_width", "%50d", 50, 50, [](const char* f) { return estimateOf(f, 1); }},
    {"width_and_precision_add", "%10.30d", 40, 40, [](const char* f) { return estimateOf(f, 1); }},
    {"precision_alone", "%.40u", 40, 40, [](const char* f) { return estimateOf(f, 1u); }},
    {"star_precision", "%.*x%s", 53, 53, [](const char* f) { return estimateOf(f, 50, 1, "abc"); }},
    {"star_width_and_precision", "%*.*X", 50, 50, [](const char* f) { return estimateOf(f, 30, 20, 1); }},
    {"dot_without_digits", "%.i", 32, 32, [](const char* f) { return estimateOf(f, 1); }},
    {"negative_star_precision_for_an_int", "%.*d", 32, 32, [](const char* f) { return estimateOf(f, -5, 1); }},
    // Texts.
    {"text_length", "%s", 6, 6, [](const char* f) { return estimateOf(f, "abcdef"); }},
    {"empty_text_counts_one", "%s", 1, 1, [](const char* f) { return estimateOf(f, ""); }},
    {"worked_example", "%s - %s", 5, 5, [](const char* f) { return estimateOf(f, "a", "b"); }},
    {"worked_example_with_an_empty_text", "%s - %s", 5, 5, [](const char* f) { return estimateOf(f, "", "b"); }},
    {"text_precision_limits", "%.2s", 2, 2, [](const char* f) { return estimateOf(f, "abcdef"); }},
    {"text_width_raises", "%10s", 10, 10, [](const char* f) { return estimateOf(f, "abc"); }},
    {"text_precision_then_width", "%8.2s", 8, 8, [](const char* f) { return estimateOf(f, "abcdef"); }},
    {"negative_star_precision_for_a_text", "%.*s", 0, 0, [](const char* f) { return estimateOf(f, -5, "abc"); }},
    {"narrow_hs", "%hs", 4, 4, [](const char* f) { return estimateOf(f, "abcd"); }},
    {"narrow_hS", "%hS", 4, 4, [](const char* f) { return estimateOf(f, "abcd"); }},
    {"wide_S", "%S", 3, 3, [](const char* f) { return estimateOf(f, L"abc"); }},
    {"wide_ls", "%ls", 5, 5, [](const char* f) { return estimateOf(f, L"abcde"); }},
    {"wide_lS", "%lS", 2, 2, [](const char* f) { return estimateOf(f, L"ab"); }},
    {"empty_wide_text_counts_one", "%ls", 1, 1, [](const char* f) { return estimateOf(f, L""); }},
    {"size_letters_F_N_L_change_nothing", "%Fs%Ns%Ls", 6, 6,
     [](const char* f) { return estimateOf(f, "ab", "cde", "f"); }},
    {"one_size_letter_at_most", "%hls%s", 4, 4, [](const char* f) { return estimateOf(f, "abc"); }},
    // Characters.
    {"character_c", "%c%s", 5, 5, [](const char* f) { return estimateOf(f, 'x', "abc"); }},
    {"character_C", "%C", 2, 2, [](const char* f) { return estimateOf(f, 'x'); }},
    {"character_with_size_letters", "%hc%lc", 4, 4, [](const char* f) { return estimateOf(f, 'a', 'b'); }},
    {"character_width", "%5c", 5, 5, [](const char* f) { return estimateOf(f, 'x'); }},
    {"character_precision", "%.1c", 1, 1, [](const char* f) { return estimateOf(f, 'x'); }},
    // Numbers, pointers and counts.
    {"integer_conversions", "%d%i%o%u%x%X", 192, 192,
     [](const char* f) { return estimateOf(f, 1, 2, 3, 4, 5, 6); }},
    {"integers_with_size_letters", "%hd%ld%Fd%Ld%Nd", 160, 160,
     [](const char* f) { return estimateOf(f, 1, 2, 3, 4, 5); }},
    {"pointer", "%p%s", 35, 35, [](const char* f) { return estimateOf(f, static_cast<void*>(wideAbc), "abc"); }},
    {"pointer_width", "%40p", 40, 40, [](const char* f) { return estimateOf(f, static_cast<void*>(wideAbc)); }},
    {"floating_conversions", "%e%E%f%g%G", 640, 640,
     [](const char* f) { return estimateOf(f, 1.0, 2.0, 3.0, 4.0, 5.0); }},
    {"floating_width_and_precision", "%200.10f", 210, 210, [](const char* f) { return estimateOf(f, 1.0); }},
    {"floating_with_size_letter", "%Lf%s", 131, 131, [](const char* f) { return estimateOf(f, 1.0, "abc"); }},
    {"count_n", "%n%s", 3, 3, [](const char* f) { return estimateOf(f, &countTarget, "abc"); }},
    {"unknown_conversion_takes_nothing", "%y%s", 3, 3, [](const char* f) { return estimateOf(f, "abc"); }},
    // Bytes above 0x7F: lead bytes of the double-byte code page start two-byte characters.
    {"double_byte_text", "\x82\xa0\x82\xa2", 4, 4, noArguments},
    {"double_byte_between_conversions", "%s\x82\xa0%s", 5, 5, [](const char* f) { return estimateOf(f, "a", "bc"); }},
    {"double_byte_right_after_percent", "%\x82\xa0%s", 4, 3, [](const char* f) { return estimateOf(f, "abc"); }},
    {"double_byte_with_a_trail_like_a_conversion", "%\x81s%s", 4, 3,
     [](const char* f) { return estimateOf(f, "abc"); }},
    {"double_byte_after_a_flag", "%#\x82\xa0", 3, 2, noArguments},
    {"lowest_lead_byte", "%\x81\x40%s", 4, 3, [](const char* f) { return estimateOf(f, "abc"); }},
    {"lead_byte_0x9F", "%\x9f\x40%s", 4, 3, [](const char* f) { return estimateOf(f, "abc"); }},
    {"lead_byte_0xE0", "%\xe0\x40%s", 4, 3, [](const char* f) { return estimateOf(f, "abc"); }},
    {"highest_lead_byte", "%\xfc\x40%s", 4, 3, [](const char* f) { return estimateOf(f, "abc"); }},
    {"byte_0x80_is_single", "%\x80%s", 3, 3, [](const char* f) { return estimateOf(f, "abc"); }},
    {"byte_0xA0_is_single", "%\xa0%s", 3, 3, [](const char* f) { return estimateOf(f, "abc"); }},
    {"half_width_katakana_is_single", "%\xb1%s", 3, 3, [](const char* f) { return estimateOf(f, "abc"); }},
    {"superscript_two_is_no_digit", "%\xb2%s", 3, 3, [](const char* f) { return estimateOf(f, "abc"); }},
    {"byte_0xFD_is_single", "%\xfd%s", 3, 3, [](const char* f) { return estimateOf(f, "abc"); }},
    {"lone_lead_byte_at_end", "ab\x81\0%s", 3, 3, [](const char* f) { return estimateOf(f, kPastTheZero); }},
    {"lone_lead_byte_as_conversion_at_end", "%\x81\0%s", 0, 0,
     [](const char* f) { return estimateOf(f, kPastTheZero); }},
};

class FormatEstimate : public ::testing::TestWithParam<std::tuple<EstimateCase, int>> {
protected:
    void SetUp() override {
        savedCodePage = multibyteCodePage();
        if (!setMultibyteCodePage(std::get<1>(GetParam()))) {
            GTEST_SKIP() << "code page " << std::get<1>(GetParam()) << " is not available here";
        }
    }
    void TearDown() override { setMultibyteCodePage(savedCodePage); }

    int savedCodePage = kSingleByteCodePage;
};

TEST_P(FormatEstimate, MatchesTheScanRules) {
    const EstimateCase& c = std::get<0>(GetParam());
    const bool doubleByte = std::get<1>(GetParam()) == kDoubleByteCodePage;
    EXPECT_EQ(c.estimate(c.format), doubleByte ? c.doubleByte : c.singleByte);
}

INSTANTIATE_TEST_SUITE_P(
    Table, FormatEstimate,
    ::testing::Combine(::testing::ValuesIn(kEstimateCases),
                       ::testing::Values(kSingleByteCodePage, kDoubleByteCodePage)),
    [](const ::testing::TestParamInfo<std::tuple<EstimateCase, int>>& info) {
        return std::string(std::get<0>(info.param).name) +
               (std::get<1>(info.param) == kDoubleByteCodePage ? "_double_byte" : "_single_byte");
    });

std::int64_t estimateTwiceOf(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    const std::int64_t first = formatEstimate(format, arguments);
    const std::int64_t second = formatEstimate(format, arguments);
    va_end(arguments);
    return first == second ? first : -1;
}

TEST(FormatEstimateList, IsNotConsumedByTheScan) {
    EXPECT_EQ(estimateTwiceOf("%s%d%f", "abcdef", 1, 2.0), 6 + 32 + 128);
}

// What the C runtime's own writer gives for the same format and arguments.
std::string runtimeOutput(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    va_list measuring;
    va_copy(measuring, arguments);
    const int length = std::vsnprintf(nullptr, 0, format, measuring);
    va_end(measuring);
    std::vector<char> buffer(static_cast<std::size_t>(length > 0 ? length : 0) + 1);
    std::vsnprintf(buffer.data(), buffer.size(), format, arguments);
    va_end(arguments);
    return std::string(buffer.data());
}

// Formatting into a string that holds no block: one block, sized by the scan, and the text the
// writer gave up to its first zero byte.
struct OutputCase {
    const char* name;
    void (*format)(SkString& s);
    const char* text;
    std::int32_t textLength;
    std::int32_t capacity;
};

std::ostream& operator<<(std::ostream& out, const OutputCase& c) { return out << c.name; }

const OutputCase kOutputCases[] = {
    {"worked_example", [](SkString& s) { s.assignFormatted("%s - %s", "a", "b"); }, "a - b", 5, 5},
    {"empty_text_argument_still_counts_one",
     [](SkString& s) { s.assignFormatted("%s - %s", "", "b"); }, " - b", 4, 5},
    {"percent_pair", [](SkString& s) { s.assignFormatted("%%"); }, "%", 1, 1},
    {"percent_pair_in_text", [](SkString& s) { s.assignFormatted("100%%"); }, "100%", 4, 4},
    {"zero_character_ends_the_text", [](SkString& s) { s.assignFormatted("a%cb", 0); }, "a", 1, 4},
    // A negative precision is none: the scan foresees nothing, so the output is measured.
    {"output_the_scan_did_not_foresee", [](SkString& s) { s.assignFormatted("%.*s", -1, "abc"); },
     "abc", 3, 3},
};

class SkStringFormatOutput : public StringHeapTest,
                             public ::testing::WithParamInterface<OutputCase> {};

TEST_P(SkStringFormatOutput, FillsOneBlockOfTheForeseenSize) {
    SkString s;
    GetParam().format(s);
    EXPECT_STREQ(s.text(), GetParam().text);
    EXPECT_EQ(s.data()->textLength, GetParam().textLength);
    EXPECT_EQ(s.data()->capacity, GetParam().capacity);
    EXPECT_EQ(allocations(), 1);
    EXPECT_EQ(liveBytes(), blockBytes(GetParam().capacity));
}

INSTANTIATE_TEST_SUITE_P(
    Formats, SkStringFormatOutput, ::testing::ValuesIn(kOutputCases),
    [](const ::testing::TestParamInfo<OutputCase>& info) { return std::string(info.param.name); });

using SkStringFormat = StringHeapTest;

TEST_F(SkStringFormat, AnEmptyFormatLeavesTheStringEmptyAndASoleOwnerKeepsItsBlock) {
    SkString noBlock;
    const char* emptyFormat = "";
    noBlock.assignFormatted(emptyFormat, 0);
    EXPECT_TRUE(SkString::isSharedEmpty(noBlock.data()));

    SkString owner("abc");
    const SkStringData* block = owner.data();
    owner.assignFormatted(emptyFormat, 0);
    EXPECT_TRUE(owner.isEmpty());
    EXPECT_EQ(owner.data(), block);
    EXPECT_EQ(owner.data()->capacity, 3);
    EXPECT_EQ(allocations(), 1);
}

TEST_F(SkStringFormat, ASoleOwnerWithRoomAllocatesNothing) {
    SkString s("a text long enough for any small number");
    const SkStringData* block = s.data();
    s.assignFormatted("%d", 42);
    EXPECT_STREQ(s.text(), "42");
    EXPECT_EQ(s.data(), block);
    EXPECT_EQ(allocations(), 1);
}

TEST_F(SkStringFormat, FormattingASharedStringGivesItABlockOfItsOwn) {
    SkString kept("abc");
    SkString s(kept);
    s.assignFormatted("%d", 7);
    EXPECT_STREQ(s.text(), "7");
    EXPECT_EQ(s.data()->capacity, 32);
    EXPECT_NE(s.data(), kept.data());
    EXPECT_STREQ(kept.text(), "abc");
    EXPECT_EQ(kept.data()->refCount, 1);
    EXPECT_EQ(allocations(), 2);
}

// Outputs longer than the scan's estimate: the block grows to the output's length and the
// write is repeated; the text is exactly what the runtime's writer gives.
struct LongOutputCase {
    const char* name;
    std::int32_t length;
    void (*format)(SkString& s, std::string& expected);
};

std::ostream& operator<<(std::ostream& out, const LongOutputCase& c) { return out << c.name; }

const LongOutputCase kLongOutputCases[] = {
    {"negative_star_width", 40,
     [](SkString& s, std::string& expected) {
         s.assignFormatted("%*s", -40, "x");
         expected = runtimeOutput("%*s", -40, "x");
         EXPECT_EQ(expected, "x" + std::string(39, ' '));
     }},
    {"long_floating_value", 308,
     [](SkString& s, std::string& expected) {
         s.assignFormatted("%f", 1e300);
         expected = runtimeOutput("%f", 1e300);
         EXPECT_EQ(expected.substr(0, 17), "10000000000000000");
         EXPECT_EQ(expected.substr(expected.size() - 7), ".000000");
     }},
    {"size_prefix_the_scan_does_not_know", 14,
     [](SkString& s, std::string& expected) {
         s.assignFormatted("%lld", 12345678901234LL);
         expected = runtimeOutput("%lld", 12345678901234LL);
         EXPECT_EQ(expected, "12345678901234");
     }},
};

class SkStringLongOutput : public StringHeapTest,
                           public ::testing::WithParamInterface<LongOutputCase> {};

TEST_P(SkStringLongOutput, GrowsToTheOutputAndWritesAgain) {
    SkString s;
    std::string expected;
    GetParam().format(s, expected);
    EXPECT_EQ(s.text(), expected);
    EXPECT_EQ(s.data()->textLength, GetParam().length);
    EXPECT_EQ(s.data()->capacity, GetParam().length);
    EXPECT_EQ(liveBytes(), blockBytes(GetParam().length));
    EXPECT_EQ(allocations(), 2) << "the estimated block, then one of the output's length";
    EXPECT_EQ(frees(), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Formats, SkStringLongOutput, ::testing::ValuesIn(kLongOutputCases),
    [](const ::testing::TestParamInfo<LongOutputCase>& info) { return std::string(info.param.name); });

TEST_F(SkStringFormat, OutputIsCutAtTheReservedBlockWhenALargerOneCannotBeHad) {
    SkString s;
    heap->failAllocation(2);
    s.assignFormatted("%*s", -40, "x");
    EXPECT_EQ(refused(), 1);
    EXPECT_STREQ(s.text(), "x");
    EXPECT_EQ(s.data()->capacity, 1);
    EXPECT_EQ(liveBlocks(), 1);
}

TEST_F(SkStringFormat, AnEstimateBeyondAnyStringFailsBeforeAnythingChanges) {
    SkString s("keep");
    const char* before = s.text();
    volatile int widest = INT_MAX;  // volatile: the compiler would refuse the format outright
    s.assignFormatted("%*d%*d", widest, 1, widest, 2);
    EXPECT_EQ(s.text(), before);
    EXPECT_STREQ(s.text(), "keep");
    EXPECT_EQ(allocations(), 1);
    EXPECT_EQ(refused(), 0) << "no block of that size is asked for";
}

}  // namespace
