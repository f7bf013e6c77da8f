// The host's command line (oxutPrintf and its sink) and the fatal stop.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/print.h"
#include "testing/print_capture.h"

namespace {

TEST(Print, SinkGetsOneFormattedTextPerCall) {
    PrintCapture capture;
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

TEST(Print, CapturesNestAndRestoreStandardOutput) {
    {
        PrintCapture outer;
        oxutPrintf("one");
        {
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
    EXPECT_DEATH(oxrx_abort("Failed OxDbObject::close() of %d objects", 2),
                 "fatal: Failed OxDbObject::close\\(\\) of 2 objects");
}

}  // namespace
