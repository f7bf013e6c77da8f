// What the matcher finds and what a replacement makes, against results worked out by hand from
// ECMAScript's definition (several rows are the definition's own examples). Each row also goes
// through the backtracking reference, so that the fuzzer's yardstick is held to the same
// results.
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "pattern/pattern.h"
#include "pattern_test_support.h"
#include "pattern_testing/reference.h"

namespace {

using pattern::Expression;
using pattern::Span;
using pattern::Status;
using pattern_test::spansText;

// Limits the work of the backtracking reference, which could otherwise run for a very long time on
// some expressions. A row that uses it up fails its test instead of being compared.
constexpr std::uint64_t kReferenceBudget = 1000000;

// The expected string is unambiguous, because an empty match still has a span: "0-0" is an empty
// match at the start, while "" means that nothing was found.
struct MatchCase {
    const char* name;
    const char* expression;
    std::string text;
    const char* expected;  // spansText of the first match, or "" for none
};

// GoogleTest prints a parameter through this operator, so a failing row shows its expression and
// text and not only its name.
std::ostream& operator<<(std::ostream& out, const MatchCase& c) {
    return out << c.name << ": /" << c.expression << "/ on \"" << c.text << "\"";
}

// Spans are byte offsets, the whole match first and then each group in order, with "-" for a group
// that took no part. In "groups_reset_each_iteration" the loop takes "aac" (1-4), "bbbc" (4-8) and
// "ac" (8-10). The groups report the last round, so the fourth is "-" although it matched "bbb"
// one round earlier. In "empty_iterations_up_to_minimum" the first round takes the "a" and the
// second, required by the minimum, may be empty, which leaves the group at 1-1.
const MatchCase kMatches[] = {
    {"literal", "abc", "xxabcxx", "2-5"},
    {"no_match", "abd", "abc", ""},
    {"leftmost_then_first_alternative", "a|ab", "xab", "1-2"},
    {"first_alternative_longer", "ab|a", "ab", "0-2"},
    {"greedy_star", "a*", "aaab", "0-3"},
    {"greedy_plus", "a+", "baaa", "1-4"},
    {"lazy_plus", "a+?", "aaa", "0-1"},
    {"lazy_star_then_more", "a*?b", "aab", "0-3"},
    {"optional_greedy", "ab?", "ab", "0-2"},
    {"optional_lazy", "ab??", "ab", "0-1"},
    {"lazy_optional_then_more", "a??b", "ab", "0-2"},
    {"exact_count", "a{2}", "aaa", "0-2"},
    {"at_least", "a{2,}", "aaaa", "0-4"},
    {"at_least_not_reached", "a{5,}", "aaaa", ""},
    {"bounded_lazy", "a{1,2}?", "aaa", "0-1"},
    {"zero_count", "a{0}", "a", "0-0"},
    {"bounded_class", "a[a-z]{2,4}", "abcdefghi", "0-5"},
    {"bounded_class_lazy", "a[a-z]{2,4}?", "abcdefghi", "0-3"},
    {"alternation_in_loop", "(aa|aabaac|ba|b|c)*", "aabaac", "0-4 2-4"},
    {"groups_nested", "((a)(b))", "ab", "0-2 0-2 0-1 1-2"},
    {"unmatched_alternative_group", "(a)|(b)", "b", "0-1 - 0-1"},
    {"lazy_optional_group", "(a)??", "a", "0-0 -"},
    {"alternatives_with_groups", "(a|ab)(c|bcd)(d*)", "abcd", "0-4 0-1 1-4 4-4"},
    // A group in a quantifier holds its last iteration, and nothing when that iteration did not
    // reach it.
    {"groups_reset_each_iteration", "(z)((a+)?(b+)?(c))*", "zaacbbbcac", "0-10 0-1 8-10 8-9 - 9-10"},
    {"inner_group_reset", "(a|(b))+", "ba", "0-2 1-2 -"},
    {"group_reset_in_non_capturing_loop", "(?:(a)|b)*", "ab", "0-2 -"},
    {"other_group_set_last", "(?:(a)|(b))+", "ab", "0-2 - 1-2"},
    // An iteration past the minimum that matches nothing fails, and so does not count.
    {"empty_iteration_fails", "(a*)*", "b", "0-0 -"},
    {"empty_first_iteration_of_plus", "(a*)+", "b", "0-0 0-0"},
    {"empty_alternative_skipped", "(|a)*", "aa", "0-2 1-2"},
    {"loop_then_literal", "(a*)*b", "aab", "0-3 0-2"},
    {"lazy_body_in_greedy_loop", "(.*?)*x", "abx", "0-3 1-2"},
    {"lazy_body_takes_one", "(a*?)*", "aa", "0-2 1-2"},
    {"empty_iterations_up_to_minimum", "(a*){2,}b", "ab", "0-2 1-1"},
    {"minimum_iterations_may_be_empty", "(a?){3}", "a", "0-1 1-1"},
    {"bounded_empty_iteration_fails", "(?:|a){0,2}", "aa", "0-2"},
    {"lazy_loop_to_end", "(a?)*?$", "aa", "0-2 1-2"},
    {"lazy_alternation_loop", "(?:a|b)*?c", "abc", "0-3"},
    {"empty_group_repeated", "(){2}", "a", "0-0 0-0"},
    {"anchor_start", "^a", "ba", ""},
    {"anchor_end", "a$", "aba", "2-3"},
    {"empty_text_anchors", "^$", "", "0-0"},
    {"end_only", "$", "ab", "2-2"},
    {"word_boundary", "\\bb", "ab b", "3-4"},
    {"not_word_boundary", "\\Bb", "ab b", "1-2"},
    {"range_class", "[a-c]+", "xbcaz", "1-4"},
    {"negated_class", "[^a-c]+", "abxyc", "2-4"},
    {"empty_class", "[]", "a", ""},
    {"any_class", "[^]", "\n", "0-1"},
    {"dot_not_line_feed", ".", "\n", ""},
    {"dot_not_carriage_return", ".", "\r", ""},
    {"dot_not_line_separator", ".+", "a\u2028b", "0-1"},
    {"digits", "\\d+", "ab123c", "2-5"},
    {"word_characters", "\\w+", "  ab_9-", "2-6"},
    {"white_space", "\\s+", "a \t\u00a0b", "1-5"},
    {"not_digits", "\\D+", "12ab3", "2-4"},
    {"dash_last_in_class", "[\\d-]+", "x1-2y", "1-4"},
    {"dash_first_in_class", "[-a]+", "b-a-", "1-4"},
    {"backspace_in_class", "[\\b]", "a\bb", "1-2"},
    {"negated_escape_in_class", "[^\\D]", "ab3", "2-3"},
    {"escaped_dot", "\\.", "a.b", "1-2"},
    {"escaped_slash", "a\\/b", "a/b", "0-3"},
    {"escaped_punctuation", "\\:\\#\\@", "x:#@", "1-4"},
    {"line_feed_escape", "\\n", "a\nb", "1-2"},
    {"control_escape", "\\cJ", "\n", "0-1"},
    {"hex_escape", "\\x41", "zA", "1-2"},
    {"brackets_alone", "]}", "a]}", "1-3"},
    // Characters are code points of UTF-8.
    {"dot_is_one_code_point", ".", "\u00e9", "0-2"},
    {"class_of_code_point", "[\u00e9]", "x\u00e9", "1-3"},
    {"negated_class_takes_whole_character", "[^a]", "\u00e9", "0-2"},
    {"unicode_escape", "\\u00e9", "\u00e9", "0-2"},
    {"hex_escape_is_a_code_point", "\\xe9", "\u00e9", "0-2"},
    {"braced_unicode_escape", "\\u{1F600}", "\U0001F600", "0-4"},
    {"surrogate_pair_escape", "\\uD83D\\uDE00", "\U0001F600", "0-4"},
    {"range_of_code_points", "[\U0001F600-\U0001F602]", "\U0001F601", "0-4"},
    {"stray_byte_is_a_character", ".", "\xff", "0-1"},
    {"stray_byte_in_negated_class", "[^a]", "\xff", "0-1"},
    {"stray_byte_is_not_a_code_point", "\\xff", "\xff", ""},
    {"stray_byte_between", "a.b", "a\xc3" "b", "0-3"},
};

class Match : public ::testing::TestWithParam<MatchCase> {};

// Each row is checked twice against the same expected string, first with the matcher and then with
// the reference, so a failure tells which of the two disagrees with the table.
TEST_P(Match, FindsWhatEcmaScriptFinds) {
    const MatchCase& c = GetParam();
    Expression expression;
    ASSERT_EQ(expression.compile(c.expression), Status::kOk) << expression.error();
    bool found = false;
    std::vector<Span> groups;
    ASSERT_EQ(expression.search(c.text, 0, found, groups), Status::kOk);
    EXPECT_EQ(found ? spansText(groups) : "", c.expected);

    // Only the first of the reference's matches is compared, as a single search from position 0
    // reports no more than that one.
    const pattern_testing::Result reference = pattern_testing::matchAll(c.expression, c.text, true, kReferenceBudget);
    ASSERT_TRUE(reference.compiled);
    ASSERT_FALSE(reference.exhausted);
    EXPECT_EQ(reference.matches.empty() ? "" : spansText(reference.matches.front()), c.expected) << "the reference";
}

// The row's name becomes part of the test's name, so it must be unique within the table and hold
// only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Pattern, Match, ::testing::ValuesIn(kMatches),
                         [](const ::testing::TestParamInfo<MatchCase>& info) { return std::string(info.param.name); });

// The count includes empty matches, so it can be larger than the number of characters in the text:
// "x*" on "abc" matches four times, before each letter and at the end.
struct ReplaceCase {
    const char* name;
    const char* expression;
    std::string text;
    const char* replacement;
    std::string expected;
    std::size_t matches;
};

std::ostream& operator<<(std::ostream& out, const ReplaceCase& c) {
    return out << c.name << ": \"" << c.text << "\".replace(/" << c.expression << "/g, \"" << c.replacement << "\")";
}

const ReplaceCase kReplaces[] = {
    {"every_match", "o", "foo boo", "0", "f00 b00", 4},
    {"no_match_keeps_text", "q", "abc", "-", "abc", 0},
    {"groups_by_number", "(\\w+)@(\\w+)", "me@host", "$2 at $1", "host at me", 1},
    {"whole_match", "b+", "abbc", "[$&]", "a[bb]c", 1},
    {"before_and_after", "b", "abc", "[$`|$']", "a[a|c]c", 1},
    {"dollar", "b", "abc", "$$", "a$c", 1},
    {"dollar_zero_stays", "b", "abc", "$0", "a$0c", 1},
    {"two_digits_past_the_groups", "(b)", "abc", "$10", "ab0c", 1},
    {"two_digits_naming_a_group", "(b)", "abc", "<$01>", "a<b>c", 1},
    {"two_digits_zero", "(b)", "abc", "$00", "a$00c", 1},
    {"group_past_the_groups_stays", "(b)", "abc", "$2", "a$2c", 1},
    {"group_that_took_no_part", "(x)?b", "abc", "[$1]", "a[]c", 1},
    {"named_reference_stays", "b", "abc", "$<n>", "a$<n>c", 1},
    {"other_dollar_stays", "b", "abc", "$x$", "a$x$c", 1},
    {"empty_matches_between_characters", "x*", "abc", "-", "-a-b-c-", 4},
    {"empty_match_after_a_match", "b*", "abc", "-", "-a--c-", 4},
    {"empty_match_steps_over_a_whole_character", "x*", "\u00e9", "-", "-\u00e9-", 2},
    {"empty_alternative_first", "(?:|a)", "a", "-", "-a-", 2},
    {"empty_alternative_second", "a|", "ab", "-", "--b-", 3},
    {"start_once", "^", "abc", "-", "-abc", 1},
    {"end_once", "$", "abc", "-", "abc-", 1},
    {"word_boundaries", "\\b", "ab cd", "|", "|ab| |cd|", 4},
    {"anchored_start_once", "^a", "aaa", "b", "baa", 1},
    {"group_per_match", "(a)|b", "ab", "[$1]", "[a][]", 2},
    {"link_with_group", "(\\w+)\\.pdf$", "https://example.com/door.pdf", "$1.html", "https://example.com/door.html", 1},
    {"code_points_in_groups", "(\u00e9+)", "a\u00e9\u00e9b", "<$1>", "a<\u00e9\u00e9>b", 1},
    {"replacement_in_utf8", "b", "abc", "\u00e9", "a\u00e9c", 1},
    {"loop_of_empty_iterations", "(a*)*", "b", "<$1>", "<>b<>", 2},
};

class Replace : public ::testing::TestWithParam<ReplaceCase> {};

TEST_P(Replace, ReplacesAsEcmaScriptDoes) {
    const ReplaceCase& c = GetParam();
    Expression expression;
    ASSERT_EQ(expression.compile(c.expression), Status::kOk) << expression.error();
    // Both outputs start with values that no row expects, so the test also shows that replaceAll
    // overwrites them, even when nothing matches and the text comes back unchanged.
    std::string result = "left over";
    std::size_t matches = 99;
    ASSERT_EQ(expression.replaceAll(c.text, c.replacement, result, matches), Status::kOk);
    EXPECT_EQ(result, c.expected);
    EXPECT_EQ(matches, c.matches);

    // The reference only supplies the spans; replaced() then builds the text from them. Comparing
    // the count before the text helps tell a wrong match from a wrong expansion of the
    // replacement.
    const pattern_testing::Result reference = pattern_testing::matchAll(c.expression, c.text, false, kReferenceBudget);
    ASSERT_TRUE(reference.compiled);
    ASSERT_FALSE(reference.exhausted);
    EXPECT_EQ(reference.matches.size(), c.matches) << "the reference";
    EXPECT_EQ(pattern_testing::replaced(c.text, reference.matches, c.replacement), c.expected) << "the reference";
}

INSTANTIATE_TEST_SUITE_P(Pattern, Replace, ::testing::ValuesIn(kReplaces),
                         [](const ::testing::TestParamInfo<ReplaceCase>& info) { return std::string(info.param.name); });

// findAll gives each match with its groups, in order, and stops when the sink says so.
TEST(PatternFindAll, GivesEveryMatchInOrderAndStopsWhenAsked) {
    Expression expression;
    ASSERT_EQ(expression.compile("(\\d)(x)?"), Status::kOk);
    // The sink is told the number of groups because onMatch gets a bare pointer to the spans, with
    // no length.
    pattern_test::KeepAll all(expression.groupCount());
    ASSERT_EQ(expression.findAll("1x 2 3x", all), Status::kOk);
    std::vector<std::string> texts;
    for (const auto& match : all.matches) texts.push_back(spansText(match));
    // The second match, "2" at 3-4, has no "x" after it, so its second group is "-" and doesn't
    // keep the 1-2 of the match before.
    EXPECT_EQ(texts, (std::vector<std::string>{"0-2 0-1 1-2", "3-4 3-4 -", "5-7 5-6 6-7"}));

    class FirstTwo final : public pattern::MatchSink {
    public:
        // Returning false ends the search. The first call counts to 1 and returns true, the second
        // counts to 2 and returns false, so the remaining digits of "1 2 3 4" are never reported.
        // Stopping this way still counts as kOk.
        bool onMatch(const Span*) override { return ++seen < 2; }
        int seen = 0;
    } firstTwo;
    ASSERT_EQ(expression.findAll("1 2 3 4", firstTwo), Status::kOk);
    EXPECT_EQ(firstTwo.seen, 2);
}

// A search from a later position: the leftmost match from there, with ^ still the start of the
// text and \b seeing the character before.
TEST(PatternSearch, FromALaterPositionSeesWhatComesBefore) {
    struct Row {
        const char* expression;
        std::size_t from;
        const char* expected;
    };
    // The results are offsets into the whole text, not distances from the starting position: "b"
    // searched from 2 is found at 3-4. The text is 4 bytes long, so 4 is the last position where
    // the empty expression can match.
    const Row rows[] = {
        {"b", 2, "3-4"},       // in "abab": the first b is before the start
        {"^a", 1, ""},         // ^ is the start of the text, not of the search
        {"\\bb", 1, ""},       // a b after a is inside a word
        {"\\Bb", 1, "1-2"},
        {"", 4, "4-4"},        // the end of the text is a position too
        {"", 5, ""},           // past it nothing is found
    };
    for (const Row& row : rows) {
        Expression expression;
        ASSERT_EQ(expression.compile(row.expression), Status::kOk);
        // Starts as true so that the rows expecting no match also check that search() sets it to
        // false.
        bool found = true;
        std::vector<Span> groups;
        ASSERT_EQ(expression.search("abab", row.from, found, groups), Status::kOk);
        EXPECT_EQ(found ? spansText(groups) : "", row.expected) << row.expression << " from " << row.from;
    }
}

}  // namespace
