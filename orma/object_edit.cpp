/*
 * Runs one edit of a single object's own hyperlinks as a fixed sequence, with the derived command
 * supplying the edit and the wording. The status in the store report carries control: each step on
 * the open object runs only while it is eOk, and an unmatched edit skips the store as well. The
 * object is closed before its definition's hyperlinks are read, and the output text is complete
 * before the save is requested. Failures before the edit, and a refused edit, return the usage
 * exit status without reaching the save.
 */
#include "object_edit.h"

#include <cstdio>

#include "edit_session.h"
#include "exit_status.h"
#include "drawing/handle_text.h"
#include "text/message_text.h"
#include "drawing/opened_object.h"
#include "json_writer.h"
#include "module_messages.h"
#include "plural.h"
#include "selection.h"
#include "status_text.h"
#include "store_report.h"
#include "terminal_text.h"

namespace {

// The block definition whose hyperlinks an object, a reference, still shows.
struct DefinitionShown {
    std::int32_t hyperlinks = 0;
    // Stays 0, with an empty name, when no row comes from a definition.
    std::uint64_t definition = 0;
    std::string name;
};

// The hyperlinks the object at `id` shows from its block definition: a single-object read.
DefinitionShown definitionShown(OxDbEntityHyperlinkPE& extension, OxDbObjectId id) {
    Selection one;
    one.singleObject = true;
    one.ids.push_back(id);
    std::vector<HyperlinkRow> rows;
    readHyperlinks(extension, one, false, false, rows);
    DefinitionShown shown;
    for (const HyperlinkRow& row : rows) {
        // Level 0 rows are the object's own hyperlinks; deeper ones come from a definition. Rows
        // at levels 0, 1, 1 give a count of 2, and the handle and name are those of the last such
        // row.
        if (row.nestingLevel == 0) continue;
        ++shown.hyperlinks;
        shown.definition = row.handle;
        shown.name = row.blockName;
    }
    return shown;
}

}  // namespace

void ObjectEdit::addOptions(CLI::App& command) {
    addDrawingFile(command, mFile);
    command.add_option("handle", mHandle, "The object's handle")->required()->type_name("HANDLE");
    // Added after the file and handle, so positional arguments of the derived command follow those
    // two.
    addOwnOptions(command);
    addJsonFlag(command, mJson);
    addWaitOption(command, mWaitSeconds);
}

// Loads the drawing locked, changes the object's own hyperlinks by edit(), stores them and reads
// back what the object holds; then makes what is printed, saves and prints.
int ObjectEdit::run(const CommandContext& context) {
    // Checked before the drawing is loaded and locked, so input that cannot be stored costs
    // neither.
    if (!accepts()) return kExitUsage;
    OxDbEntityHyperlinkPE& extension = *context.extension;
    EditSession session;
    if (!session.begin(mFile, mWaitSeconds, false)) return kExitUsage;
    OxDbObjectId id;
    std::string message;
    if (!resolveHandle(session.database(), mFile, mHandle, id, message)) return usageError(message);

    StoreReport report;
    report.file = mFile;
    std::uint64_t handle = 0;
    bool matched = true;
    std::string unmatched;
    std::size_t asked = 0;  // own hyperlinks the command asked to store
    DefinitionShown shown;
    {
        // Captures what the module prints for the whole of this block, including the later
        // definition read. The previous sink returns at its end, before the command's own output
        // is made.
        ModuleMessages printed(ModuleMessages::forCommand(mJson, false));
        {
            // The inner block sets how long the object stays open for writing: it must be closed
            // before definitionShown reads it again.
            OpenedObject open(id, OxDb::kForWrite);
            report.status = open.status();
            std::vector<HyperlinkTexts> old, now;
            if (report.status == Orma::eOk) {
                handle = open.object()->handle();
                report.status = readOwnHyperlinks(extension, open.object(), old);
            }
            if (report.status == Orma::eOk) {
                const EditResult result = edit(old, now, unmatched);
                // Leaving here closes the object and restores the print sink through their
                // destructors; nothing has been stored, and edit() has already printed the reason.
                if (result == EditResult::kRefused) return kExitUsage;
                matched = result == EditResult::kEdited;
            }
            if (report.status == Orma::eOk && matched) {
                // Kept apart from the count read back below, because the two can differ: with 3
                // asked and 2 held, done() receives both numbers and can tell the user.
                asked = now.size();
                report.status = storeHyperlinks(extension, open.object(), now);
            }
            if (report.status == Orma::eOk && matched) {
                std::vector<HyperlinkTexts> stored;
                report.status = readOwnHyperlinks(extension, open.object(), stored);
                report.stored = static_cast<std::int32_t>(stored.size());
            }
        }
        // Read once the object is closed again, as any reader would.
        if (report.status == Orma::eOk) shown = definitionShown(extension, id);
        // Must be taken while the collector is alive. texts() throws if a message was lost, which
        // then happens before any save.
        report.messages = printed.texts();
    }
    // An unmatched edit leaves the status at eOk, so both conditions are needed to keep an
    // unchanged drawing from being saved.
    const bool toSave = report.status == Orma::eOk && matched;
    report.saved = toSave;  // what is printed says so only once the save succeeded
    // The handle is still 0 when the object could not be opened; the one given on the command line
    // then identifies it in the output.
    if (handle == 0) parseHandle(mHandle, handle);

    const std::string file = printablePath(mFile);
    std::string output;
    if (mJson) {
        JsonWriter out(output);
        beginStoreDocument(out, report, handle);
        writeMembers(out);
        out.key("definitionHyperlinks").integer(shown.hyperlinks);
        // The JSON form covers every outcome, failures and unmatched edits included, whereas the
        // readable form below picks one line by status first and match second.
        endStoreDocument(out, report);
    } else if (report.status != Orma::eOk) {
        output = statusLine(report.status) + "; " + file + " not written\n";
    } else if (!matched) {
        output = unmatched + "; " + file + " not written\n";
    } else {
        output = done(handleText(handle), report.stored, asked) + "; saved " + file + "\n";
        if (shown.hyperlinks > 0) {
            std::string definition = handleText(shown.definition);
            if (!shown.name.empty()) definition += " " + printable(shown.name);
            output += handleText(handle) + " still shows " +
                      plural(static_cast<std::size_t>(shown.hyperlinks), "hyperlink", "hyperlinks") +
                      " of its block definition " + definition + "\n";
        }
    }
    // The exit status passed along is success only for an edit that was stored and is to be saved;
    // a failed store or an unmatched edit passes kExitUnsuccessful.
    return session.saveAndPrint(toSave, output, toSave ? kExitSuccess : kExitUnsuccessful);
}
