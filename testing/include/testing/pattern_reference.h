// A second matcher of the expressions of pattern/pattern.h, for tests and the fuzzer to check
// the linear one against: it backtracks over the parsed expression exactly as ECMAScript's
// definition of regular expressions reads (each quantifier a RepeatMatcher, groups reset at
// each iteration, an iteration past the minimum failing when it matched nothing), with no
// shortcut of its own. Its time grows exponentially with the text, so it takes a budget of
// steps and says when it ran out.
// Threads: no state; any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "pattern/pattern.h"

namespace pattern_reference {

/// One match: groupCount + 1 spans, the whole match first.
using Groups = std::vector<pattern::Span>;

struct Result {
    bool compiled = false;   // false when the expression does not parse (nothing else is set)
    bool exhausted = false;  // the budget ran out: nothing below is known
    std::vector<Groups> matches;  // in text order, as findAll gives them
};

/// The matches of `expression` in `text` that a global ECMAScript replace goes through, or only
/// the first when `firstOnly`, within `budget` steps.
Result matchAll(std::string_view expression, std::string_view text, bool firstOnly, std::uint64_t budget);

/// What ECMAScript's replace of every match makes of `text` with `replacement` given those
/// matches (the rules of Expression::replaceAll, applied without its code).
std::string replaced(std::string_view text, const std::vector<Groups>& matches, std::string_view replacement);

}  // namespace pattern_reference
