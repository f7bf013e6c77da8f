// The host's command line (oxutPrintf and its sink) and the fatal stop.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "host/print.h"
#include "testing/allocation_hook.h"
#include "testing/print_capture.h"

namespace {

TEST(Print, SinkGetsOneFormattedTextPerCall) {
    PrintCapture capture;
    // The result is the number of characters: the line break counts as 1 and the remaining text as
    // 22.
    EXPECT_EQ(oxutPrintf("\noxdbOpenObject failed:"), 23);
    EXPECT_EQ(oxutPrintf("%s - %d", "name", 42), 9);
    EXPECT_EQ(capture.texts(), (std::vector<std::string>{"\noxdbOpenObject failed:", "name - 42"}));
}

TEST(Print, LongTextsArriveWhole) {
    const std::string long_text(1000, 'w');
    PrintCapture capture;
    EXPECT_EQ(oxutPrintf("[%s]", long_text.c_str()), 1002);
    ASSERT_EQ(capture.texts().size(), 1u);
    EXPECT_EQ(capture.texts()[0], "[" + long_text + "]");
}

#if ORMA_HOOK_REACHES_HOST
// A sink that allocates nothing: the last text, cut to its buffer.
char gLastText[64];
void keepLastText(const char* text, void*) { std::snprintf(gLastText, sizeof gLastText, "%s", text); }

// What modules print are short fixed texts; they must come out when memory has run out, and a
// long text that finds no memory is refused, not thrown back through the module.
TEST(Print, ShortTextsNeedNoMemoryAndLongOnesFailQuietly) {
    ASSERT_TRUE(AllocationHook::reachesHost());
    const std::string longText(1000, 'w');
    const OxPrintSink previous = oxutSetPrintSink(&keepLastText, nullptr);
    int shortResult = 0;
    int longResult = 0;
    std::string shortSeen;
    {
        const AllocationWatch watch;
        AllocationHook::failAllocation(1, /*andAllAfter=*/true);
        shortResult = oxutPrintf("\noxdbOpenObject of Block Definition failed:");
        longResult = oxutPrintf("[%s]", longText.c_str());
    }
    shortSeen = gLastText;
    oxutSetPrintSink(previous, nullptr);
    EXPECT_EQ(shortResult, 43);
    EXPECT_EQ(shortSeen, "\noxdbOpenObject of Block Definition failed:");
    EXPECT_EQ(longResult, -1);
}
#endif

TEST(Print, CapturesNestAndRestoreStandardOutput) {
    {
        PrintCapture outer;
        oxutPrintf("one");
        {
            // While this capture lives it alone receives text. Its end puts the outer one back,
            // which therefore sees one and three but not two.
            PrintCapture inner;
            oxutPrintf("two");
            EXPECT_EQ(inner.all(), "two");
        }
        oxutPrintf("three");
        EXPECT_EQ(outer.all(), "onethree");
    }
    ::testing::internal::CaptureStdout();
    oxutPrintf("to the command line %d\n", 1);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "to the command line 1\n");
}

TEST(PrintDeathTest, AbortWritesTheTextToStandardErrorAndStops) {
    // The call runs in a child process, and the expected text is a regular expression, hence the
    // escaped parentheses.
    EXPECT_DEATH(oxrx_abort("Failed OxDbObject::close() of %d objects", 2),
                 "fatal: Failed OxDbObject::close\\(\\) of 2 objects");
}

}  // namespace
