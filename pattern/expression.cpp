/*
 * Runs compiled patterns over text and turns each outcome into a status. Compiling parses the
 * source into a tree, then builds a program from it; searching, finding all and replacing feed
 * that program to the same scan and differ in the sink that receives the matches. Compiling has to
 * succeed first, or those calls return kNotCompiled. They only read the program and keep their
 * progress in locals and in the caller's outputs.
 */
#include <new>

#include "machine.h"
#include "pattern/pattern.h"
#include "program.h"
#include "syntax.h"

namespace pattern {

Expression::Expression() noexcept = default;
// Defined here, where program.h is included, because the header only declares Program and
// unique_ptr needs the complete type to delete it.
Expression::~Expression() = default;
Expression::Expression(Expression&& other) noexcept = default;
Expression& Expression::operator=(Expression&& other) noexcept = default;

// Drops the old program first, so each failing return leaves none. The new one is built in a local
// and moved in only once compileTree has succeeded.
Status Expression::compile(std::string_view source) noexcept {
    mProgram.reset();
    mError.clear();
    try {
        SyntaxTree tree;
        Status status = parse(source, tree, mError);
        if (status != Status::kOk) return status;
        auto program = std::make_unique<Program>();
        status = compileTree(tree, *program, mError);
        if (status != Status::kOk) return status;
        mProgram = std::move(program);
        return Status::kOk;
    } catch (const std::bad_alloc&) {
        mError.clear();
        return Status::kOutOfMemory;
    }
}

std::size_t Expression::groupCount() const noexcept { return mProgram ? mProgram->groups : 0; }

std::size_t Expression::programSize() const noexcept { return mProgram ? mProgram->size : 0; }

namespace {

class FirstMatch final : public MatchSink {
public:
    FirstMatch(bool& found, std::vector<Span>& groups) : mFound(found), mGroups(groups) {}
    bool onMatch(const Span* groups) override {
        mFound = true;
        // The spans last only for this call, so they are copied. The count comes from mGroups,
        // which search has already sized to groups + 1.
        mGroups.assign(groups, groups + mGroups.size());
        return false;
    }

private:
    bool& mFound;
    std::vector<Span>& mGroups;
};

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Builds the result of a replacement, match by match, as ECMAScript's GetSubstitution reads
// the replacement text.
class Replacer final : public MatchSink {
public:
    Replacer(std::string_view text, std::string_view replacement, std::size_t groups, std::string& result)
        : mText(text), mReplacement(replacement), mGroups(groups), mResult(result) {}

    bool onMatch(const Span* groups) override {
        ++mMatches;
        // Copies the text between the last match and this one, which relies on matches arriving in
        // order without overlap. For "abcd" with a match at [1, 2), this adds "a", and finish()
        // later adds "cd".
        mResult.append(mText.substr(mDone, groups[0].begin - mDone));
        substitute(groups);
        mDone = groups[0].end;
        return true;
    }
    void finish() { mResult.append(mText.substr(mDone)); }
    std::size_t matches() const { return mMatches; }

private:
    void appendGroup(const Span& span) {
        // An unmatched span begins at kNoPosition, where substr would throw out_of_range, which
        // replaceAll does not catch.
        if (span.matched()) mResult.append(mText.substr(span.begin, span.end - span.begin));
    }
    void substitute(const Span* groups) {
        const std::string_view r = mReplacement;
        std::size_t i = 0;
        while (i < r.size()) {
            if (r[i] != '$' || i + 1 == r.size()) {
                mResult += r[i++];
                continue;
            }
            const char c = r[i + 1];
            if (c == '$') {
                mResult += '$';
                i += 2;
            } else if (c == '&') {
                appendGroup(groups[0]);
                i += 2;
            } else if (c == '`') {
                // Taken from the whole original text, not from mDone, so it can repeat text that
                // earlier matches covered.
                mResult.append(mText.substr(0, groups[0].begin));
                i += 2;
            } else if (c == '\'') {
                mResult.append(mText.substr(groups[0].end));
                i += 2;
            } else if (isDigit(c)) {
                std::size_t digits = i + 2 < r.size() && isDigit(r[i + 2]) ? 2 : 1;
                std::size_t index = static_cast<std::size_t>(c - '0');
                if (digits == 2) {
                    const std::size_t two = index * 10 + static_cast<std::size_t>(r[i + 2] - '0');
                    // With 3 groups, $12 becomes group 1 followed by a literal 2, and $03 is group
                    // 3. $42 falls back to 4, which names no group either, so "$4" is copied as
                    // written and the 2 follows.
                    if (two > mGroups) {
                        digits = 1;
                    } else {
                        index = two;
                    }
                }
                if (index >= 1 && index <= mGroups) {
                    appendGroup(groups[index]);
                } else {
                    mResult.append(r.substr(i, 1 + digits));
                }
                i += 1 + digits;
            } else {
                // $< names a group, and there are no named groups; any other $ is itself.
                mResult += '$';
                i += 1;
            }
        }
    }

    std::string_view mText;
    std::string_view mReplacement;
    std::size_t mGroups;
    std::string& mResult;
    std::size_t mDone = 0;
    std::size_t mMatches = 0;
};

}  // namespace

Status Expression::search(std::string_view text, std::size_t from, bool& found, std::vector<Span>& groups,
                          Work* work) const noexcept {
    found = false;
    if (!mProgram) return Status::kNotCompiled;
    try {
        // Presets every span to unmatched, which is what the caller sees when nothing is found.
        groups.assign(mProgram->groups + 1, Span{});
        FirstMatch sink(found, groups);
        scan(*mProgram, text, from, ScanMode::kFirst, sink, work);
        return Status::kOk;
    } catch (const std::bad_alloc&) {
        found = false;
        return Status::kOutOfMemory;
    }
}

// Matches passed to the sink before an allocation fails are not taken back.
Status Expression::findAll(std::string_view text, MatchSink& sink, Work* work) const noexcept {
    if (!mProgram) return Status::kNotCompiled;
    try {
        scan(*mProgram, text, 0, ScanMode::kAll, sink, work);
        return Status::kOk;
    } catch (const std::bad_alloc&) {
        return Status::kOutOfMemory;
    }
}

Status Expression::replaceAll(std::string_view text, std::string_view replacement, std::string& result,
                              std::size_t& matches, Work* work) const noexcept {
    // Neither text nor replacement may view result, since it is cleared here and grows while they
    // are read.
    result.clear();
    matches = 0;
    if (!mProgram) return Status::kNotCompiled;
    try {
        Replacer replacer(text, replacement, mProgram->groups, result);
        scan(*mProgram, text, 0, ScanMode::kAll, replacer, work);
        replacer.finish();
        matches = replacer.matches();
        return Status::kOk;
    } catch (const std::bad_alloc&) {
        result.clear();
        matches = 0;
        return Status::kOutOfMemory;
    }
}

}  // namespace pattern
