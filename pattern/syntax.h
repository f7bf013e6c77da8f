// The parsed form of an expression: a tree of nodes kept in one array, children by index, so
// that building and freeing it never recurses. Parsing keeps the open groups on a stack of its
// own and refuses nesting deeper than kMostNesting, which bounds the depth of the tree (at most
// four nodes a level) and so the recursion of every walk over it.
// Threads: no state.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "pattern/pattern.h"

namespace pattern {

/// A closed range of characters (utf8.h numbers them).
struct CharacterRange {
    char32_t first;
    char32_t last;
};

/// Sorted, disjoint ranges that do not touch: a set of characters.
using CharacterSet = std::vector<CharacterRange>;

enum class NodeKind : std::uint8_t {
    kEmpty,        // matches the empty text
    kCharacter,    // one character
    kClass,        // one character of a set
    kAssertion,    // a condition on the position
    kGroup,        // a capturing group around its child
    kSequence,     // its children one after the other (two or more)
    kAlternation,  // one of its children, the first preferred (two or more)
    kRepeat,       // its child repeated
};

enum class Assertion : std::uint8_t { kTextStart, kTextEnd, kWordBoundary, kNotWordBoundary };

constexpr std::uint32_t kUnbounded = 0xFFFFFFFFu;

struct Node {
    NodeKind kind = NodeKind::kEmpty;
    char32_t character = 0;           // kCharacter
    std::uint32_t set = 0;            // kClass: index into SyntaxTree::sets
    Assertion assertion = Assertion::kTextStart;
    std::uint32_t group = 0;          // kGroup: its number, from 1
    std::uint32_t min = 0;            // kRepeat: iterations at least
    std::uint32_t max = 0;            // kRepeat: at most, or kUnbounded
    bool greedy = true;               // kRepeat
    // The groups inside the node, numbers [firstGroup, endGroup): those a quantifier resets at
    // each iteration.
    std::uint32_t firstGroup = 0;
    std::uint32_t endGroup = 0;
    std::vector<std::uint32_t> children;
};

struct SyntaxTree {
    std::vector<Node> nodes;
    std::vector<CharacterSet> sets;
    std::uint32_t root = 0;
    std::uint32_t groups = 0;  // capturing groups, numbered 1..groups
};

/// Parses `source` into `tree`. kOk, or kSyntax / kTooDeep with `error` saying what is wrong and
/// where. Throws std::bad_alloc only.
Status parse(std::string_view source, SyntaxTree& tree, std::string& error);

/// The characters `.` matches: all but the line terminators.
CharacterSet anyButLineEnds();

}  // namespace pattern
