/*
 * Holds one replacement rule and applies it to texts: set() stores the mode and both texts and
 * compiles --from for kRegex only, and apply() branches on that mode.
 */
#include "text_rule.h"

#include <new>

#include "terminal_text.h"

bool TextRule::set(MatchMode mode, const std::string& from, const std::string& to, std::string& error) {
    mMode = mode;
    mFrom = from;
    mTo = to;
    if (mode != MatchMode::kRegex) return true;
    switch (mExpression.compile(from)) {
    case pattern::Status::kOk: return true;
    // Running out of memory is no fault of --from, so it is thrown and not put in `error`.
    case pattern::Status::kOutOfMemory: throw std::bad_alloc();
    default:
        error = "--from: not a regular expression orma can use: " + printable(mExpression.error());
        return false;
    }
}

bool TextRule::apply(const std::string& text, std::string& result) const {
    switch (mMode) {
    case MatchMode::kWhole:
        if (text != mFrom) return false;
        result = mTo;
        return true;
    case MatchMode::kPrefix:
        // A text shorter than mFrom never matches; with "ab" replaced by "x", "abc" becomes "xc".
        if (text.compare(0, mFrom.size(), mFrom) != 0) return false;
        result = mTo + text.substr(mFrom.size());
        return true;
    case MatchMode::kRegex: {
        std::size_t matches = 0;
        if (mExpression.replaceAll(text, mTo, result, matches) != pattern::Status::kOk) throw std::bad_alloc();
        return matches > 0;
    }
    }
    return false;
}
