// The rule `replace` changes a text by: --from matched against the whole text, its start, or as
// a regular expression anywhere in it (ECMAScript syntax without back-references and
// look-around, pattern/pattern.h), and replaced by --to. A regular expression is matched in
// time linear in the text, whatever the expression.
// Threads: a rule may be applied on any one thread at a time.
#pragma once

#include <string>

#include "pattern/pattern.h"

/// How --from is matched against a text.
enum class MatchMode { kWhole, kPrefix, kRegex };

/// The change of one text: --from matched as `mode`, replaced by --to.
class TextRule {
public:
    /// False, with a message for usageError() in `error` that names --from and the fault,
    /// when `mode` is kRegex and `from` is no expression orma can match. Throws std::bad_alloc
    /// only.
    bool set(MatchMode mode, const std::string& from, const std::string& to, std::string& error);
    /// Whether the rule matches `text`; when it does, `result` is the text with the
    /// replacement made (it may equal `text`): a whole match becomes --to; a matched start is
    /// replaced by --to; with kRegex every match is replaced by --to, in which $1, $& and the
    /// like name the match. Throws std::bad_alloc only.
    bool apply(const std::string& text, std::string& result) const;

private:
    MatchMode mMode = MatchMode::kWhole;
    std::string mFrom;
    std::string mTo;
    pattern::Expression mExpression;
};
