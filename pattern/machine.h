// The matcher: a machine that runs every thread of a program over the text together, one
// character at a time, in the order of their preference. A thread that reaches a state (an
// instruction and its count of scopes, program.h) another, preferred thread reached at the same
// position ends there: whatever it could still do, the preferred one does first. So each
// position costs at most one run of each state, and a search is linear in the text.
//
// A search's threads share one generation; when it finds a match, findAll starts the next
// search where that match ends, as a younger generation running beside it. From the next
// position on, the younger one gives way to every thread of the older ones: if the older search
// keeps its match, those threads all fail, and so would the younger one's in their place; if
// it finds a preferred match later, the younger generation is dropped and starts again after
// the new match. Every match is so found in one pass over the text, where searching anew after
// each match could take a time quadratic in the text.
// Threads: no state of its own; a Program is only read.
#pragma once

#include <cstddef>
#include <string_view>

#include "pattern/pattern.h"
#include "program.h"

namespace pattern {

enum class ScanMode {
    kFirst,  // the leftmost match only
    kAll,    // every match, as findAll describes
};

/// Runs `program` over `text` from byte `from` (at most text.size()), giving each match to
/// `sink` in text order until the sink returns false. Adds its steps to `work` when given.
/// Throws std::bad_alloc only.
void scan(const Program& program, std::string_view text, std::size_t from, ScanMode mode, MatchSink& sink,
          Work* work);

}  // namespace pattern
