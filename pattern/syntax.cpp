/*
 * Turns the text of an expression into a syntax tree in one pass from left to right, with no
 * recursion. Open groups wait on a stack of frames, and finished terms are indices into the tree's
 * node vector, so a group closes by folding its frame into one node that becomes a term of the
 * frame below. Quantifiers rewrite the last term in place, which is why each term records whether
 * it may be repeated. Character sets are kept sorted and disjoint, because complementing one
 * depends on that. The first failure ends the parse, with a message that names the character where
 * it occurred.
 */
#include "syntax.h"

#include <algorithm>
#include <utility>

#include "utf8.h"

namespace pattern {

namespace {

// Sorts by first character and joins ranges that overlap or touch, so the result ascends with a
// gap between neighbours. The ranges a-f, d-k and l-l become the single range a-l.
CharacterSet normalized(CharacterSet set) {
    std::sort(set.begin(), set.end(),
              [](const CharacterRange& a, const CharacterRange& b) { return a.first < b.first; });
    CharacterSet merged;
    for (const CharacterRange& range : set) {
        // The + 1 joins ranges that merely touch: 0-4 followed by 5-9 becomes 0-9.
        if (!merged.empty() && range.first <= merged.back().last + 1) {
            // The maximum matters when a range lies inside the one before it: after a-z, the range
            // c-d must not pull the end back to d.
            merged.back().last = std::max(merged.back().last, range.last);
        } else {
            merged.push_back(range);
        }
    }
    return merged;
}

// Every character that `set` (normalized) does not hold.
CharacterSet complement(const CharacterSet& set) {
    CharacterSet result;
    // The lowest character not yet dealt with. For the digits, the loop emits 0 to '/' and moves
    // this to ':', and the tail after the loop adds ':' to kLastCharacter.
    char32_t next = 0;
    for (const CharacterRange& range : set) {
        // A range that begins exactly at `next` leaves no gap. The test also keeps `range.first -
        // 1` from wrapping when a range starts at 0.
        if (range.first > next) result.push_back({next, range.first - 1});
        next = range.last + 1;
    }
    // Skipped when the last range reaches kLastCharacter. An empty set comes here with `next`
    // still 0 and so yields every character.
    if (next <= kLastCharacter) result.push_back({next, kLastCharacter});
    return result;
}

CharacterSet digits() { return {{'0', '9'}}; }
// Listed in ascending order with gaps between, since readEscape hands this to complement without
// normalizing it.
CharacterSet wordCharacters() { return {{'0', '9'}, {'A', 'Z'}, {'_', '_'}, {'a', 'z'}}; }
// ECMAScript's WhiteSpace and LineTerminator.
CharacterSet whiteSpace() {
    return {{0x09, 0x0D}, {0x20, 0x20}, {0xA0, 0xA0}, {0x1680, 0x1680}, {0x2000, 0x200A},
            {0x2028, 0x2029}, {0x202F, 0x202F}, {0x205F, 0x205F}, {0x3000, 0x3000}, {0xFEFF, 0xFEFF}};
}

bool isHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
// Requires that isHexDigit(c) holds: whatever is neither a digit nor in a-f is computed as if it
// were in A-F.
unsigned hexValue(char c) {
    if (c >= '0' && c <= '9') return static_cast<unsigned>(c - '0');
    if (c >= 'a' && c <= 'f') return static_cast<unsigned>(c - 'a' + 10);
    return static_cast<unsigned>(c - 'A' + 10);
}
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isSurrogate(char32_t c) { return c >= 0xD800 && c <= 0xDFFF; }

// What an escape stands for: a character, a set of them, or an assertion.
struct Escape {
    // Selects which of the fields below has meaning; the others keep their defaults.
    enum Kind { kCharacter, kSet, kAssertion } kind = kCharacter;
    char32_t character = 0;
    CharacterSet set;
    Assertion assertion = Assertion::kWordBoundary;
};

// Reads one expression. run() resets the tree and the frames but not mAt, so each parse needs a
// new Parser. Between calls mAt is the byte offset of the next unread character, and on success
// the read functions leave it just past what they consumed.
class Parser {
public:
    Parser(std::string_view source, SyntaxTree& tree, std::string& error)
        : mSource(source), mTree(tree), mError(error) {}

    Status run();

private:
    // A group being read: its alternatives so far, each a list of terms.
    struct Frame {
        std::uint32_t group = 0;     // its number; 0 for a non-capturing group and the whole
        std::size_t openedAt = 0;    // where its ( is
        // The lowest group number that can occur inside: the group's own number when it captures,
        // otherwise the number the next capturing group will get.
        std::uint32_t firstGroup = 0;
        // Indices into mTree.nodes. There is one empty alternative from the moment the frame
        // opens, so back() is valid on it.
        std::vector<std::vector<std::uint32_t>> alternatives;
        // False at the start of an alternative, after an assertion and after a quantifier, so
        // `|*`, `^*` and `a**` are all refused.
        bool lastIsRepeatable = false;  // whether the last term may take a quantifier
    };

    bool atEnd() const { return mAt >= mSource.size(); }
    // Looking past the end gives NUL, which lets callers compare without a bounds check. The
    // source may hold a NUL itself, so the end is detected with atEnd or a size test, not by this
    // value.
    char peek(std::size_t ahead = 0) const {
        return mAt + ahead < mSource.size() ? mSource[mAt + ahead] : '\0';
    }
    bool startsWith(std::string_view text) const { return mSource.substr(mAt, text.size()) == text; }

    // Fails with `what`, placed at byte `at` of the source.
    Status fail(Status status, const std::string& what, std::size_t at);
    Status fail(const std::string& what, std::size_t at) { return fail(Status::kSyntax, what, at); }

    // Returns an index because adding a node can move the vector's storage; a reference to a node
    // must not be kept across this call.
    std::uint32_t addNode(Node node) {
        mTree.nodes.push_back(std::move(node));
        return static_cast<std::uint32_t>(mTree.nodes.size() - 1);
    }
    std::uint32_t addSet(CharacterSet set) {
        mTree.sets.push_back(std::move(set));
        return static_cast<std::uint32_t>(mTree.sets.size() - 1);
    }
    // Appends to the current alternative of the innermost open frame. A closed group must
    // therefore be popped before its node is added, or it would land inside itself.
    void addTerm(std::uint32_t node, bool repeatable) {
        Frame& frame = mFrames.back();
        frame.alternatives.back().push_back(node);
        frame.lastIsRepeatable = repeatable;
    }
    void addAtom(Node node) {
        // An empty half-open range, since an atom contains no capturing group. With two groups
        // opened so far, both bounds are 3.
        node.firstGroup = node.endGroup = mTree.groups + 1;
        addTerm(addNode(std::move(node)), true);
    }
    std::uint32_t closeFrame(Frame& frame);

    Status readCharacter(char32_t& c);  // one source character at mAt, moved past
    Status openGroup();
    Status readQuantifier();
    Status readBraces(std::uint32_t& min, std::uint32_t& max, bool& isRepetition);
    Status readEscape(Escape& escape, bool inClass);
    Status readHexEscape(char32_t& c, std::size_t start);
    Status readClass();
    Status readClassAtom(Escape& atom, std::size_t& start);

    std::string_view mSource;
    SyntaxTree& mTree;
    std::string& mError;
    std::size_t mAt = 0;
    std::vector<Frame> mFrames;
};

// Converts the byte offset to a character number counted from 1 by decoding from the start. For an
// error at the `)` of `é)`, byte 2, one step over the two-byte é gives character 2.
Status Parser::fail(Status status, const std::string& what, std::size_t at) {
    std::size_t character = 1;
    const auto* bytes = reinterpret_cast<const unsigned char*>(mSource.data());
    for (std::size_t i = 0; i < at && i < mSource.size();) {
        i += decodeCharacter(bytes + i, bytes + mSource.size()).length;
        ++character;
    }
    mError = what + " at character " + std::to_string(character);
    return status;
}

// Needs at least one unread byte. On failure neither `c` nor mAt has changed.
Status Parser::readCharacter(char32_t& c) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(mSource.data());
    const Decoded decoded = decodeCharacter(bytes + mAt, bytes + mSource.size());
    if (!decoded.wellFormed) return fail("the expression is not UTF-8", mAt);
    c = decoded.character;
    mAt += decoded.length;
    return Status::kOk;
}

// Folds a frame into one node and returns its index. A lone term or a lone alternative gets no
// wrapper: `a|bc|` becomes an alternation of the node for a, a sequence of b and c, and an empty
// node, while `(?:a)` is just the node for a.
std::uint32_t Parser::closeFrame(Frame& frame) {
    std::vector<std::uint32_t> choices;
    for (std::vector<std::uint32_t>& terms : frame.alternatives) {
        if (terms.empty()) {
            // An empty alternative still takes its place among the choices, because their order is
            // their preference.
            choices.push_back(addNode(Node{}));
        } else if (terms.size() == 1) {
            choices.push_back(terms.front());
        } else {
            Node sequence;
            sequence.kind = NodeKind::kSequence;
            sequence.children = std::move(terms);
            choices.push_back(addNode(std::move(sequence)));
        }
    }
    std::uint32_t body = choices.front();
    if (choices.size() > 1) {
        Node alternation;
        alternation.kind = NodeKind::kAlternation;
        alternation.children = std::move(choices);
        body = addNode(std::move(alternation));
    }
    if (frame.group != 0) {
        Node group;
        group.kind = NodeKind::kGroup;
        group.group = frame.group;
        group.children.push_back(body);
        body = addNode(std::move(group));
    }
    // Records the groups inside as the half-open range firstGroup to endGroup. For the second term
    // of `(a)(b(c))` that is 2 to 4, covering groups 2 and 3. Only the outermost node of the frame
    // gets it, being the one that can become a term and be repeated.
    mTree.nodes[body].firstGroup = frame.firstGroup;
    mTree.nodes[body].endGroup = mTree.groups + 1;
    return body;
}

Status Parser::openGroup() {
    const std::size_t start = mAt;
    Frame frame;
    frame.openedAt = start;
    frame.alternatives.emplace_back();
    if (startsWith("(?:")) {
        mAt += 3;
        frame.firstGroup = mTree.groups + 1;
    } else if (startsWith("(?=") || startsWith("(?!")) {
        // These longer prefixes are tested before the shorter ones they begin with: `(?<=` also
        // starts with `(?<` and would otherwise be reported as a named group.
        return fail("look-ahead, (?= and (?!, is not supported", start);
    } else if (startsWith("(?<=") || startsWith("(?<!")) {
        return fail("look-behind, (?<= and (?<!, is not supported", start);
    } else if (startsWith("(?<") || startsWith("(?P")) {
        return fail("named groups, (?<name>...), are not supported: use a group (...) and its number", start);
    } else if (startsWith("(?")) {
        return fail("unknown kind of group (?" + std::string(1, peek(2)), start);
    } else {
        mAt += 1;
        // Numbered when the parenthesis opens, so groups count by their left parenthesis: in
        // `((a)b)` the outer one is 1 and the inner one 2.
        frame.group = ++mTree.groups;
        frame.firstGroup = frame.group;
    }
    // The whole expression is the first frame, so groups are frames past it.
    if (mFrames.size() > kMostNesting)
        return fail(Status::kTooDeep,
                    "groups are nested more than " + std::to_string(kMostNesting) + " levels deep", start);
    mFrames.push_back(std::move(frame));
    return Status::kOk;
}

// Reads {n}, {n,} or {n,m} at mAt. isRepetition is false, and mAt unchanged, when the braces
// are not one of those forms.
Status Parser::readBraces(std::uint32_t& min, std::uint32_t& max, bool& isRepetition) {
    // Set first, so that each early kOk return below means "not a repetition". The counts may
    // already have been written by then and have no meaning.
    isRepetition = false;
    std::size_t at = mAt + 1;
    // Counts past kUnbounded - 1 stay there: no program can hold that many iterations.
    auto readNumber = [&](std::uint32_t& value) {
        if (at >= mSource.size() || !isDigit(mSource[at])) return false;
        std::uint64_t number = 0;
        // Capping at every digit, not once at the end, keeps the 64-bit product from overflowing
        // however many digits follow.
        for (; at < mSource.size() && isDigit(mSource[at]); ++at)
            number = std::min<std::uint64_t>(number * 10 + static_cast<unsigned>(mSource[at] - '0'), kUnbounded - 1);
        value = static_cast<std::uint32_t>(number);
        return true;
    };
    if (!readNumber(min)) return Status::kOk;
    // Stands for {n}; a comma replaces it with kUnbounded for {n,} or with the second number for
    // {n,m}.
    max = min;
    if (at < mSource.size() && mSource[at] == ',') {
        ++at;
        if (at < mSource.size() && mSource[at] == '}') {
            max = kUnbounded;
        } else if (!readNumber(max)) {
            return Status::kOk;
        }
    }
    if (at >= mSource.size() || mSource[at] != '}') return Status::kOk;
    if (max < min) return fail("the counts of {" + std::to_string(min) + "," + std::to_string(max) + "} are out of order", mAt);
    isRepetition = true;
    // The only place mAt moves, once the closing brace has been seen.
    mAt = at + 1;
    return Status::kOk;
}

// Replaces the last term of the current alternative with a repeat node that has that term as its
// child.
Status Parser::readQuantifier() {
    const std::size_t start = mAt;
    // These are the bounds of `*`. `+` raises only the minimum, `?` lowers only the maximum, and
    // braces set both.
    std::uint32_t min = 0, max = kUnbounded;
    const char c = peek();
    if (c == '*') {
        ++mAt;
    } else if (c == '+') {
        min = 1;
        ++mAt;
    } else if (c == '?') {
        max = 1;
        ++mAt;
    } else {
        bool isRepetition = false;
        if (const Status status = readBraces(min, max, isRepetition); status != Status::kOk) return status;
        if (!isRepetition)
            return fail("a { that starts no repetition {n}, {n,} or {n,m} (\\{ is the character)", start);
    }
    Frame& frame = mFrames.back();
    // Tested after the quantifier is read, so that the message can quote it whole, such as {2,3}.
    if (!frame.lastIsRepeatable) {
        return fail("nothing to repeat before " + std::string(mSource.substr(start, mAt - start)), start);
    }
    Node repeat;
    repeat.kind = NodeKind::kRepeat;
    repeat.min = min;
    repeat.max = max;
    if (peek() == '?') {
        repeat.greedy = false;
        ++mAt;
    }
    // Refers to the index held in the frame, not to a node, so it stays valid while addNode grows
    // the node vector.
    std::uint32_t& term = frame.alternatives.back().back();
    repeat.firstGroup = mTree.nodes[term].firstGroup;
    repeat.endGroup = mTree.nodes[term].endGroup;
    repeat.children.push_back(term);
    term = addNode(std::move(repeat));
    // Refuses a second quantifier on the same term. Repeating a repetition takes a group, as in
    // `(?:a*)*`.
    frame.lastIsRepeatable = false;
    return Status::kOk;
}

// \xHH, \uHHHH (two of them for a surrogate pair) or \u{H...}, with mAt just past the x or u.
Status Parser::readHexEscape(char32_t& c, std::size_t start) {
    const char kind = mSource[mAt - 1];
    // Reads exactly `count` digits, 41 giving 4 * 16 + 1 = 65. mAt moves only on success.
    auto fixed = [&](std::size_t count, char32_t& value) {
        if (mSource.size() - mAt < count) return false;
        value = 0;
        for (std::size_t i = 0; i < count; ++i) {
            if (!isHexDigit(mSource[mAt + i])) return false;
            value = value * 16 + hexValue(mSource[mAt + i]);
        }
        mAt += count;
        return true;
    };
    if (kind == 'x') {
        if (!fixed(2, c)) return fail("\\x must be followed by two hexadecimal digits", start);
        return Status::kOk;
    }
    if (peek() == '{') {
        std::size_t at = mAt + 1;
        char32_t value = 0;
        for (; at < mSource.size() && isHexDigit(mSource[at]); ++at) {
            value = value * 16 + hexValue(mSource[at]);
            // Checked at each digit, so the value cannot overflow, and leading zeros may be as
            // many as one likes.
            if (value > kLastCodePoint) return fail("\\u{...} names no code point", start);
        }
        if (at == mAt + 1 || at >= mSource.size() || mSource[at] != '}')
            return fail("\\u{ must be followed by hexadecimal digits and }", start);
        if (isSurrogate(value)) return fail("\\u{...} names a surrogate, which no UTF-8 text holds", start);
        mAt = at + 1;
        c = value;
        return Status::kOk;
    }
    if (!fixed(4, c)) return fail("\\u must be followed by four hexadecimal digits or {...}", start);
    if (c >= 0xD800 && c <= 0xDBFF && startsWith("\\u")) {
        const std::size_t before = mAt;
        mAt += 2;
        char32_t low = 0;
        if (fixed(4, low) && low >= 0xDC00 && low <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
            return Status::kOk;
        }
        // No low half followed. `c` is still the high surrogate, so the test below rejects it.
        mAt = before;
    }
    if (isSurrogate(c)) return fail("\\u escapes a lone surrogate, which no UTF-8 text holds", start);
    return Status::kOk;
}

// An escape, with mAt on its backslash.
Status Parser::readEscape(Escape& escape, bool inClass) {
    const std::size_t start = mAt;
    ++mAt;
    if (atEnd()) return fail("\\ ends the expression", start);
    const char c = peek();
    escape = Escape{};
    auto set = [&](CharacterSet s) {
        escape.kind = Escape::kSet;
        escape.set = std::move(s);
        ++mAt;
        return Status::kOk;
    };
    auto character = [&](char32_t value) {
        escape.character = value;
        ++mAt;
        return Status::kOk;
    };
    switch (c) {
    case 'd': return set(digits());
    case 'D': return set(complement(digits()));
    case 'w': return set(wordCharacters());
    case 'W': return set(complement(wordCharacters()));
    case 's': return set(normalized(whiteSpace()));
    case 'S': return set(complement(normalized(whiteSpace())));
    case 'b':
        // Inside a class \b is the backspace character, as in ECMAScript; elsewhere it is the word
        // boundary.
        if (inClass) return character(0x08);
        escape.kind = Escape::kAssertion;
        escape.assertion = Assertion::kWordBoundary;
        ++mAt;
        return Status::kOk;
    case 'B':
        if (inClass) return fail("\\B in a class means nothing", start);
        escape.kind = Escape::kAssertion;
        escape.assertion = Assertion::kNotWordBoundary;
        ++mAt;
        return Status::kOk;
    case 'n': return character('\n');
    case 'r': return character('\r');
    case 't': return character('\t');
    case 'f': return character('\f');
    case 'v': return character('\v');
    case '0':
        // \0 alone is the NUL character. A digit after it is refused rather than read as a
        // separate character.
        if (isDigit(peek(1))) return fail("octal escapes such as \\0" + std::string(1, peek(1)) + " are not supported", start);
        return character(0);
    case 'c': {
        const char letter = peek(1);
        if (!((letter >= 'a' && letter <= 'z') || (letter >= 'A' && letter <= 'Z')))
            return fail("\\c must be followed by a letter", start);
        mAt += 1;
        // Both cases of a letter give the same control character: 'J' is 74 and 'j' is 106, and
        // each leaves 10, the line feed.
        return character(static_cast<char32_t>(letter) % 32);
    }
    case 'x':
    case 'u':
        // readHexEscape expects mAt past the letter. The kind is already kCharacter from the reset
        // above.
        ++mAt;
        return readHexEscape(escape.character, start);
    case 'k': return fail("back-references such as \\k<name> are not supported", start);
    case 'p':
    case 'P': return fail("Unicode property escapes, \\p{...} and \\P{...}, are not supported", start);
    case '<':
    case '>': return fail("\\" + std::string(1, c) + " is not an escape here (a word boundary is \\b)", start);
    case '`':
    case '\'':
        return fail("\\" + std::string(1, c) + " is not an escape here (the start of the text is ^, its end $)", start);
    default: break;
    }
    if (c >= '1' && c <= '9') return fail("back-references such as \\" + std::string(1, c) + " are not supported", start);
    // Any other ASCII punctuation stands for itself.
    const auto byte = static_cast<unsigned char>(c);
    // The punctuation that the switch refuses, such as \< and \', has already returned by here.
    const bool punctuation = (byte >= 0x21 && byte <= 0x2F) || (byte >= 0x3A && byte <= 0x40) ||
                             (byte >= 0x5B && byte <= 0x60) || (byte >= 0x7B && byte <= 0x7E);
    if (punctuation) return character(byte);
    if (byte >= 0x80) {
        char32_t unknown = 0;
        // Moves past the whole multi-byte character, so the message quotes all of it and not a
        // fragment of UTF-8.
        if (const Status status = readCharacter(unknown); status != Status::kOk) return status;
        return fail("unknown escape \\" + std::string(mSource.substr(start + 1, mAt - start - 1)), start);
    }
    if (byte < 0x20 || byte == 0x7F) return fail("unknown escape of a control character", start);
    return fail("unknown escape \\" + std::string(1, c), start);
}

// One member of a class, with mAt on it: a character or a set of them.
Status Parser::readClassAtom(Escape& atom, std::size_t& start) {
    // Passed back so that readClass can place an error about a range at the range's first member.
    start = mAt;
    atom = Escape{};
    if (peek() == '\\') return readEscape(atom, true);
    // Any other [ inside a class is an ordinary character.
    if (peek() == '[' && (peek(1) == ':' || peek(1) == '.' || peek(1) == '='))
        return fail("POSIX classes such as [:alpha:] are not supported (\\d, \\w, \\s or a range instead)", start);
    return readCharacter(atom.character);
}

Status Parser::readClass() {
    const std::size_t start = mAt;
    ++mAt;
    bool negated = false;
    if (peek() == '^') {
        negated = true;
        ++mAt;
    }
    CharacterSet members;
    // A ] closes the class even as its first member: `[]` is the empty set, which matches nothing,
    // and `[^]` is its complement, every character.
    for (;;) {
        if (atEnd()) return fail("the class [ is not closed with ]", start);
        if (peek() == ']') {
            ++mAt;
            break;
        }
        Escape first;
        std::size_t firstAt = 0;
        if (const Status status = readClassAtom(first, firstAt); status != Status::kOk) return status;
        // A - forms a range only when something other than ] follows. In `[a-]` and `[-a]` it is a
        // plain member, and in an unfinished `[a-` it is read as one too, so the error is about
        // the missing ].
        if (peek() == '-' && peek(1) != ']' && mAt + 1 < mSource.size()) {
            ++mAt;
            Escape last;
            std::size_t lastAt = 0;
            if (const Status status = readClassAtom(last, lastAt); status != Status::kOk) return status;
            if (first.kind != Escape::kCharacter || last.kind != Escape::kCharacter)
                return fail("a range in a class cannot start or end with a class escape such as \\d", firstAt);
            if (first.character > last.character) return fail("the range of the class is out of order", firstAt);
            members.push_back({first.character, last.character});
            continue;
        }
        if (first.kind == Escape::kSet) {
            members.insert(members.end(), first.set.begin(), first.set.end());
        } else {
            members.push_back({first.character, first.character});
        }
    }
    // Negation has to come after normalizing, since members may be written in any order and
    // overlap: `[^c-da-c]` excludes a-d.
    CharacterSet set = normalized(std::move(members));
    if (negated) set = complement(set);
    Node node;
    node.kind = NodeKind::kClass;
    node.set = addSet(std::move(set));
    addAtom(std::move(node));
    return Status::kOk;
}

// Dispatches on the next character until the source ends. Each case either consumes at least one
// byte or fails, so the loop terminates. The bottom frame is the whole expression and stays on the
// stack throughout.
Status Parser::run() {
    mTree = SyntaxTree{};
    mFrames.clear();
    mFrames.emplace_back();
    mFrames.back().alternatives.emplace_back();
    mFrames.back().firstGroup = 1;
    while (!atEnd()) {
        const std::size_t start = mAt;
        const char c = peek();
        Status status = Status::kOk;
        switch (c) {
        case '|':
            ++mAt;
            mFrames.back().alternatives.emplace_back();
            mFrames.back().lastIsRepeatable = false;
            break;
        case '(': status = openGroup(); break;
        case ')': {
            // Only the frame of the whole expression is left, so no group is open.
            if (mFrames.size() == 1) return fail("unmatched )", start);
            ++mAt;
            // Taken off the stack first, so that addTerm below adds the group to its parent.
            Frame frame = std::move(mFrames.back());
            mFrames.pop_back();
            // A group may be repeated whatever it holds: `(?:^)*` is accepted where `^*` is not.
            addTerm(closeFrame(frame), true);
            break;
        }
        case '*':
        case '+':
        case '?':
        case '{': status = readQuantifier(); break;
        case '^':
        case '$': {
            ++mAt;
            Node node;
            node.kind = NodeKind::kAssertion;
            node.assertion = c == '^' ? Assertion::kTextStart : Assertion::kTextEnd;
            node.firstGroup = node.endGroup = mTree.groups + 1;
            addTerm(addNode(std::move(node)), false);
            break;
        }
        case '.': {
            ++mAt;
            Node node;
            node.kind = NodeKind::kClass;
            node.set = addSet(anyButLineEnds());
            addAtom(std::move(node));
            break;
        }
        case '[': status = readClass(); break;
        case '\\': {
            Escape escape;
            status = readEscape(escape, false);
            // Leaves only the switch; the status test after it returns the failure.
            if (status != Status::kOk) break;
            Node node;
            if (escape.kind == Escape::kAssertion) {
                node.kind = NodeKind::kAssertion;
                node.assertion = escape.assertion;
                node.firstGroup = node.endGroup = mTree.groups + 1;
                addTerm(addNode(std::move(node)), false);
            } else if (escape.kind == Escape::kSet) {
                node.kind = NodeKind::kClass;
                node.set = addSet(std::move(escape.set));
                addAtom(std::move(node));
            } else {
                node.kind = NodeKind::kCharacter;
                node.character = escape.character;
                addAtom(std::move(node));
            }
            break;
        }
        default: {
            // ] and } alone stand for themselves, as in ECMAScript's web form of the syntax.
            Node node;
            node.kind = NodeKind::kCharacter;
            // Takes a whole UTF-8 character, so in `é+` the quantifier repeats é and not its last
            // byte.
            status = readCharacter(node.character);
            if (status == Status::kOk) addAtom(std::move(node));
            break;
        }
        }
        if (status != Status::kOk) return status;
    }
    // The back frame is the innermost open group, so for `(a(b` the error points at the second
    // parenthesis.
    if (mFrames.size() > 1) return fail("the group ( is not closed with )", mFrames.back().openedAt);
    // This frame has group number 0, so the root is not wrapped in a group node. Its range spans
    // all the capturing groups.
    mTree.root = closeFrame(mFrames.back());
    mFrames.clear();
    return Status::kOk;
}

}  // namespace

CharacterSet anyButLineEnds() {
    // Leaves four ranges: 0 to 0x09, 0x0B to 0x0C, 0x0E to 0x2027, and 0x202A to the last
    // character.
    return complement(normalized({{'\n', '\n'}, {'\r', '\r'}, {0x2028, 0x2029}}));
}

// `error` is empty after kOk. After a failure the tree holds whatever was built up to that point,
// without a root set, and must not be used.
Status parse(std::string_view source, SyntaxTree& tree, std::string& error) {
    error.clear();
    return Parser(source, tree, error).run();
}

}  // namespace pattern
