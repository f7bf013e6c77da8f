// `replace`: one field of every own hyperlink of every object of a drawing changed by one rule,
// stored object by object and saved once at the end, all or nothing.
//
//   orma replace FILE --from TEXT --to TEXT [--prefix | --regex] [--field F] [--dry-run] [--json]
//
// Rules: a field equal to --from as a whole becomes --to; with --prefix a field that starts with
// --from has that start replaced; with --regex every match of the regular expression (ECMAScript
// syntax without back-references and look-around, pattern/pattern.h) anywhere in the field is
// replaced by --to, in which $1, $& and the like name the match; matching takes time linear in
// the field for any expression. The
// field is name (the default), description, sub-location or all three. Objects of every kind
// take part (entities, block definitions, others); erased objects do not. A run that would
// leave a hyperlink without any text (it would not be stored), or push an object's extended
// data past the host's limit, is refused whole, naming the object: nothing is written.
// Threads: the main thread only.
#pragma once

#include <cstdint>
#include <string>

#include "module/hyperlink_pe.h"
#include "pattern/pattern.h"

/// How --from is matched against a field.
enum class MatchMode { kWhole, kPrefix, kRegex };

/// The change of one text: --from matched as `mode`, replaced by --to.
class TextRule {
public:
    /// False, with a message for usageError() in `error` that names --from and the fault,
    /// when `mode` is kRegex and `from` is no expression orma can match. Throws std::bad_alloc
    /// only.
    bool set(MatchMode mode, const std::string& from, const std::string& to, std::string& error);
    /// Whether the rule matches `text`; when it does, `result` is the text with the
    /// replacement made (it may equal `text`). Throws std::bad_alloc only.
    bool apply(const std::string& text, std::string& result) const;

private:
    MatchMode mMode = MatchMode::kWhole;
    std::string mFrom;
    std::string mTo;
    pattern::Expression mExpression;
};

struct ReplaceCommand {
    std::string file;
    std::string from;
    std::string to;
    bool prefix = false;
    bool regex = false;
    std::string field = "name";  // name, description, sub-location or all
    bool dryRun = false;
    bool json = false;
    double waitSeconds = 10;  // for another process's save of the file to end
};

/// Exit 0 when some hyperlink matched (also with --dry-run), 1 when none did or a store failed
/// (nothing written), 2 for usage and file errors.
int runReplace(const ReplaceCommand& command, OxDbEntityHyperlinkPE& extension);
