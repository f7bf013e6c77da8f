#include <algorithm>

#include "program.h"

namespace pattern {

bool ClassTable::contains(char32_t c) const {
    if (c < 128) return (ascii[c >> 6] >> (c & 63)) & 1u;
    auto after = std::upper_bound(ranges.begin(), ranges.end(), c,
                                  [](char32_t value, const CharacterRange& range) { return value < range.first; });
    return after != ranges.begin() && c <= (after - 1)->last;
}

namespace {

// Sizes grow by products of counts; they stop at kHuge, far past every bound.
constexpr std::uint64_t kHuge = std::uint64_t(1) << 62;
std::uint64_t add(std::uint64_t a, std::uint64_t b) { return std::min(kHuge, a + b); }
std::uint64_t times(std::uint64_t a, std::uint64_t b) {
    if (a == 0 || b == 0) return 0;
    return a > kHuge / b ? kHuge : a * b;
}

// What a node compiles to, at depth 0: one scope deeper, each instruction has one state more.
struct Cost {
    std::uint64_t states = 0;        // of its instructions
    std::uint64_t instructions = 0;
    std::uint64_t cleared = 0;       // slots its clears set
    std::uint64_t characters = 0;    // instructions that match a character

    void addTimes(std::uint64_t count, const Cost& part) {
        states = add(states, times(count, part.states));
        instructions = add(instructions, times(count, part.instructions));
        cleared = add(cleared, times(count, part.cleared));
        characters = add(characters, times(count, part.characters));
    }
    // Instructions of their own, at `depth`.
    void addInstructions(std::uint64_t count, std::uint64_t depth) {
        states = add(states, times(count, depth + 1));
        instructions = add(instructions, count);
    }
    Cost deeper() const {
        Cost shifted = *this;
        shifted.states = add(states, instructions);
        return shifted;
    }
};

class Compiler {
public:
    Compiler(const SyntaxTree& tree, Program& program)
        : mTree(tree), mProgram(program), mNullable(tree.nodes.size(), 0) {
        markNullable(tree.root);
    }

    // The cost of a node, computed without compiling it, so that a repetition too large to
    // compile is refused before anything is made.
    Cost cost(std::uint32_t index) const;
    void emit(std::uint32_t index, std::uint32_t depth);

private:
    // Whether the node can match the empty text (assertions are taken to hold). Recursion at
    // most as deep as the tree, as for cost and emit.
    bool markNullable(std::uint32_t index);
    bool nullable(std::uint32_t index) const { return mNullable[index] != 0; }

    std::uint32_t here() const { return static_cast<std::uint32_t>(mProgram.code.size()); }
    std::uint32_t push(std::uint32_t depth, Op op, std::uint32_t x = 0, std::uint32_t y = 0) {
        mProgram.code.push_back(Instruction{op, x, y});
        mProgram.depth.push_back(depth);
        return here() - 1;
    }
    // The slots a repetition clears before an iteration: those of the groups it holds.
    static std::uint32_t clearedSlots(const Node& repeat) { return 2 * (repeat.endGroup - repeat.firstGroup); }
    void emitClear(const Node& repeat, std::uint32_t depth) {
        if (clearedSlots(repeat) == 0) return;
        push(depth, Op::kClear, 2 * repeat.firstGroup, clearedSlots(repeat));
        mProgram.size += clearedSlots(repeat);
    }
    void setSplit(std::uint32_t split, bool greedy, std::uint32_t iterate, std::uint32_t leave) {
        mProgram.code[split].x = greedy ? iterate : leave;
        mProgram.code[split].y = greedy ? leave : iterate;
    }
    void emitRepeat(const Node& repeat, std::uint32_t depth);

    const SyntaxTree& mTree;
    Program& mProgram;
    std::vector<char> mNullable;
};

bool Compiler::markNullable(std::uint32_t index) {
    const Node& node = mTree.nodes[index];
    bool result = false;
    switch (node.kind) {
    case NodeKind::kEmpty:
    case NodeKind::kAssertion: result = true; break;
    case NodeKind::kCharacter:
    case NodeKind::kClass: result = false; break;
    case NodeKind::kGroup: result = markNullable(node.children.front()); break;
    case NodeKind::kSequence:
        result = true;
        for (const std::uint32_t child : node.children) result = markNullable(child) && result;
        break;
    case NodeKind::kAlternation:
        for (const std::uint32_t child : node.children) result = markNullable(child) || result;
        break;
    case NodeKind::kRepeat: result = markNullable(node.children.front()) || node.min == 0; break;
    }
    mNullable[index] = result ? 1 : 0;
    return result;
}

Cost Compiler::cost(std::uint32_t index) const {
    const Node& node = mTree.nodes[index];
    Cost total;
    switch (node.kind) {
    case NodeKind::kEmpty: return total;
    case NodeKind::kCharacter:
    case NodeKind::kClass:
        total.addInstructions(1, 0);
        total.characters = 1;
        return total;
    case NodeKind::kAssertion: total.addInstructions(1, 0); return total;
    case NodeKind::kGroup:
        total = cost(node.children.front());
        total.addInstructions(2, 0);
        return total;
    case NodeKind::kSequence:
    case NodeKind::kAlternation:
        for (const std::uint32_t child : node.children) total.addTimes(1, cost(child));
        if (node.kind == NodeKind::kAlternation) total.addInstructions(2 * (node.children.size() - 1), 0);
        return total;
    case NodeKind::kRepeat: {
        const Cost body = cost(node.children.front());
        const std::uint64_t slots = clearedSlots(node);
        // An iteration: the clear of its groups (counted for first copies too) and the body;
        // past the minimum, where the body can match the empty text, a scope one level
        // deeper, closed by kIterationEnd.
        Cost plain = body;
        if (slots > 0) plain.addInstructions(1, 0);
        plain.cleared = add(plain.cleared, slots);
        Cost optional = plain;
        if (nullable(node.children.front())) {
            optional = body.deeper();
            optional.addInstructions(slots > 0 ? 2 : 1, 1);
            optional.cleared = add(optional.cleared, slots);
        }
        if (node.max == kUnbounded) {
            // The loop: its split and jump back around an optional iteration, after the copies.
            total.addTimes(node.min, plain);
            total.addTimes(1, optional);
            total.addInstructions(2, 0);
        } else {
            total.addTimes(node.min, plain);
            total.addTimes(node.max - node.min, optional);
            total.addInstructions(node.max - node.min, 0);  // their splits
        }
        return total;
    }
    }
    return total;
}

void Compiler::emit(std::uint32_t index, std::uint32_t depth) {
    const Node& node = mTree.nodes[index];
    switch (node.kind) {
    case NodeKind::kEmpty: return;
    case NodeKind::kCharacter: push(depth, Op::kCharacter, node.character); return;
    case NodeKind::kClass: push(depth, Op::kClass, node.set); return;
    case NodeKind::kAssertion: push(depth, Op::kAssert, static_cast<std::uint32_t>(node.assertion)); return;
    case NodeKind::kGroup:
        push(depth, Op::kSave, 2 * node.group);
        emit(node.children.front(), depth);
        push(depth, Op::kSave, 2 * node.group + 1);
        return;
    case NodeKind::kSequence:
        for (const std::uint32_t child : node.children) emit(child, depth);
        return;
    case NodeKind::kAlternation: {
        std::vector<std::uint32_t> jumps;
        for (std::size_t i = 0; i + 1 < node.children.size(); ++i) {
            const std::uint32_t split = push(depth, Op::kSplit, here() + 1);
            emit(node.children[i], depth);
            jumps.push_back(push(depth, Op::kJump));
            mProgram.code[split].y = here();
        }
        emit(node.children.back(), depth);
        for (const std::uint32_t jump : jumps) mProgram.code[jump].x = here();
        return;
    }
    case NodeKind::kRepeat: emitRepeat(node, depth); return;
    }
}

// The iterations up to the minimum may match the empty text; those past it may not, as in
// ECMAScript, where such an iteration fails and the matcher tries what comes after it instead.
// Where the atom can match the empty text, each of those iterations is a scope (program.h);
// where it cannot, no iteration ends empty, and a loop is its atom and a split back.
void Compiler::emitRepeat(const Node& repeat, std::uint32_t depth) {
    const std::uint32_t body = repeat.children.front();
    const bool greedy = repeat.greedy;
    const bool scoped = nullable(body);
    auto copy = [&](bool first) {
        if (!first) emitClear(repeat, depth);
        emit(body, depth);
    };
    // An iteration past the minimum, after its split.
    auto optional = [&] {
        const std::uint32_t inside = scoped ? depth + 1 : depth;
        emitClear(repeat, inside);
        emit(body, inside);
        if (scoped) push(inside, Op::kIterationEnd, inside);
    };
    if (repeat.max == kUnbounded && (scoped || repeat.min == 0)) {
        for (std::uint32_t i = 0; i < repeat.min; ++i) copy(i == 0);
        const std::uint32_t split = push(depth, Op::kSplit);
        optional();
        push(depth, Op::kJump, split);
        setSplit(split, greedy, split + 1, here());
        return;
    }
    if (repeat.max == kUnbounded) {
        for (std::uint32_t i = 0; i + 1 < repeat.min; ++i) copy(i == 0);
        const std::uint32_t start = here();
        emitClear(repeat, depth);
        emit(body, depth);
        const std::uint32_t split = push(depth, Op::kSplit);
        setSplit(split, greedy, start, here());
        return;
    }
    for (std::uint32_t i = 0; i < repeat.min; ++i) copy(i == 0);
    std::vector<std::uint32_t> splits;
    for (std::uint32_t i = repeat.min; i < repeat.max; ++i) {
        splits.push_back(push(depth, Op::kSplit));
        optional();
    }
    for (const std::uint32_t split : splits) setSplit(split, greedy, split + 1, here());
}

ClassTable table(const CharacterSet& set) {
    ClassTable t;
    t.ranges = set;
    for (const CharacterRange& range : set)
        for (char32_t c = range.first; c <= range.last && c < 128; ++c) t.ascii[c >> 6] |= std::uint64_t(1) << (c & 63);
    return t;
}

}  // namespace

Status compileTree(const SyntaxTree& tree, Program& program, std::string& error) {
    program = Program{};
    Compiler compiler(tree, program);
    const Cost cost = compiler.cost(tree.root);
    // Two saves of the whole match and the match.
    const std::uint64_t size = add(add(cost.states, cost.cleared), 3);
    if (size > kMostProgramSize) {
        error = "the expression is too large: it would compile to " +
                (size >= kHuge ? std::string("more than 10^18") : std::to_string(size)) + " steps, more than " +
                std::to_string(kMostProgramSize) + " (counted repetitions {n,m} repeat what they hold)";
        return Status::kTooLarge;
    }
    const std::uint64_t slots = 2 * (std::uint64_t(tree.groups) + 1);
    if (times(add(times(cost.characters, 2), 1), slots) > kMostCapturePositions) {
        error = "the expression is too large: its " + std::to_string(tree.groups) + " groups and " +
                std::to_string(cost.characters) + " characters to match would take more than " +
                std::to_string(kMostCapturePositions) + " positions to follow";
        return Status::kTooLarge;
    }
    program.groups = tree.groups;
    for (const CharacterSet& set : tree.sets) program.classes.push_back(table(set));
    program.code.push_back(Instruction{Op::kSave, 0, 0});
    program.depth.push_back(0);
    compiler.emit(tree.root, 0);
    program.code.push_back(Instruction{Op::kSave, 1, 0});
    program.depth.push_back(0);
    program.code.push_back(Instruction{Op::kMatch, 0, 0});
    program.depth.push_back(0);
    program.firstState.reserve(program.code.size());
    for (const std::uint32_t depth : program.depth) {
        program.firstState.push_back(static_cast<std::uint32_t>(program.states));
        program.states += depth + 1;
    }
    program.size += program.states;
    return Status::kOk;
}

}  // namespace pattern
