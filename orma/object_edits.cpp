#include "object_edits.h"

#include <cstdio>
#include <functional>

#include "command_support.h"
#include "drawing/handle_text.h"
#include "drawing/opened_object.h"
#include "edit_session.h"
#include "module_messages.h"
#include "report.h"
#include "terminal_text.h"
#include "text/message_text.h"

namespace {

// How a command makes the object's new own hyperlinks from its old ones: kEdited; kUnmatched
// when nothing of the old ones is what the command names (`unmatched` says so, and nothing is
// stored); kRefused when the command cannot apply to them at all (it printed why).
enum class EditResult { kEdited, kUnmatched, kRefused };
using LinkEdit = std::function<EditResult(const std::vector<HyperlinkSpec>& old, std::vector<HyperlinkSpec>& now,
                                          std::string& unmatched)>;

// What a command on one object did, and the drawing it holds locked until it is saved.
struct ObjectOutcome {
    EditSession session;
    bool toSave = false;  // stored all it was asked to: the drawing is to be saved
    StoreReport report;
    std::uint64_t handle = 0;
    bool matched = true;
    std::string unmatched;
    std::size_t asked = 0;   // own hyperlinks the command asked to store
    // The block definition whose hyperlinks the object, a reference, still shows.
    std::int32_t definitionHyperlinks = 0;
    std::uint64_t definition = 0;
    std::string definitionName;
};

// The hyperlinks the object at `id` shows from its block definition: a single-object read.
void definitionShown(OxDbEntityHyperlinkPE& extension, OxDbObjectId id, ObjectOutcome& outcome) {
    Selection one;
    one.singleObject = true;
    one.ids.push_back(id);
    std::vector<HyperlinkRow> rows;
    readHyperlinks(extension, one, false, false, rows);
    for (const HyperlinkRow& row : rows) {
        if (row.nestingLevel == 0) continue;
        ++outcome.definitionHyperlinks;
        outcome.definition = row.handle;
        outcome.definitionName = row.blockName;
    }
}

// Loads the drawing locked, changes the object's own hyperlinks by `edit`, stores them and reads
// back what the object holds; finishEdit() saves. A usage or file error is printed and gives
// false.
bool editObject(const ObjectCommand& command, OxDbEntityHyperlinkPE& extension, const LinkEdit& edit,
                ObjectOutcome& outcome, int& usageExit) {
    EditSession& session = outcome.session;
    usageExit = kExitUsage;
    if (!session.begin(command.file, command.waitSeconds, false)) return false;
    OxDbObjectId id;
    std::string message;
    if (!resolveHandle(session.database(), command.file, command.handle, id, message)) {
        usageError(message);
        return false;
    }
    StoreReport& report = outcome.report;
    report.file = command.file;
    {
        ModuleMessages printed(ModuleMessages::forCommand(command.json, false));
        {
            OpenedObject open(id, OxDb::kForWrite);
            report.status = open.status();
            std::vector<HyperlinkSpec> old, now;
            if (report.status == Orma::eOk) {
                outcome.handle = open.object()->handle();
                report.status = readOwnHyperlinks(extension, open.object(), old);
            }
            if (report.status == Orma::eOk) {
                const EditResult result = edit(old, now, outcome.unmatched);
                if (result == EditResult::kRefused) return false;
                outcome.matched = result == EditResult::kEdited;
            }
            if (report.status == Orma::eOk && outcome.matched) {
                outcome.asked = now.size();
                report.status = storeHyperlinks(extension, open.object(), now);
            }
            if (report.status == Orma::eOk && outcome.matched) {
                std::vector<HyperlinkSpec> stored;
                report.status = readOwnHyperlinks(extension, open.object(), stored);
                report.stored = static_cast<std::int32_t>(stored.size());
            }
        }
        // Read once the object is closed again, as any reader would.
        if (report.status == Orma::eOk) definitionShown(extension, id, outcome);
        report.messages = printed.texts();
    }
    outcome.toSave = report.status == Orma::eOk && outcome.matched;
    report.saved = outcome.toSave;  // what is printed says so only once the save succeeded
    if (outcome.handle == 0) {
        std::uint64_t handle = 0;
        parseHandle(command.handle, handle);
        outcome.handle = handle;
    }
    return true;
}

// Saves what the edit stored and prints what it did; the exit status. The output is made before
// the save: once the drawing is saved, nothing may fail.
int finishEdit(const ObjectCommand& command, ObjectOutcome& outcome, const char* extraKey, std::int32_t extraValue,
               const std::string& done) {
    const StoreReport& report = outcome.report;
    const std::string file = printablePath(command.file);
    std::string output;
    if (command.json) {
        output = objectStoreDocument(report, outcome.handle, outcome.definitionHyperlinks, extraKey, extraValue);
    } else if (report.status != Orma::eOk) {
        output = statusLine(report.status) + "; " + file + " not written\n";
    } else if (!outcome.matched) {
        output = outcome.unmatched + "; " + file + " not written\n";
    } else {
        output = done + "; saved " + file + "\n";
        if (outcome.definitionHyperlinks > 0) {
            std::string definition = handleText(outcome.definition);
            if (!outcome.definitionName.empty()) definition += " " + printable(outcome.definitionName);
            output += handleText(outcome.handle) + " still shows " +
                      plural(static_cast<std::size_t>(outcome.definitionHyperlinks), "hyperlink", "hyperlinks") +
                      " of its block definition " + definition + "\n";
        }
    }
    if (outcome.toSave && !outcome.session.commit()) return kExitUsage;
    std::fputs(output.c_str(), stdout);
    return outcome.toSave ? kExitSuccess : kExitStatus;
}

std::string heldText(const ObjectOutcome& outcome) {
    return plural(static_cast<std::size_t>(outcome.report.stored), "hyperlink", "hyperlinks");
}

}  // namespace

int runSet(const SetCommand& command, OxDbEntityHyperlinkPE& extension) {
    ObjectOutcome outcome;
    int exit = kExitUsage;
    const LinkEdit edit = [&](const std::vector<HyperlinkSpec>&, std::vector<HyperlinkSpec>& now, std::string&) {
        now = command.links;
        return EditResult::kEdited;
    };
    if (!editObject(command, extension, edit, outcome, exit)) return exit;
    const std::string handle = handleText(outcome.handle);
    std::string done = outcome.report.stored == 0
                           ? "removed the hyperlinks of " + handle
                           : "stored " + heldText(outcome) + " on " + handle;
    const std::size_t dropped = outcome.asked - static_cast<std::size_t>(outcome.report.stored);
    if (dropped > 0)
        done += dropped == 1 ? " (a hyperlink without any text is not stored)"
                             : " (" + std::to_string(dropped) + " hyperlinks without any text are not stored)";
    return finishEdit(command, outcome, nullptr, 0, done);
}

int runAdd(const AddCommand& command, OxDbEntityHyperlinkPE& extension) {
    if (!command.link.hasText())
        return usageError("the hyperlink has no text (a name, a description or a sub-location), and a hyperlink "
                          "without text is not stored");
    ObjectOutcome outcome;
    int exit = kExitUsage;
    std::int32_t at = command.at;
    const LinkEdit edit = [&](const std::vector<HyperlinkSpec>& old, std::vector<HyperlinkSpec>& now, std::string&) {
        const auto count = static_cast<std::int32_t>(old.size());
        if (at == -1) at = count;
        if (at < 0 || at > count) {
            usageError("--at " + std::to_string(at) + ": object " + command.handle + " has " +
                       plural(old.size(), "hyperlink", "hyperlinks") + " of its own, so the index is 0 to " +
                       std::to_string(count) + "; " + printablePath(command.file) + " not written");
            return EditResult::kRefused;
        }
        now = old;
        now.insert(now.begin() + at, command.link);
        return EditResult::kEdited;
    };
    if (!editObject(command, extension, edit, outcome, exit)) return exit;
    const std::string done = "added hyperlink " + std::to_string(at) + " to " + handleText(outcome.handle) +
                             ", which holds " + heldText(outcome);
    return finishEdit(command, outcome, "index", at, done);
}

int runRemove(const RemoveCommand& command, OxDbEntityHyperlinkPE& extension) {
    ObjectOutcome outcome;
    int exit = kExitUsage;
    std::int32_t removed = 0;
    const LinkEdit edit = [&](const std::vector<HyperlinkSpec>& old, std::vector<HyperlinkSpec>& now,
                              std::string& unmatched) {
        const std::string object = "object " + command.handle;
        if (command.at >= 0) {
            if (static_cast<std::size_t>(command.at) >= old.size()) {
                unmatched = object + " has no hyperlink at index " + std::to_string(command.at) + " (it has " +
                            plural(old.size(), "hyperlink", "hyperlinks") + " of its own)";
                return EditResult::kUnmatched;
            }
            now = old;
            now.erase(now.begin() + command.at);
            removed = 1;
            return EditResult::kEdited;
        }
        for (const HyperlinkSpec& link : old) {
            if (link.name == command.name) ++removed;
            else now.push_back(link);
        }
        if (removed > 0) return EditResult::kEdited;
        unmatched = object + " has no hyperlink of its own named \"" + printable(command.name) + "\"";
        return EditResult::kUnmatched;
    };
    if (!editObject(command, extension, edit, outcome, exit)) return exit;
    const std::string done = "removed " + plural(static_cast<std::size_t>(removed), "hyperlink", "hyperlinks") +
                             " from " + handleText(outcome.handle) + ", which holds " + heldText(outcome);
    return finishEdit(command, outcome, "removed", removed, done);
}
