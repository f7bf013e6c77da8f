// The compiled form of an expression: instructions of a machine that follows every way of
// matching at once (machine.h), each way a thread with a program counter and the positions of
// the group bounds it has passed. The instructions of one thread run in the order of the
// preferences a backtracking matcher keeps: a split's first target before its second.
//
// An iteration of a quantifier past its minimum must not match the empty text. Where the
// quantified atom can match it, each such iteration is a scope: its instructions lie one scope
// deeper than the quantifier, and it ends with kIterationEnd. A thread carries, beside its
// program counter, how many of the scopes around it (from the outermost) have seen a character
// since their iteration began; since an iteration holds the iterations inside it, those are
// always the outer ones. An iteration ends only if its own scope is among them. Two threads at
// one instruction, position and count can do exactly the same from there on, which is what
// lets the machine keep the preferred one alone.
// Threads: a Program does not change once compiled.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "pattern/pattern.h"
#include "syntax.h"

namespace pattern {

enum class Op : std::uint8_t {
    kCharacter,   // the character x, then the next instruction
    kClass,       // one character of sets[x], then the next instruction
    kAssert,      // goes on only where Assertion(x) holds
    kJump,        // to x
    kSplit,       // to x, and with less preference to y
    kSave,        // the position into capture slot x
    kClear,       // capture slots x to x + y - 1 to "no position"
    kIterationEnd,  // ends an iteration of the scope at depth x, unless it saw no character
    kMatch,       // the whole expression matched
};

struct Instruction {
    Op op;
    std::uint32_t x;
    std::uint32_t y;
};

/// A set of characters with a fast test for ASCII.
struct ClassTable {
    CharacterSet ranges;
    std::uint64_t ascii[2] = {0, 0};
    bool contains(char32_t c) const;
};

struct Program {
    std::vector<Instruction> code;  // starts at 0
    std::vector<std::uint32_t> depth;      // of each instruction: the scopes around it
    std::vector<std::uint32_t> firstState; // of each instruction: its states are
                                           // firstState .. firstState + depth
    std::size_t states = 0;                // instructions, each with depth + 1 states
    std::vector<ClassTable> classes;
    std::size_t groups = 0;          // capturing groups; slots are 2 x (groups + 1)
    std::size_t size = 0;            // states and cleared slots, as kMostProgramSize counts
    std::size_t slots() const { return 2 * (groups + 1); }
};

/// Compiles a parsed expression. kOk, or kTooLarge with `error` saying which bound it would
/// pass. Throws std::bad_alloc only.
Status compileTree(const SyntaxTree& tree, Program& program, std::string& error);

}  // namespace pattern
