// Expressions the compiler refuses, each with a message that names the construct and where it
// is; the table starts with a control case that compiles. A refused compile leaves no program.
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "pattern/pattern.h"

namespace {

using pattern::Expression;
using pattern::Status;

// One row of the table below: an expression, the status its compile must return, and the words the
// error must contain. GoogleTest runs each row as a test of its own, so a failing row does not
// hide the others.
struct RefusalCase {
    const char* name;
    // Held by value because the longest rows are built at start-up by nested and repeated, whose
    // results no literal would keep alive.
    std::string expression;
    Status status;
    // Looked up as a substring, and only for rows that are refused. An empty message would be
    // found in any error, so a refused row needs real words here.
    const char* message;  // a part of the error
};

// GoogleTest prints a failing row through this operator, which it finds because it is in the same
// namespace as RefusalCase.
std::ostream& operator<<(std::ostream& out, const RefusalCase& c) {
    // A long expression by its start and size.
    const std::string& e = c.expression;
    // Up to 60 bytes the expression is shown whole between slashes. A longer one, such as the
    // 34000 bytes of 17000 nested groups, shows its first 20 bytes and then "/... (34000 bytes)";
    // that text already has its closing slash, so the last piece is empty.
    return out << c.name << ": /" << (e.size() <= 60 ? e : e.substr(0, 20) + "/... (" + std::to_string(e.size()) + " bytes)")
               << (e.size() <= 60 ? "/" : "");
}

// Puts `open` and `close` around `inside` once per level: nested(2, "(", "a", ")*") gives
// "((a)*)*". A quantifier passed as part of `close` therefore applies at every level.
std::string nested(std::size_t levels, const char* open, const char* inside, const char* close) {
    std::string text;
    for (std::size_t i = 0; i < levels; ++i) text += open;
    text += inside;
    for (std::size_t i = 0; i < levels; ++i) text += close;
    return text;
}

std::string repeated(const char* piece, std::size_t count) {
    std::string text;
    for (std::size_t i = 0; i < count; ++i) text += piece;
    return text;
}

// Positions in the messages count from 1: in "(a)\\1" the backslash is character 4. Limits are
// tested in pairs, one row on each side: a{99997} compiles, and one more repetition is reported as
// 100001 steps, so the steps beyond the repeated character number 3. The messages spell out 1000
// and 100000, so a change to either limit must be made here too.
const RefusalCase kRefusals[] = {
    {"control_compiles", "^(a|b)*?c{2,3}[^\\d\\s]\\b(?:x|y)+$", Status::kOk, ""},
    {"back_reference", "(a)\\1", Status::kSyntax, "back-references such as \\1 are not supported at character 4"},
    {"named_back_reference", "\\k<x>", Status::kSyntax, "back-references such as \\k<name>"},
    {"look_ahead", "a(?=b)", Status::kSyntax, "look-ahead"},
    {"negative_look_ahead", "a(?!b)", Status::kSyntax, "look-ahead"},
    {"look_behind", "(?<=a)b", Status::kSyntax, "look-behind"},
    {"negative_look_behind", "(?<!a)b", Status::kSyntax, "look-behind"},
    {"named_group", "(?<year>\\d+)", Status::kSyntax, "named groups"},
    {"flags", "(?i)a", Status::kSyntax, "unknown kind of group (?i"},
    {"group_not_closed", "x(a", Status::kSyntax, "the group ( is not closed with ) at character 2"},
    {"unmatched_close", "a)", Status::kSyntax, "unmatched ) at character 2"},
    {"class_not_closed", "[ab", Status::kSyntax, "the class [ is not closed with ]"},
    {"nothing_to_repeat", "*a", Status::kSyntax, "nothing to repeat before *"},
    {"quantifier_on_quantifier", "a**", Status::kSyntax, "nothing to repeat before * at character 3"},
    {"quantifier_after_alternation", "a|+", Status::kSyntax, "nothing to repeat before +"},
    {"quantified_start", "^*", Status::kSyntax, "nothing to repeat"},
    {"quantified_boundary", "\\b+", Status::kSyntax, "nothing to repeat"},
    {"counts_with_nothing_to_repeat", "{2}", Status::kSyntax, "nothing to repeat before {2}"},
    {"brace_alone", "a{", Status::kSyntax, "a { that starts no repetition"},
    {"brace_without_number", "a{,3}", Status::kSyntax, "a { that starts no repetition"},
    {"brace_not_closed", "a{1,3", Status::kSyntax, "a { that starts no repetition"},
    {"counts_out_of_order", "a{3,2}", Status::kSyntax, "the counts of {3,2} are out of order"},
    {"range_out_of_order", "[z-a]", Status::kSyntax, "the range of the class is out of order"},
    {"range_from_class_escape", "[\\d-z]", Status::kSyntax, "cannot start or end with a class escape"},
    {"posix_class", "[[:alpha:]]", Status::kSyntax, "POSIX classes"},
    {"unknown_escape", "a\\q", Status::kSyntax, "unknown escape \\q at character 2"},
    {"unknown_escape_of_non_ascii", "\\\u00e9", Status::kSyntax, "unknown escape \\\u00e9"},
    {"word_start_of_other_syntaxes", "\\<a", Status::kSyntax, "\\< is not an escape here"},
    {"text_start_of_other_syntaxes", "\\`a", Status::kSyntax, "\\` is not an escape here"},
    {"octal", "\\01", Status::kSyntax, "octal escapes"},
    {"short_hex", "\\x4", Status::kSyntax, "\\x must be followed by two hexadecimal digits"},
    {"short_unicode", "\\u12", Status::kSyntax, "\\u must be followed by four hexadecimal digits"},
    {"lone_surrogate", "\\uD800", Status::kSyntax, "lone surrogate"},
    {"braced_beyond_unicode", "\\u{110000}", Status::kSyntax, "names no code point"},
    {"property_escape", "\\p{L}", Status::kSyntax, "Unicode property escapes"},
    {"control_without_letter", "\\c1", Status::kSyntax, "\\c must be followed by a letter"},
    {"not_word_boundary_in_class", "[\\B]", Status::kSyntax, "\\B in a class"},
    {"backslash_at_end", "a\\", Status::kSyntax, "\\ ends the expression"},
    {"not_utf8", "a\xff", Status::kSyntax, "the expression is not UTF-8 at character 2"},
    {"nesting_at_the_limit", nested(pattern::kMostNesting, "(", "a", ")"), Status::kOk, ""},
    {"nesting_past_the_limit", nested(pattern::kMostNesting + 1, "(", "a", ")"), Status::kTooDeep,
     "groups are nested more than 1000 levels deep at character 1001"},
    {"non_capturing_nesting_past_the_limit", nested(pattern::kMostNesting + 1, "(?:", "a", ")"), Status::kTooDeep,
     "nested more than 1000 levels"},
    // 17,000 nested groups, a 34 KB argument.
    {"seventeen_thousand_nested_groups", nested(17000, "(", "", ")"), Status::kTooDeep, "nested more than 1000 levels"},
    {"seventeen_thousand_open_groups", repeated("(", 17000), Status::kTooDeep, "nested more than 1000 levels"},
    {"program_at_the_limit", "a{99997}", Status::kOk, ""},
    {"program_past_the_limit", "a{99998}", Status::kTooLarge, "it would compile to 100001 steps, more than 100000"},
    {"repetition_of_repetitions", "(?:a{1000}){1000}", Status::kTooLarge, "more than 100000"},
    {"huge_counts", "(((a{99999}){99999}){99999}){99999}", Status::kTooLarge, "more than 10^18"},
    {"count_past_every_number", "a{99999999999999999999}", Status::kTooLarge, "more than 100000"},
    {"many_groups_and_characters", repeated("(a)", 600) + "b{900}", Status::kTooLarge,
     "its 600 groups and 1500 characters to match"},
};

class Refusal : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(Refusal, SaysWhatIsWrongAndWhere) {
    const RefusalCase& c = GetParam();
    Expression expression;
    // A working program is compiled first, so that the checks at the end can tell a program that
    // was dropped from one that was never there.
    ASSERT_EQ(expression.compile("x"), Status::kOk);
    EXPECT_EQ(expression.compile(c.expression), c.status) << expression.error();
    EXPECT_EQ(expression.compiled(), c.status == Status::kOk);
    // A row that compiles ends here, with its error empty; everything below expects a refusal.
    if (c.status == Status::kOk) {
        EXPECT_EQ(expression.error(), "");
        return;
    }
    EXPECT_NE(expression.error().find(c.message), std::string::npos) << expression.error();
    // Nothing of the expression before is left to search with.
    bool found = true;
    std::vector<pattern::Span> groups;
    // The earlier expression would match this "x", so a program left over would give kOk. `found`
    // starts true to show that the refused search itself sets it to false.
    EXPECT_EQ(expression.search("x", 0, found, groups), Status::kNotCompiled);
    EXPECT_FALSE(found);
    // Both outputs start with values a refused call must clear; starting them empty and at zero
    // would let an untouched output pass.
    std::string result = "x";
    std::size_t matches = 1;
    EXPECT_EQ(expression.replaceAll("x", "y", result, matches), Status::kNotCompiled);
    EXPECT_EQ(result, "");
    EXPECT_EQ(matches, 0u);
}

// The row's name becomes the end of the test's name, so it must be unique in the table and use
// only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Pattern, Refusal, ::testing::ValuesIn(kRefusals),
                         [](const ::testing::TestParamInfo<RefusalCase>& info) { return std::string(info.param.name); });

// The deepest nesting allowed still matches, every group of it: each holds the last iteration.
TEST(PatternNesting, TheDeepestNestingAllowedMatches) {
    Expression expression;
    // The + follows the outermost group alone, so each of its iterations passes through every
    // group once.
    ASSERT_EQ(expression.compile(nested(pattern::kMostNesting, "(", "a", ")") + "+"), Status::kOk) << expression.error();
    EXPECT_EQ(expression.groupCount(), pattern::kMostNesting);
    bool found = false;
    std::vector<pattern::Span> groups;
    ASSERT_EQ(expression.search("baab", 0, found, groups), Status::kOk);
    ASSERT_TRUE(found);
    // Entry 0 is the whole match, which groupCount leaves out, hence one more. The size is
    // asserted because the lines below index up to the last group.
    ASSERT_EQ(groups.size(), pattern::kMostNesting + 1);
    // In "baab" the whole match covers both letters a, 1 to 3, while every group keeps only the
    // second iteration, 2 to 3.
    EXPECT_EQ(groups[0].begin, 1u);
    EXPECT_EQ(groups[0].end, 3u);
    for (std::size_t g = 1; g <= pattern::kMostNesting; ++g) {
        EXPECT_EQ(groups[g].begin, 2u) << g;
        EXPECT_EQ(groups[g].end, 3u) << g;
    }
}

// Quantifiers at every level of a deep nesting reset more groups the deeper they are; past the
// program's bound that is refused, not compiled.
TEST(PatternNesting, QuantifiersAtEveryLevelAreBoundedByTheProgramSize) {
    Expression expression;
    // Counting the groups inside each quantifier, level by level, gives 1 + 2 + ... + 100 = 5050
    // here and 500500 for 1000 levels, which is why the same shape fits at one depth and not at
    // the other.
    EXPECT_EQ(expression.compile(nested(100, "(", "a", ")*")), Status::kOk) << expression.error();
    // This depth is itself allowed, so the refusal must be kTooLarge and not kTooDeep.
    EXPECT_EQ(expression.compile(nested(pattern::kMostNesting, "(", "a", ")*")), Status::kTooLarge);
    EXPECT_NE(expression.error().find("too large"), std::string::npos) << expression.error();
}

}  // namespace
