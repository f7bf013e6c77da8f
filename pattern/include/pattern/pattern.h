// Regular expressions of the ECMAScript syntax, less the constructs that only a backtracking
// matcher gives (back-references, look-ahead and look-behind), matched in time linear in the
// text for a given expression: each character of the text is looked at once, by at most one
// thread per state of the compiled expression. So no expression can make a search, or a
// replacement of every match, take more than a few times (text length) x (program size) steps,
// and the program's size is bounded.
//
// The matches and groups are those a backtracking ECMAScript matcher gives: the leftmost match,
// and of the matches starting there the one the expression prefers as written (alternatives in
// order, greedy quantifiers taking as much as they can and lazy ones as little, and a quantifier
// iteration beyond its minimum never matching the empty text); a group inside a quantifier
// holds what it matched in the last iteration, and nothing when that iteration did not reach it.
//
// Texts and expressions are UTF-8, matched code point by code point: `.`, a class or an escape
// matches one whole character, never part of one, so that replacements keep the text UTF-8. A
// byte of the text that does not begin a well-formed UTF-8 sequence counts as one character of
// its own, which `.`, negated classes and \D \W \S match and nothing else does.
//
// The syntax:
//   literals, and the escapes \\ \/ \- \. \* ... of the punctuation, \n \r \t \f \v \0 \cX \xHH
//   \uHHHH (a surrogate pair of them is one character) \u{H...}
//   .  (any character but \n \r U+2028 U+2029)
//   [abc] [^abc] [a-z] with the escapes above, \b (backspace) and \d \w \s \D \W \S inside;
//   [] matches nothing and [^] any character
//   \d \w \s \D \W \S  (ASCII digits, ASCII word characters, ECMAScript white space and line ends)
//   ^ $ (start and end of the text) \b \B (word boundary and its opposite)
//   ( ) (?: ) |
//   * + ? {n} {n,} {n,m} and their lazy forms *? +? ?? {n}? {n,}? {n,m}?
// Refused, with a message saying what and where: back-references (\1, \k<name>), look-ahead
// and look-behind ((?= (?! (?<= (?<!), named groups ((?<name>), flags and other group kinds,
// Unicode property escapes (\p \P), POSIX classes ([:alpha:]), a { that starts no repetition,
// a quantifier with nothing to repeat, unknown escapes (\q, \<) and anything else unknown.
//
// Ownership: an Expression owns its compiled program. Threads: a compiled Expression may be
// searched from several threads at once (searches keep their state in the call); compile() and
// moves need it to themselves. No call throws: failures are statuses.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace pattern {

/// What a call did.
enum class Status {
    kOk,
    kSyntax,       // not an expression of the syntax above; error() says what and where
    kTooDeep,      // groups nested deeper than kMostNesting
    kTooLarge,     // the program or its searches' captures would pass their bounds
    kOutOfMemory,  // an allocation failed
    kNotCompiled,  // a search with an expression that holds no compiled program
};

/// How deeply groups may nest.
constexpr std::size_t kMostNesting = 1000;
/// How large the compiled program may be, in the states a search may visit at one position: each
/// instruction counts once, and once more for every iteration around it of a quantifier over an
/// atom that can match the empty text; each reset of a group's bounds at an iteration counts
/// two. Counted repetition ({n,m}) repeats its atom's instructions.
constexpr std::size_t kMostProgramSize = 100000;
/// How many positions the threads of one search may hold at once: (2 x the instructions that
/// match a character + 1) x 2 x (groups + 1), 8 MiB of them on 64-bit systems.
constexpr std::size_t kMostCapturePositions = std::size_t(1) << 20;

/// What a group matched: byte offsets [begin, end) into the text; both kNoPosition when it took
/// no part in the match.
struct Span {
    static constexpr std::size_t kNoPosition = static_cast<std::size_t>(-1);
    std::size_t begin = kNoPosition;
    std::size_t end = kNoPosition;
    bool matched() const { return begin != kNoPosition; }
};

/// The work a search did, for callers that bound or measure it: one step for every
/// instruction the matcher ran and every thread it moved over a character. A search of a text
/// of n bytes takes at most 4 x programSize() x (n + 1) steps; so does findAll, and a
/// replacement of every match.
struct Work {
    std::uint64_t steps = 0;
};

/// Receives matches in text order. `groups` points to groupCount() + 1 spans, the whole match
/// first; it is valid during the call only. Returns false to stop the search. Must not throw.
class MatchSink {
public:
    virtual bool onMatch(const Span* groups) = 0;

protected:
    ~MatchSink() = default;
};

struct Program;

class Expression {
public:
    Expression() noexcept;
    ~Expression();
    Expression(Expression&& other) noexcept;
    Expression& operator=(Expression&& other) noexcept;
    Expression(const Expression&) = delete;
    Expression& operator=(const Expression&) = delete;

    /// Compiles `source`, replacing what the expression held. On kOk it is ready and error() is
    /// empty; otherwise it holds no program and error() says what is wrong and where (it is
    /// empty only with kOutOfMemory). Uses a bounded depth of the stack whatever the source.
    Status compile(std::string_view source) noexcept;

    bool compiled() const noexcept { return mProgram != nullptr; }
    const std::string& error() const noexcept { return mError; }
    /// The capturing groups, numbered 1.. in the order of their opening parentheses.
    std::size_t groupCount() const noexcept;
    /// The size of the program in the sense of kMostProgramSize.
    std::size_t programSize() const noexcept;

    /// The leftmost match that starts at or after byte `from` of `text` (a character boundary
    /// no further than the end; a later `from` finds nothing): `found` tells whether there is
    /// one, and `groups` then holds groupCount() + 1 spans, the whole match first. `from` is a
    /// start of search, not of the text: ^ matches at 0 only, and \b sees the character before.
    /// `work`, when given, has the steps added to it.
    Status search(std::string_view text, std::size_t from, bool& found, std::vector<Span>& groups,
                  Work* work = nullptr) const noexcept;

    /// Every match in `text`, as a global ECMAScript replace finds them: each search starts
    /// where the last match ended, and one character further after an empty match. Stops early
    /// when the sink returns false.
    Status findAll(std::string_view text, MatchSink& sink, Work* work = nullptr) const noexcept;

    /// `text` with every match that findAll finds replaced by `replacement`, in which
    ///   $$ is a $, $& the match, $` the text before it, $' the text after it,
    ///   $n and $nn (1 to 99) group n, or nothing when that group took no part in the match;
    ///   of two digits that name no group, only the first is taken when it names one;
    ///   any other $ (a $0, a group number beyond the groups, $<) stays as written.
    /// `matches` gets the number of matches. On any status but kOk, `result` is empty.
    Status replaceAll(std::string_view text, std::string_view replacement, std::string& result,
                      std::size_t& matches, Work* work = nullptr) const noexcept;

private:
    std::unique_ptr<Program> mProgram;
    std::string mError;
};

}  // namespace pattern
