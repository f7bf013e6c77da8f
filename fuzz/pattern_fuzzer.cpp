// Fuzz target: the pattern library's linear matcher against two others. The bytes become an
// expression (mostly from a table of pieces of the syntax, else taken as they are), a text and
// a replacement.
//
// Every expression that compiles must give, for every input: matches in text order that do
// not overlap, start and end on characters, and hold their groups; work within the header's
// bound; and the very matches, groups and replacement of the backtracking reference
// (pattern_testing/reference.h), whenever that ends within its budget.
//
// Where the standard library's ECMAScript matcher is known to read an expression as ECMAScript
// does, its first match and every later one, searched from where the last ended, must be ours
// too. It is not asked about what it reads otherwise: a quantifier over an atom that can match
// the empty text (it lets such an iteration match, ECMAScript does not), a group inside a
// repetition that an iteration can pass by (it keeps the group of an earlier iteration,
// ECMAScript resets it), texts or expressions beyond ASCII (it matches bytes), and what
// ECMAScript added after it ([^] and [], \u{...}). It runs on short texts only, where its
// backtracking stays small.
#include <cstdint>
#include <regex>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "pattern/pattern.h"
#include "pattern_testing/reference.h"

namespace {

using pattern::Span;

constexpr std::uint64_t kReferenceBudget = 200000;
constexpr std::size_t kLongestText = 24;
constexpr std::size_t kLongestStandardText = 12;

const char* const kPieces[] = {
    "a", "b", "c", "x", "1", "-", ".", "\\d", "\\w", "\\s", "\\W", "\\D", "[ab]", "[^a]", "[a-c]", "[\\d-]",
    "\\.", "(", "(", "(", ")", ")", "(?:", "|", "|", "*", "+", "?", "*?", "+?", "??", "{2}", "{1,2}", "{0,1}",
    "{2,}", "{1,2}?", "{0,}", "^", "$", "\\b", "\\B", "\u00e9", "[^]", "\\u00e9", "a|", "(a)", "(b)",
};
const char* const kCharacters[] = {"a", "b", "c", "x", "1", " ", "-", ".", "_", "\n", "\r", "ab", "\u00e9", "\xff"};
const char* const kReplacements[] = {"-", "[$&]", "$1", "<$2$1>", "$$", "$`|$'", "$0", "$10", "$01",
                                     "$<x>", "x$", "", "$3", "\u00e9"};

std::string spans(const std::vector<Span>& groups) {
    std::string text;
    for (const Span& span : groups)
        text += span.matched() ? " " + std::to_string(span.begin) + "-" + std::to_string(span.end) : " -";
    return text;
}

class KeepAll final : public pattern::MatchSink {
public:
    explicit KeepAll(std::size_t groups) : mGroups(groups) {}
    bool onMatch(const Span* groups) override {
        matches.emplace_back(groups, groups + mGroups + 1);
        return true;
    }
    std::vector<std::vector<Span>> matches;

private:
    std::size_t mGroups;
};

bool isAscii(const std::string& text) {
    for (const char c : text)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

void compareWithStandard(const std::string& expression, const std::string& text,
                         const std::vector<std::vector<Span>>& ours) {
    if (text.size() > kLongestStandardText || !isAscii(text) || !isAscii(expression)) return;
    if (expression.find("\\u") != std::string::npos || expression.find("\\c") != std::string::npos ||
        expression.find("\\0") != std::string::npos || expression.find("\\x") != std::string::npos ||
        expression.find("[\\b") != std::string::npos)
        return;
    const pattern_testing::Shape shape = pattern_testing::shapeOf(expression);
    if (!shape.parsed || shape.quantifiesEmpty || shape.emptyOrFullClass) return;
    std::regex standard;
    try {
        standard.assign(expression, std::regex::ECMAScript);
    } catch (const std::regex_error&) {
        return;  // a form it does not read
    }
    // ECMAScript's replace loop with the standard matcher: each search from where the last
    // match ended, seeing the text before it.
    std::size_t lastIndex = 0;
    std::size_t index = 0;
    while (lastIndex <= text.size()) {
        std::cmatch found;
        const auto flags = lastIndex > 0 ? std::regex_constants::match_prev_avail : std::regex_constants::match_default;
        const bool matched = std::regex_search(text.data() + lastIndex, text.data() + text.size(), found, standard, flags);
        FUZZ_CHECK(matched == (index < ours.size()),
                   "/" + expression + "/ on \"" + text + "\": match " + std::to_string(index) +
                       (matched ? " found only by the standard matcher" : " not found by the standard matcher"));
        if (!matched) break;
        const std::vector<Span>& mine = ours[index];
        FUZZ_CHECK(found.size() == mine.size(), "group counts");
        for (std::size_t g = 0; g < mine.size(); ++g) {
            if (!shape.keptAlike[g]) continue;
            Span theirs;
            if (found[g].matched)
                theirs = Span{static_cast<std::size_t>(found[g].first - text.data()),
                              static_cast<std::size_t>(found[g].second - text.data())};
            FUZZ_CHECK(theirs.begin == mine[g].begin && theirs.end == mine[g].end,
                       "/" + expression + "/ on \"" + text + "\" match " + std::to_string(index) + " group " +
                           std::to_string(g) + ": the standard matcher" + spans({theirs}) + ", ours" + spans({mine[g]}));
        }
        const Span whole = mine[0];
        lastIndex = whole.end;
        if (whole.begin == whole.end) ++lastIndex;  // ASCII: one byte is one character
        ++index;
    }
}

void run(FuzzInput& in) {
    const std::uint8_t settings = in.byte();
    std::string expression;
    if (settings & 1) {
        expression = in.text(40, 'a');
    } else {
        const std::size_t pieces = in.byte() % 16;
        for (std::size_t i = 0; i < pieces; ++i) expression += kPieces[in.byte() % (sizeof(kPieces) / sizeof(kPieces[0]))];
    }
    const std::string replacement = kReplacements[in.byte() % (sizeof(kReplacements) / sizeof(kReplacements[0]))];
    std::string text;
    if (settings & 2) {
        text = in.text(kLongestText, 'a');
    } else {
        while (!in.empty() && text.size() < kLongestText)
            text += kCharacters[in.byte() % (sizeof(kCharacters) / sizeof(kCharacters[0]))];
    }

    pattern::Expression compiled;
    const pattern::Status status = compiled.compile(expression);
    const pattern_testing::Result reference = pattern_testing::matchAll(expression, text, false, kReferenceBudget);
    FUZZ_CHECK((status == pattern::Status::kSyntax || status == pattern::Status::kTooDeep) == !reference.compiled,
               "/" + expression + "/: compiled and parsed disagree: " + compiled.error());
    if (status != pattern::Status::kOk) {
        FUZZ_CHECK(!compiled.error().empty(), "a refusal says why");
        return;
    }

    KeepAll all(compiled.groupCount());
    pattern::Work work;
    FUZZ_CHECK(compiled.findAll(text, all, &work) == pattern::Status::kOk, "findAll");
    FUZZ_CHECK(work.steps <= 10 * std::uint64_t(compiled.programSize()) * (text.size() + 1),
               "/" + expression + "/: " + std::to_string(work.steps) + " steps over " + std::to_string(text.size()) + " bytes");
    std::size_t done = 0;
    for (const std::vector<Span>& match : all.matches) {
        const Span whole = match[0];
        FUZZ_CHECK(whole.matched() && whole.begin >= done && whole.begin <= whole.end && whole.end <= text.size(),
                   "/" + expression + "/: matches in order" + spans(match));
        FUZZ_CHECK(pattern_testing::startsCharacter(text, whole.begin) && pattern_testing::startsCharacter(text, whole.end),
                   "matches on characters");
        for (const Span& group : match)
            FUZZ_CHECK(!group.matched() || (group.begin >= whole.begin && group.begin <= group.end && group.end <= whole.end),
                       "/" + expression + "/: groups inside the match" + spans(match));
        done = whole.end;
    }

    std::string result;
    std::size_t matches = 0;
    FUZZ_CHECK(compiled.replaceAll(text, replacement, result, matches) == pattern::Status::kOk, "replaceAll");
    FUZZ_CHECK(matches == all.matches.size(), "replaceAll and findAll count alike");

    bool found = false;
    std::vector<Span> first;
    FUZZ_CHECK(compiled.search(text, 0, found, first) == pattern::Status::kOk, "search");
    FUZZ_CHECK(found == !all.matches.empty() && (!found || spans(first) == spans(all.matches.front())),
               "/" + expression + "/: search and the first of findAll");

    if (!reference.exhausted) {
        FUZZ_CHECK(reference.matches.size() == all.matches.size(),
                   "/" + expression + "/ on \"" + text + "\": " + std::to_string(all.matches.size()) +
                       " matches, the reference " + std::to_string(reference.matches.size()));
        for (std::size_t i = 0; i < all.matches.size(); ++i)
            FUZZ_CHECK(spans(reference.matches[i]) == spans(all.matches[i]),
                       "/" + expression + "/ on \"" + text + "\" match " + std::to_string(i) + ": ours" +
                           spans(all.matches[i]) + ", the reference" + spans(reference.matches[i]));
        FUZZ_CHECK(pattern_testing::replaced(text, reference.matches, replacement) == result,
                   "/" + expression + "/ on \"" + text + "\" with \"" + replacement + "\": \"" + result + "\"");
    }
    compareWithStandard(expression, text, all.matches);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) { return 0; }

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzInput in(data, size);
    run(in);
    return 0;
}
