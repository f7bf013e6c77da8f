// The rule `replace` changes a text by: --from matched against the whole text, its start, or as
// an ECMAScript regular expression anywhere in it, and replaced by --to.
// Threads: a rule may be applied on any one thread at a time; a regular expression recurses for
// every character of the text it searches, so apply it on a large stack (large_stack.h).
#pragma once

#include <regex>
#include <string>

/// How --from is matched against a text.
enum class MatchMode { kWhole, kPrefix, kRegex };

/// The change of one text: --from matched as `mode`, replaced by --to.
class TextRule {
public:
    /// False, with the reason in `error`, when `mode` is kRegex and `from` is no ECMAScript
    /// regular expression.
    bool set(MatchMode mode, const std::string& from, const std::string& to, std::string& error);
    /// Whether the rule matches `text`; when it does, `result` is the text with the
    /// replacement made (it may equal `text`): a whole match becomes --to; a matched start is
    /// replaced by --to; with kRegex every match is replaced by --to, in which $1, $& and the
    /// like name the match. Throws std::regex_error when the expression is too complex for the
    /// text.
    bool apply(const std::string& text, std::string& result) const;

private:
    MatchMode mMode = MatchMode::kWhole;
    std::string mFrom;
    std::string mTo;
    std::regex mExpression;
};
