#include "text_rule.h"

bool TextRule::set(MatchMode mode, const std::string& from, const std::string& to, std::string& error) {
    mMode = mode;
    mFrom = from;
    mTo = to;
    if (mode != MatchMode::kRegex) return true;
    try {
        mExpression = std::regex(from, std::regex::ECMAScript);
        return true;
    } catch (const std::regex_error& refused) {
        error = "--from is not an ECMAScript regular expression: " + std::string(refused.what());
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
        if (text.compare(0, mFrom.size(), mFrom) != 0) return false;
        result = mTo + text.substr(mFrom.size());
        return true;
    case MatchMode::kRegex:
        if (!std::regex_search(text, mExpression)) return false;
        result = std::regex_replace(text, mExpression, mTo);
        return true;
    }
    return false;
}
