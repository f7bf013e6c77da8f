// SkString's formatted assignment: the scan that foresees the size of the output, under the
// single-byte and the double-byte code page, and the write into the reserved block.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "host_controls/controls.h"
#include "string_heap_fixture.h"
#include "support/format_estimate.h"
#include "support/multibyte.h"
#include "support/runtime_format.h"
#include "support/string.h"
#include "testing/cases/string_cases.h"

// Rows print as their names; GoogleTest finds the printers beside the rows' types.
namespace cases {

void PrintTo(const EstimateCase& c, std::ostream* out) { *out << c.name; }
void PrintTo(const OutputCase& c, std::ostream* out) { *out << c.name; }
void PrintTo(const LongOutputCase& c, std::ostream* out) { *out << c.name; }
void PrintTo(const SizeLetterCase& c, std::ostream* out) { *out << c.name; }

}  // namespace cases

namespace {

using cases::EstimateCase;
using cases::LongOutputCase;
using cases::OutputCase;
using cases::SizeLetterCase;

// Runs one table row under one code page. The code page is state outside the fixture, so it is
// saved before the change and put back in TearDown, which GoogleTest also runs when SetUp skips
// the test.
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
    // A row holds an expected estimate for either code page, since the scan may split the same
    // bytes into characters differently.
    EXPECT_EQ(c.estimate(c.format), doubleByte ? c.doubleByte : c.singleByte);
}

// Combine pairs each row with both code pages, so the suffix is needed to keep the two test names
// apart.
INSTANTIATE_TEST_SUITE_P(
    Table, FormatEstimate,
    ::testing::Combine(::testing::ValuesIn(cases::kEstimateCases),
                       ::testing::Values(kSingleByteCodePage, kDoubleByteCodePage)),
    [](const ::testing::TestParamInfo<std::tuple<EstimateCase, int>>& info) {
        return std::string(std::get<0>(info.param).name) +
               (std::get<1>(info.param) == kDoubleByteCodePage ? "_double_byte" : "_single_byte");
    });

// Hands the same va_list to two scans. A scan that read from the list itself, not from a va_copy,
// would leave it indeterminate for the second. Differing results give -1, which cannot be mistaken
// for the expected sum.
std::int64_t estimateTwiceOf(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    const std::int64_t first = formatEstimate(format, arguments);
    const std::int64_t second = formatEstimate(format, arguments);
    va_end(arguments);
    return first == second ? first : -1;
}

TEST(FormatEstimateList, IsNotConsumedByTheScan) {
    // The six characters of "abcdef", 32 for "%d" and 128 for "%f" make 166.
    EXPECT_EQ(estimateTwiceOf("%s%d%f", "abcdef", 1, 2.0), 6 + 32 + 128);
}

class SkStringFormatOutput : public StringHeapTest,
                             public ::testing::WithParamInterface<OutputCase> {};

// The capacity is what the scan foresaw, not the length written: a "%d" that prints one digit
// still gets room for 32. A single allocation shows that the output went straight into that block.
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
    Formats, SkStringFormatOutput, ::testing::ValuesIn(cases::kOutputCases),
    [](const ::testing::TestParamInfo<OutputCase>& info) { return std::string(info.param.name); });

using SkStringFormat = StringHeapTest;

TEST_F(SkStringFormat, AnEmptyFormatLeavesTheStringEmptyAndASoleOwnerKeepsItsBlock) {
    SkString noBlock;
    const char* emptyFormat = "";
    // The format has no conversion, so the 0 is an unused extra argument, which printf-style calls
    // ignore.
    noBlock.assignFormatted(emptyFormat, 0);
    EXPECT_TRUE(SkString::isSharedEmpty(noBlock.data()));

    SkString owner("abc");
    const SkStringData* block = owner.data();
    owner.assignFormatted(emptyFormat, 0);
    EXPECT_TRUE(owner.isEmpty());
    EXPECT_EQ(owner.data(), block);
    EXPECT_EQ(owner.data()->capacity, 3);
    // The one allocation is the block for "abc"; noBlock never asked for any, and the emptied
    // owner keeps its capacity of 3.
    EXPECT_EQ(allocations(), 1);
}

TEST_F(SkStringFormat, ASoleOwnerWithRoomAllocatesNothing) {
    // The text has 39 characters, more than the 32 foreseen for "%d", so the block can be reused.
    // Shortened below 32, it would no longer test this case.
    SkString s("a text long enough for any small number");
    const SkStringData* block = s.data();
    s.assignFormatted("%d", 42);
    EXPECT_STREQ(s.text(), "42");
    EXPECT_EQ(s.data(), block);
    EXPECT_EQ(allocations(), 1);
}

TEST_F(SkStringFormat, FormattingASharedStringGivesItABlockOfItsOwn) {
    SkString kept("abc");
    // The copy shares kept's block and allocates nothing. Formatting must then detach s: the new
    // block is the second allocation, and kept's reference count falls back to 1.
    SkString s(kept);
    s.assignFormatted("%d", 7);
    EXPECT_STREQ(s.text(), "7");
    EXPECT_EQ(s.data()->capacity, 32);
    EXPECT_NE(s.data(), kept.data());
    EXPECT_STREQ(kept.text(), "abc");
    EXPECT_EQ(kept.data()->refCount, 1);
    EXPECT_EQ(allocations(), 2);
}

// A shared text longer than the scan's estimate is copied whole into the new block before the
// write: the block is as large as the larger of the two, here the text's hundred characters
// against the 32 foreseen for "%d".
TEST_F(SkStringFormat, FormattingASharedTextLongerThanTheEstimateGivesABlockAsLongAsTheText) {
    const std::string text(100, 'x');
    SkString kept(text.c_str());
    SkString s(kept);
    s.assignFormatted("%d", 7);
    EXPECT_STREQ(s.text(), "7");
    EXPECT_EQ(s.data()->capacity, 100);
    EXPECT_NE(s.data(), kept.data());
    EXPECT_EQ(kept.text(), text);
    EXPECT_EQ(kept.data()->refCount, 1);
    EXPECT_EQ(allocations(), 2);
    // Two blocks of capacity 100 are alive, kept's own and the one s received, although s now
    // holds a single character.
    EXPECT_EQ(liveBytes(), 2 * blockBytes(100));
}

class SkStringLongOutput : public StringHeapTest,
                           public ::testing::WithParamInterface<LongOutputCase> {};

// Covers output longer than the scan foresaw: the first write does not fit, so the string takes a
// block of the real length and formats again. The expected text comes from the runtime's own
// writer, called with the same row.
TEST_P(SkStringLongOutput, GrowsToTheOutputAndWritesAgain) {
    const LongOutputCase& c = GetParam();
    SkString s;
    c.format(s);
    // The first call only measures. Its result leaves out the terminating zero, hence the 1 added
    // for the buffer that the second call fills.
    std::vector<char> written(static_cast<std::size_t>(c.runtime(nullptr, 0)) + 1);
    c.runtime(written.data(), written.size());
    const std::string expected(written.data());
    EXPECT_EQ(expected.substr(0, std::strlen(c.starts)), c.starts) << "what the runtime's writer gives";
    // The min keeps the unsigned subtraction from wrapping when the output is shorter than the
    // expected ending: with 2 characters against 5, the start is 2 - 2 = 0, and the comparison
    // fails without substr throwing.
    EXPECT_EQ(expected.substr(expected.size() - std::min(expected.size(), std::strlen(c.ends))), c.ends);
    EXPECT_EQ(s.text(), expected);
    EXPECT_EQ(s.data()->textLength, c.length);
    EXPECT_EQ(s.data()->capacity, c.length);
    EXPECT_EQ(liveBytes(), blockBytes(c.length));
    EXPECT_EQ(allocations(), 2) << "the estimated block, then one of the output's length";
    // The one block freed is the estimated one, given up for the larger.
    EXPECT_EQ(frees(), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Formats, SkStringLongOutput, ::testing::ValuesIn(cases::kLongOutputCases),
    [](const ::testing::TestParamInfo<LongOutputCase>& info) { return std::string(info.param.name); });

class SkStringSizeLetters : public StringHeapTest,
                            public ::testing::WithParamInterface<SizeLetterCase> {};

// If the scan and the writer disagreed on a size letter, the text could be wrong or outgrow the
// estimate; the latter would show as a second allocation.
TEST_P(SkStringSizeLetters, MeanWhatTheScanReads) {
    SkString s;
    GetParam().format(s);
    EXPECT_STREQ(s.text(), GetParam().text);
    EXPECT_EQ(allocations(), 1) << "the scan's block held the output";
}

INSTANTIATE_TEST_SUITE_P(
    Formats, SkStringSizeLetters, ::testing::ValuesIn(cases::kSizeLetterCases),
    [](const ::testing::TestParamInfo<SizeLetterCase>& info) { return std::string(info.param.name); });

TEST_F(SkStringFormat, OutputIsCutAtTheReservedBlockWhenALargerOneCannotBeHad) {
    SkString s;
    // Request 1, for the estimated block, succeeds; request 2, for the larger one, is refused.
    oxutFailAllocation(heap, 2);
    // A negative width passed through * means left-aligned, so the full output is "x" and 39
    // spaces. The estimate is only 1, so the cut text is the "x" itself; aligned right, it would
    // be a space.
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
    // The two widths add up to 4294967294, more than an int can hold, so the sum has to be kept in
    // a wider type for the refusal to work.
    s.assignFormatted("%*d%*d", widest, 1, widest, 2);
    // Compares addresses: the string must still be in its first block, not in a new one with equal
    // text.
    EXPECT_EQ(s.text(), before);
    EXPECT_STREQ(s.text(), "keep");
    EXPECT_EQ(allocations(), 1);
    EXPECT_EQ(refused(), 0) << "no block of that size is asked for";
}

}  // namespace
