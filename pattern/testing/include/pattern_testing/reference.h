// The pattern library's test interface, for its tests and fuzz target.
//
// A second matcher of the library's expressions to check the linear one against: it
// backtracks over the parsed expression exactly as ECMAScript's definition of regular
// expressions reads (each quantifier a RepeatMatcher, groups reset at each iteration, an
// iteration past the minimum failing when it matched nothing), with no shortcut of its own.
// Its time grows exponentially with the text, and its depth of recursion with the match, so it
// takes a budget of steps, stops past a depth far below any stack's, and says when it gave up. Beside it, what an expression is made of, where the standard library's matcher
// reads it otherwise.
// Threads: no state; any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "pattern/pattern.h"

namespace pattern_testing {

/// One match: groupCount + 1 spans, the whole match first.
using Groups = std::vector<pattern::Span>;

struct Result {
    bool compiled = false;   // false when the expression does not parse (nothing else is set)
    bool exhausted = false;  // the budget or the depth ran out: nothing below is known
    std::vector<Groups> matches;  // in text order, as findAll gives them
};

/// The matches of `expression` in `text` that a global ECMAScript replace goes through, or only
/// the first when `firstOnly`, within `budget` steps.
Result matchAll(std::string_view expression, std::string_view text, bool firstOnly, std::uint64_t budget);

/// What ECMAScript's replace of every match makes of `text` with `replacement` given those
/// matches (the rules of Expression::replaceAll, applied without its code).
std::string replaced(std::string_view text, const std::vector<Groups>& matches, std::string_view replacement);

/// What of a parsed expression the standard library's ECMAScript matcher reads otherwise.
struct Shape {
    bool parsed = false;
    /// A quantifier over an atom that can match the empty text: it lets such iterations match.
    bool quantifiesEmpty = false;
    /// [] or [^], which it does not read as ECMAScript does.
    bool emptyOrFullClass = false;
    /// Per group (0 the whole match): false for a group inside a repetition that an iteration
    /// can pass by; it keeps what such a group held in an earlier iteration.
    std::vector<bool> keptAlike;
};
Shape shapeOf(std::string_view expression);

/// Whether byte `at` of `text` begins a character as the library splits texts (or is its end).
bool startsCharacter(std::string_view text, std::size_t at);

}  // namespace pattern_testing
