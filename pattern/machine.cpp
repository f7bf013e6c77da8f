#include "machine.h"

#include <algorithm>
#include <cstdint>
#include <deque>
#include <vector>

#include "utf8.h"

namespace pattern {

namespace {

constexpr std::size_t kNone = Span::kNoPosition;
constexpr std::uint32_t kNoRestore = 0xFFFFFFFFu;

// Threads waiting at instructions that match a character, in order of preference, each with
// its capture slots.
class ThreadList {
public:
    explicit ThreadList(std::size_t slots) : mSlots(slots) {}

    std::size_t count() const { return mCount; }
    std::uint32_t pc(std::size_t i) const { return mPcs[i]; }
    std::uint64_t generation(std::size_t i) const { return mGenerations[i]; }
    const std::size_t* slots(std::size_t i) const { return mCaptures.data() + i * mSlots; }
    void clear() { mCount = 0; }
    void add(std::uint32_t pc, std::uint64_t generation, const std::vector<std::size_t>& captures) {
        if (mCount == mPcs.size()) {
            mPcs.push_back(0);
            mGenerations.push_back(0);
            mCaptures.resize(mCaptures.size() + mSlots);
        }
        mPcs[mCount] = pc;
        mGenerations[mCount] = generation;
        std::copy(captures.begin(), captures.end(), mCaptures.begin() + static_cast<std::ptrdiff_t>(mCount * mSlots));
        ++mCount;
    }

private:
    std::size_t mSlots;
    std::size_t mCount = 0;
    std::vector<std::uint32_t> mPcs;
    std::vector<std::uint64_t> mGenerations;
    std::vector<std::size_t> mCaptures;
};

// One search: it searches until it finds a match, and holds the match it prefers so far.
struct Generation {
    std::uint64_t id;
    std::size_t start;     // the position its search begins at
    bool searching = true; // no match yet: a new thread starts at each position from `start`
    // Whether `start` is where the older search's match ended. The threads of that search there
    // include those of the match itself, which can still be taken, so the new search must not
    // give way to them at that position.
    bool startsAtMatchEnd = false;
    std::vector<std::size_t> match;
};

class Machine {
public:
    Machine(const Program& program, std::string_view text, ScanMode mode, MatchSink& sink, Work* work)
        : mProgram(program),
          mText(text),
          mBytes(reinterpret_cast<const unsigned char*>(text.data())),
          mMode(mode),
          mSink(sink),
          mWork(work),
          mVisited(program.states, 0),
          mCaptures(program.slots(), kNone),
          mSpans(program.groups + 1) {}

    void run(std::size_t from);

private:
    void newPosition() {
        if (++mStamp == 0) {
            std::fill(mVisited.begin(), mVisited.end(), 0);
            mStamp = 1;
        }
    }
    void push(std::uint32_t pc, std::uint32_t seen) { mStack.push_back(Entry{pc, seen, kNoRestore, 0}); }
    void set(std::uint32_t slot, std::size_t value) {
        mStack.push_back(Entry{0, 0, slot, mCaptures[slot]});
        mCaptures[slot] = value;
    }
    bool holds(Assertion assertion, std::size_t at) const;
    bool matches(const Instruction& instruction, char32_t c) const {
        return instruction.op == Op::kCharacter ? instruction.x == c : mProgram.classes[instruction.x].contains(c);
    }
    std::size_t characterEnd(std::size_t at) const {
        return at + decodeCharacter(mBytes + at, mBytes + mText.size()).length;
    }
    // Runs a thread from `pc` at position `at`, with `seen` scopes around it that saw a
    // character, until each of its ways waits for a character (added to `out`) or ends. True
    // when one reached the match: those after it are cut.
    bool follow(std::uint32_t pc, std::uint32_t seen, std::uint64_t generation, std::size_t at, ThreadList& out);
    void matched(std::uint64_t generation, std::size_t at);
    void startSearch(std::size_t at, ThreadList& out);
    // Hands the matches that can no longer change to the sink. False when the scan is over.
    bool deliver(const ThreadList& alive);
    bool give(const Generation& generation);

    struct Entry {
        std::uint32_t pc;
        std::uint32_t seen;  // scopes around pc that saw a character
        std::uint32_t slot;  // kNoRestore, or the capture slot to set back to `value`
        std::size_t value;
    };

    const Program& mProgram;
    std::string_view mText;
    const unsigned char* mBytes;
    ScanMode mMode;
    MatchSink& mSink;
    Work* mWork;
    std::uint64_t mSteps = 0;
    std::vector<std::uint32_t> mVisited;  // of each state: the stamp of the position it last ran at
    std::uint32_t mStamp = 0;
    std::vector<std::size_t> mCaptures;   // of the thread being followed
    std::vector<Entry> mStack;
    std::deque<Generation> mGenerations;  // oldest first
    std::uint64_t mNextGeneration = 0;
    std::vector<Span> mSpans;
    bool mStopped = false;
};

bool Machine::holds(Assertion assertion, std::size_t at) const {
    switch (assertion) {
    case Assertion::kTextStart: return at == 0;
    case Assertion::kTextEnd: return at == mText.size();
    case Assertion::kWordBoundary:
    case Assertion::kNotWordBoundary: {
        const bool before = at > 0 && isWordByte(mBytes[at - 1]);
        const bool after = at < mText.size() && isWordByte(mBytes[at]);
        return (before != after) == (assertion == Assertion::kWordBoundary);
    }
    }
    return false;
}

bool Machine::follow(std::uint32_t start, std::uint32_t seen, std::uint64_t generation, std::size_t at,
                     ThreadList& out) {
    mStack.clear();
    push(start, seen);
    while (!mStack.empty()) {
        const Entry entry = mStack.back();
        mStack.pop_back();
        ++mSteps;
        if (entry.slot != kNoRestore) {
            mCaptures[entry.slot] = entry.value;
            continue;
        }
        const std::uint32_t pc = entry.pc;
        const Instruction& instruction = mProgram.code[pc];
        const bool takesCharacter = instruction.op == Op::kCharacter || instruction.op == Op::kClass;
        // A thread waiting for a character goes on in the same way whatever scopes saw one:
        // the character makes them all have seen one.
        const std::uint32_t scopes = takesCharacter ? 0 : std::min(entry.seen, mProgram.depth[pc]);
        std::uint32_t& visited = mVisited[mProgram.firstState[pc] + scopes];
        if (visited == mStamp) continue;
        visited = mStamp;
        switch (instruction.op) {
        case Op::kCharacter:
        case Op::kClass: out.add(pc, generation, mCaptures); break;
        case Op::kMatch:
            matched(generation, at);
            mStack.clear();
            return true;
        case Op::kJump: push(instruction.x, scopes); break;
        case Op::kSplit:
            push(instruction.y, scopes);
            push(instruction.x, scopes);
            break;
        case Op::kSave:
            set(instruction.x, at);
            push(pc + 1, scopes);
            break;
        case Op::kClear:
            for (std::uint32_t slot = instruction.x; slot < instruction.x + instruction.y; ++slot) set(slot, kNone);
            push(pc + 1, scopes);
            break;
        case Op::kAssert:
            if (holds(static_cast<Assertion>(instruction.x), at)) push(pc + 1, scopes);
            break;
        case Op::kIterationEnd:
            // Past the minimum, an iteration that saw no character fails.
            if (scopes >= instruction.x) push(pc + 1, instruction.x - 1);
            break;
        }
    }
    return false;
}

// A thread of `generation` reached the match at `at`: it is preferred to the generation's match
// so far (every thread less preferred than that one was cut when it was found), and every
// younger generation started after the match it replaces.
void Machine::matched(std::uint64_t generation, std::size_t at) {
    while (mGenerations.back().id != generation) mGenerations.pop_back();
    Generation& found = mGenerations.back();
    found.searching = false;
    found.match = mCaptures;
    if (mMode == ScanMode::kAll) {
        const bool empty = mCaptures[0] == at;
        const std::size_t next = !empty ? at : at < mText.size() ? characterEnd(at) : mText.size() + 1;
        mGenerations.push_back(Generation{mNextGeneration++, next, true, !empty, {}});
    }
}

void Machine::startSearch(std::size_t at, ThreadList& out) {
    const Generation& youngest = mGenerations.back();
    if (!youngest.searching || youngest.start > at) return;
    if (youngest.startsAtMatchEnd && youngest.start == at) newPosition();
    std::fill(mCaptures.begin(), mCaptures.end(), kNone);
    follow(0, 0, youngest.id, at, out);
}

bool Machine::give(const Generation& generation) {
    for (std::size_t group = 0; group < mSpans.size(); ++group) {
        mSpans[group].begin = generation.match[2 * group];
        mSpans[group].end = generation.match[2 * group + 1];
        if (mSpans[group].begin == kNone || mSpans[group].end == kNone) mSpans[group] = Span{};
    }
    if (!mSink.onMatch(mSpans.data()) || mMode == ScanMode::kFirst) mStopped = true;
    return !mStopped;
}

bool Machine::deliver(const ThreadList& alive) {
    while (!mGenerations.empty()) {
        const Generation& oldest = mGenerations.front();
        if (oldest.searching) return true;
        if (alive.count() > 0 && alive.generation(0) == oldest.id) return true;
        if (!give(oldest)) return false;
        mGenerations.pop_front();
    }
    return false;
}

void Machine::run(std::size_t from) {
    mGenerations.push_back(Generation{mNextGeneration++, from, true, false, {}});
    ThreadList current(mProgram.slots()), next(mProgram.slots());
    std::size_t at = from;
    newPosition();
    startSearch(at, current);
    while (deliver(current) && at < mText.size()) {
        const Decoded c = decodeCharacter(mBytes + at, mBytes + mText.size());
        const std::size_t after = at + c.length;
        newPosition();
        next.clear();
        for (std::size_t i = 0; i < current.count(); ++i) {
            ++mSteps;
            if (!matches(mProgram.code[current.pc(i)], c.character)) continue;
            const std::size_t* slots = current.slots(i);
            std::copy(slots, slots + mCaptures.size(), mCaptures.begin());
            const std::uint32_t pc = current.pc(i);
            if (follow(pc + 1, mProgram.depth[pc], current.generation(i), after, next)) break;
        }
        startSearch(after, next);
        std::swap(current, next);
        at = after;
    }
    // At the end of the text no thread goes on: every match found is final.
    if (!mStopped) {
        for (const Generation& generation : mGenerations)
            if (!generation.searching && !give(generation)) break;
    }
    if (mWork != nullptr) mWork->steps += mSteps;
}

}  // namespace

void scan(const Program& program, std::string_view text, std::size_t from, ScanMode mode, MatchSink& sink,
          Work* work) {
    if (from > text.size()) return;
    Machine(program, text, mode, sink, work).run(from);
}

}  // namespace pattern
