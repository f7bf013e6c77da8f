// The matcher's work is linear in the text: expressions that make a backtracking matcher take
// exponential or quadratic time end here within the bound the header promises, counted in
// steps (no clocks), and twice the text takes twice the steps. A replacement of every match
// is linear too, also where each search for the next match would look at the whole rest of
// the text.
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "pattern/pattern.h"

namespace {

using pattern::Expression;
using pattern::Status;
using pattern::Work;

struct HardCase {
    const char* name;
    const char* expression;
    char fill;          // the text is this character repeated
    bool matches;       // whether the text matches
};

std::ostream& operator<<(std::ostream& out, const HardCase& c) { return out << c.name; }

const HardCase kHard[] = {
    {"alternatives_alike", "(a|a)*b", 'a', false},
    {"nested_plus_anchored", "(a+)+$", 'a', true},
    {"overlapping_alternatives", "(a|aa)*c", 'a', false},
    {"nested_star_of_any", "(.*)*!x", 'a', false},
    {"stars_in_stars", "((a*)*)*b", 'a', false},
    {"two_pluses_in_plus", "(x+x+)+y", 'x', false},
    {"counted_in_star", "(a{1,30})*b", 'a', false},
    {"lazy_loops", "(a*?)*?b", 'a', false},
    // Each search for the next match looks at the rest of the text before it settles for "a".
    {"first_alternative_fails_late", "(a*)b|a", 'a', true},
};

struct Measured {
    std::uint64_t searchSteps = 0;
    std::uint64_t replaceSteps = 0;
    std::uint64_t programSize = 0;
};

Measured measure(const HardCase& c, std::size_t length) {
    Expression expression;
    EXPECT_EQ(expression.compile(c.expression), Status::kOk) << expression.error();
    const std::string text(length, c.fill);
    Measured measured;
    measured.programSize = expression.programSize();
    Work work;
    bool found = false;
    std::vector<pattern::Span> groups;
    EXPECT_EQ(expression.search(text, 0, found, groups, &work), Status::kOk);
    EXPECT_EQ(found, c.matches);
    measured.searchSteps = work.steps;
    Work replacing;
    std::string result;
    std::size_t matches = 0;
    EXPECT_EQ(expression.replaceAll(text, "-", result, matches, &replacing), Status::kOk);
    EXPECT_EQ(matches > 0, c.matches);
    measured.replaceSteps = replacing.steps;
    // The bound of the header.
    const std::uint64_t bound = 10 * std::uint64_t(expression.programSize()) * (length + 1);
    EXPECT_LE(measured.searchSteps, bound) << "search over " << length;
    EXPECT_LE(measured.replaceSteps, bound) << "replacement over " << length;
    return measured;
}

class HardExpression : public ::testing::TestWithParam<HardCase> {};

TEST_P(HardExpression, EndsInStepsLinearInTheText) {
    const HardCase& c = GetParam();
    // 8000 characters, and one object's 16 KiB of extended data.
    const Measured half = measure(c, 8000);
    const Measured whole = measure(c, 16000);
    // Twice the text, twice the steps, give or take the work of the first characters, where
    // not every thread has started yet.
    const std::uint64_t ends = 100 * half.programSize;
    EXPECT_LE(whole.searchSteps, 2 * half.searchSteps + ends) << half.searchSteps << " then " << whole.searchSteps;
    EXPECT_LE(whole.replaceSteps, 2 * half.replaceSteps + ends) << half.replaceSteps << " then " << whole.replaceSteps;
}

INSTANTIATE_TEST_SUITE_P(Pattern, HardExpression, ::testing::ValuesIn(kHard),
                         [](const ::testing::TestParamInfo<HardCase>& info) { return std::string(info.param.name); });

// A program near the largest there may be: the bound holds for it too.
TEST(PatternBounds, ALargeProgramKeepsTheBound) {
    Expression expression;
    ASSERT_EQ(expression.compile("(?:a|b){1,19999}c"), Status::kOk) << expression.error();
    EXPECT_GT(expression.programSize(), 90000u);
    const std::string text(2000, 'a');
    Work work;
    std::string result;
    std::size_t matches = 1;
    ASSERT_EQ(expression.replaceAll(text, "x", result, matches, &work), Status::kOk);
    EXPECT_EQ(matches, 0u);
    EXPECT_EQ(result, text);
    EXPECT_LE(work.steps, 10 * std::uint64_t(expression.programSize()) * (text.size() + 1));
}

}  // namespace
