/*
 * Finds matches by walking the syntax tree in continuation-passing style: each node is handed the
 * rest of the match as a function and calls it on the states it can reach, so a false return means
 * "try the next way". matchAll parses, then drives one Backtracker from successive start positions
 * and collects the spans; replaced expands a template over such spans without needing the tree.
 * shapeOf parses separately and only analyses the tree, computing which nodes can match nothing
 * before it visits the quantifiers. Positions throughout are byte offsets, advanced by whole
 * characters.
 */
#include "pattern_testing/reference.h"

#include <functional>

#include "syntax.h"
#include "utf8.h"

namespace pattern_testing {

namespace {

using pattern::Assertion;
using pattern::Node;
using pattern::NodeKind;
using pattern::Span;

constexpr std::size_t kNone = Span::kNoPosition;
// Far deeper than the short texts of tests and the fuzzer need; shallow enough for any stack.
constexpr std::size_t kMostDepth = 1000;

// A match state: where the match has got to, and the captures (two slots a group).
struct State {
    std::size_t end;
    // Group g keeps its begin in slot 2g and its end in slot 2g + 1, and both are set or cleared
    // together. Slots 0 and 1 stay kNone, since matchAt builds the whole match from its start and
    // the final end.
    std::vector<std::size_t> captures;
};
using Continuation = std::function<bool(const State&)>;

// One search over one tree and text. The step count is not reset between calls of matchAt, so the
// budget covers every start position together, and once exhausted the object stays so.
class Backtracker {
public:
    Backtracker(const pattern::SyntaxTree& tree, std::string_view text, std::uint64_t budget)
        : mTree(tree), mText(text), mBudget(budget) {}

    bool exhausted() const { return mSteps > mBudget; }

    // Continuations nest as deep as the match has got; past kMostDepth the search gives up, as
    // it does past its budget.
    class Depth {
    public:
        explicit Depth(Backtracker& b) : mB(b) {
            // Running out of depth is recorded as running out of steps, so exhausted() reports
            // both. match and repeat build their Depth before calling spend(), which therefore
            // fails at once and lets the recursion unwind.
            if (++mB.mDepth > kMostDepth) mB.mSteps = mB.mBudget + 1;
        }
        ~Depth() { --mB.mDepth; }
        Depth(const Depth&) = delete;
        Depth& operator=(const Depth&) = delete;

    private:
        Backtracker& mB;
    };

    // The match that starts at `start`, if any.
    bool matchAt(std::size_t start, Groups& groups) {
        State x{start, std::vector<std::size_t>(2 * (mTree.groups + 1), kNone)};
        State found;
        // The last continuation accepts any state, so the first path to reach it wins; the order
        // in which alternatives are tried is what makes it the preferred one. The state is copied
        // out because it lives in a frame about to be left.
        const bool matched = match(mTree.root, x, [&](const State& y) {
            found = y;
            return true;
        });
        // A match reported after the budget ran out is dropped: a preferred branch may have failed
        // only for lack of steps, letting a less preferred one succeed.
        if (!matched || exhausted()) return false;
        groups.assign(mTree.groups + 1, Span{});
        groups[0] = Span{start, found.end};
        for (std::uint32_t g = 1; g <= mTree.groups; ++g)
            if (found.captures[2 * g] != kNone) groups[g] = Span{found.captures[2 * g], found.captures[2 * g + 1]};
        return true;
    }

private:
    bool spend() { return ++mSteps <= mBudget; }
    friend class Depth;

    bool isWordAt(std::size_t at) const {
        return at < mText.size() && pattern::isWordByte(static_cast<unsigned char>(mText[at]));
    }

    // True when the node matches from x.end and c accepts what follows. States are passed as const
    // and changed only in copies, so a failed branch leaves nothing to undo.
    bool match(std::uint32_t index, const State& x, const Continuation& c) {
        const Depth depth(*this);
        if (!spend()) return false;
        const Node& node = mTree.nodes[index];
        switch (node.kind) {
        case NodeKind::kEmpty: return c(x);
        case NodeKind::kCharacter:
        case NodeKind::kClass: {
            if (x.end >= mText.size()) return false;
            const auto* bytes = reinterpret_cast<const unsigned char*>(mText.data());
            const pattern::Decoded d = pattern::decodeCharacter(bytes + x.end, bytes + mText.size());
            bool ok = false;
            if (node.kind == NodeKind::kCharacter) {
                ok = d.character == node.character;
            } else {
                // An empty set leaves ok false, so such a class matches no character.
                for (const pattern::CharacterRange& r : mTree.sets[node.set])
                    ok = ok || (d.character >= r.first && d.character <= r.last);
            }
            if (!ok) return false;
            State y = x;
            y.end += d.length;
            return c(y);
        }
        case NodeKind::kAssertion: {
            bool holds = false;
            // Looking back one byte is enough because word characters are single bytes. Outside
            // the text counts as no word character: in "ab" positions 0 and 2 are boundaries, 1 is
            // not.
            const bool before = x.end > 0 && isWordAt(x.end - 1);
            const bool after = isWordAt(x.end);
            switch (node.assertion) {
            case Assertion::kTextStart: holds = x.end == 0; break;
            case Assertion::kTextEnd: holds = x.end == mText.size(); break;
            case Assertion::kWordBoundary: holds = before != after; break;
            case Assertion::kNotWordBoundary: holds = before == after; break;
            }
            return holds && c(x);
        }
        case NodeKind::kGroup: {
            const std::uint32_t g = node.group;
            // The captures are written only once the child has matched, before the rest of the
            // match runs. Capturing x by reference is sound since this frame outlives every call
            // of the continuation.
            return match(node.children.front(), x, [&](const State& y) {
                State z = y;
                z.captures[2 * g] = x.end;
                z.captures[2 * g + 1] = y.end;
                return c(z);
            });
        }
        case NodeKind::kSequence: return sequence(node, 0, x, c);
        case NodeKind::kAlternation:
            for (const std::uint32_t child : node.children)
                if (match(child, x, c)) return true;
            return false;
        case NodeKind::kRepeat: return repeat(node, node.min, node.max, x, c);
        }
        return false;
    }

    // Matches the children from index `from` on. The remaining children form the continuation of
    // the current one, so when a later child fails, the earlier one is asked for its next way to
    // match.
    bool sequence(const Node& node, std::size_t from, const State& x, const Continuation& c) {
        if (from == node.children.size()) return c(x);
        return match(node.children[from], x, [&](const State& y) { return sequence(node, from + 1, y, c); });
    }

    // ECMAScript's RepeatMatcher.
    bool repeat(const Node& node, std::uint32_t min, std::uint32_t max, const State& x, const Continuation& c) {
        const Depth depth(*this);
        if (!spend()) return false;
        if (max == 0) return c(x);
        // Runs after one iteration, with the bounds lowered by one: a{2,3} goes through (2,3),
        // (1,2), (0,1) and (0,0), where max == 0 ends it. An unbounded max is never lowered.
        const Continuation d = [&, min, max](const State& y) {
            // x.end is where this iteration began. Refusing an empty optional iteration keeps
            // (a*)* from repeating forever in place; iterations still owed to min may be empty.
            if (min == 0 && y.end == x.end) return false;
            const std::uint32_t min2 = min == 0 ? 0 : min - 1;
            const std::uint32_t max2 = max == pattern::kUnbounded ? max : max - 1;
            return repeat(node, min2, max2, y, c);
        };
        State xr = x;
        // Groups inside the quantifier start each iteration unset: (?:(a)|b)* on "ab" ends with
        // group 1 unset, since the second iteration took b. Only the copy is cleared; stopping
        // here instead passes on x with its captures intact.
        for (std::uint32_t g = node.firstGroup; g < node.endGroup; ++g) xr.captures[2 * g] = xr.captures[2 * g + 1] = kNone;
        if (min != 0) return match(node.children.front(), xr, d);
        // Lazy tries to stop before iterating once more, greedy the reverse; the second choice is
        // taken only when the first fails.
        if (!node.greedy) {
            if (c(x)) return true;
            return match(node.children.front(), xr, d);
        }
        if (match(node.children.front(), xr, d)) return true;
        return c(x);
    }

    // Held by reference, and the text as a view, so both must outlive the object.
    const pattern::SyntaxTree& mTree;
    std::string_view mText;
    std::uint64_t mBudget;
    std::uint64_t mSteps = 0;
    std::size_t mDepth = 0;
};

// `at` must be before the end of the text, as decoding reads the byte there. The result is always
// at least one byte further.
std::size_t nextCharacter(std::string_view text, std::size_t at) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    return at + pattern::decodeCharacter(bytes + at, bytes + text.size()).length;
}

}  // namespace

Result matchAll(std::string_view expression, std::string_view text, bool firstOnly, std::uint64_t budget) {
    Result result;
    pattern::SyntaxTree tree;
    std::string error;
    if (pattern::parse(expression, tree, error) != pattern::Status::kOk) return result;
    result.compiled = true;
    Backtracker backtracker(tree, text, budget);
    // ECMAScript's RegExpBuiltinExec from lastIndex, and the replace loop around it.
    std::size_t lastIndex = 0;
    // The end of the text is a valid start, since an empty match can be found there. For example
    // a* on "baa" gives [0,0), [1,3) and [3,3).
    while (lastIndex <= text.size()) {
        Groups groups;
        bool found = false;
        for (std::size_t start = lastIndex; start <= text.size(); start = nextCharacter(text, start)) {
            if (backtracker.matchAt(start, groups)) {
                found = true;
                break;
            }
            if (backtracker.exhausted()) break;
            // Leaves before the loop's step would decode a character past the end.
            if (start == text.size()) break;
        }
        // Matches already found are discarded too, so that a partial list is not taken for the
        // full answer.
        if (backtracker.exhausted()) {
            result.exhausted = true;
            result.matches.clear();
            return result;
        }
        if (!found) break;
        result.matches.push_back(groups);
        if (firstOnly) break;
        const Span whole = groups[0];
        lastIndex = whole.end;
        // After an empty match the search moves on one character, or it would find the same match
        // again.
        if (whole.begin == whole.end) {
            if (lastIndex == text.size()) break;
            lastIndex = nextCharacter(text, lastIndex);
        }
    }
    return result;
}

// Needs the matches in text order and without overlap, each with at least the whole match in it,
// since the text between them is copied from the end of one to the begin of the next.
std::string replaced(std::string_view text, const std::vector<Groups>& matches, std::string_view replacement) {
    std::string out;
    std::size_t nextSourcePosition = 0;
    for (const Groups& groups : matches) {
        const Span whole = groups[0];
        const std::size_t m = groups.size() - 1;
        // GetSubstitution, step by step over the template.
        std::string result;
        std::string_view rest = replacement;
        auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
        // Each round takes a non-empty `ref` off the front of the template and appends what it
        // stands for, so the loop ends.
        while (!rest.empty()) {
            std::string_view ref;
            std::string refReplacement;
            if (rest.substr(0, 2) == "$$") {
                ref = rest.substr(0, 2);
                refReplacement = "$";
            } else if (rest.substr(0, 2) == "$`") {
                ref = rest.substr(0, 2);
                refReplacement = std::string(text.substr(0, whole.begin));
            } else if (rest.substr(0, 2) == "$&") {
                ref = rest.substr(0, 2);
                refReplacement = std::string(text.substr(whole.begin, whole.end - whole.begin));
            } else if (rest.substr(0, 2) == "$'") {
                ref = rest.substr(0, 2);
                refReplacement = std::string(text.substr(whole.end));
            } else if (rest.size() >= 2 && rest[0] == '$' && isDigit(rest[1])) {
                std::size_t digitCount = rest.size() >= 3 && isDigit(rest[2]) ? 2 : 1;
                std::size_t index = std::stoul(std::string(rest.substr(1, digitCount)));
                // Two digits are preferred, then one: with 3 groups, $12 becomes group 1 followed
                // by a literal 2. An index still out of range, or 0, copies the reference as
                // written.
                if (index > m && digitCount == 2) {
                    digitCount = 1;
                    index = std::stoul(std::string(rest.substr(1, 1)));
                }
                ref = rest.substr(0, 1 + digitCount);
                if (index >= 1 && index <= m) {
                    const Span capture = groups[index];
                    // A group that took no part in the match contributes nothing.
                    if (capture.matched()) refReplacement = std::string(text.substr(capture.begin, capture.end - capture.begin));
                } else {
                    refReplacement = std::string(ref);
                }
            } else if (rest.substr(0, 2) == "$<") {
                ref = rest.substr(0, 2);
                refReplacement = "$<";
            } else {
                ref = rest.substr(0, 1);
                refReplacement = std::string(ref);
            }
            rest.remove_prefix(ref.size());
            result += refReplacement;
        }
        out += std::string(text.substr(nextSourcePosition, whole.begin - nextSourcePosition)) + result;
        nextSourcePosition = whole.end;
    }
    out += std::string(text.substr(nextSourcePosition));
    return out;
}

namespace {

// The analysis of shapeOf over the parsed expression.
class ShapeReader {
public:
    // The constructor does the whole analysis. nullable must come first, because visit reads the
    // table it fills.
    ShapeReader(const pattern::SyntaxTree& tree, Shape& shape)
        : mTree(tree), mShape(shape), mNullable(tree.nodes.size(), false) {
        shape.keptAlike.assign(tree.groups + 1, true);
        nullable(tree.root);
        visit(tree.root);
    }

private:
    bool nullable(std::uint32_t index) {
        const Node& node = mTree.nodes[index];
        bool result = false;
        switch (node.kind) {
        case NodeKind::kEmpty:
        case NodeKind::kAssertion: result = true; break;
        case NodeKind::kCharacter:
        case NodeKind::kClass: result = false; break;
        case NodeKind::kGroup: result = nullable(node.children.front()); break;
        case NodeKind::kSequence:
            result = true;
            // The recursive call stands before && so that it runs for every child;
            // short-circuiting would leave later children without their entry in mNullable. The
            // alternation below does the same with ||.
            for (const std::uint32_t child : node.children) result = nullable(child) && result;
            break;
        case NodeKind::kAlternation:
            for (const std::uint32_t child : node.children) result = nullable(child) || result;
            break;
        case NodeKind::kRepeat: result = nullable(node.children.front()) || node.min == 0; break;
        }
        mNullable[index] = result;
        return result;
    }
    // The groups every match of the node sets.
    std::vector<std::uint32_t> alwaysSet(std::uint32_t index) const {
        const Node& node = mTree.nodes[index];
        std::vector<std::uint32_t> groups;
        switch (node.kind) {
        case NodeKind::kGroup:
            groups = alwaysSet(node.children.front());
            groups.push_back(node.group);
            break;
        case NodeKind::kSequence:
            for (const std::uint32_t child : node.children) {
                const std::vector<std::uint32_t> part = alwaysSet(child);
                groups.insert(groups.end(), part.begin(), part.end());
            }
            break;
        case NodeKind::kAlternation: {
            // Only groups set by every branch survive: (a)|(b) guarantees neither group.
            groups = alwaysSet(node.children.front());
            for (std::size_t i = 1; i < node.children.size(); ++i) {
                const std::vector<std::uint32_t> other = alwaysSet(node.children[i]);
                std::vector<std::uint32_t> both;
                for (const std::uint32_t g : groups)
                    for (const std::uint32_t h : other)
                        if (g == h) both.push_back(g);
                groups = both;
            }
            break;
        }
        case NodeKind::kRepeat:
            // With a minimum of 0 the child may be skipped entirely, so nothing is guaranteed.
            if (node.min > 0) groups = alwaysSet(node.children.front());
            break;
        default: break;
        }
        return groups;
    }
    void visit(std::uint32_t index) {
        const Node& node = mTree.nodes[index];
        if (node.kind == NodeKind::kRepeat) {
            if (node.max > 0 && mNullable[node.children.front()]) mShape.quantifiesEmpty = true;
            // With at most one iteration there is no earlier one to keep a capture from. In
            // (?:(a)|b)* group 1 is marked false, in (?:(a)b)* it stays true. Marks are only ever
            // cleared, so nested repetitions add up.
            if (node.max > 1) {
                const std::vector<std::uint32_t> always = alwaysSet(node.children.front());
                for (std::uint32_t g = node.firstGroup; g < node.endGroup; ++g) {
                    bool set = false;
                    for (const std::uint32_t a : always) set = set || a == g;
                    if (!set) mShape.keptAlike[g] = false;
                }
            }
        }
        if (node.kind == NodeKind::kClass) {
            const pattern::CharacterSet& set = mTree.sets[node.set];
            if (set.empty() || (set.size() == 1 && set[0].first == 0 && set[0].last == pattern::kLastCharacter))
                mShape.emptyOrFullClass = true;
        }
        for (const std::uint32_t child : node.children) visit(child);
    }

    const pattern::SyntaxTree& mTree;
    Shape& mShape;
    std::vector<bool> mNullable;
};

}  // namespace

Shape shapeOf(std::string_view expression) {
    Shape shape;
    pattern::SyntaxTree tree;
    std::string error;
    if (pattern::parse(expression, tree, error) != pattern::Status::kOk) return shape;
    shape.parsed = true;
    // The temporary fills `shape` while being constructed; nothing of it is needed afterwards.
    ShapeReader(tree, shape);
    return shape;
}

bool startsCharacter(std::string_view text, std::size_t at) {
    // Walks from the start, because where characters begin depends on decoding from there. For a
    // two-byte character alone in the text, 0 and 2 give true and 1 false; a position past the end
    // gives false.
    for (std::size_t i = 0; i < text.size(); i = nextCharacter(text, i))
        if (i >= at) return i == at;
    return at == text.size();
}

}  // namespace pattern_testing
