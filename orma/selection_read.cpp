#include "selection_read.h"

#include <cstdio>
#include <memory>

#include "command_options.h"
#include "document_fields.h"
#include "drawing_access.h"
#include "exit_status.h"
#include "json_writer.h"
#include "module_messages.h"
#include "plural.h"
#include "progress.h"
#include "selection.h"
#include "status_text.h"

void SelectionRead::addOptions(CLI::App& command) {
    addDrawingFile(command, mFile);
    CLI::Option* handles = command.add_option(
        "handles", mHandles, "Handles of the objects to read, in order (default: every entity that is not erased)")
        ->type_name("HANDLE");
    command.add_option("--object", mObject, "Read this one object with the single-object form")
        ->type_name("HANDLE")
        ->excludes(handles);
    addOwnOptions(command);
    command.add_flag("--ignore-block-def", mIgnoreBlockDef,
                      "Do not follow block references into their block definitions");
    addJsonFlag(command, mJson);
}

int SelectionRead::run(const CommandContext& context) {
    std::unique_ptr<OxDbDatabase> db;
    if (!loadOrComplain(mFile, db)) return kExitUsage;

    Selection selection;
    std::string message;
    std::string selected;
    if (!mObject.empty()) {
        selection.singleObject = true;
        selection.ids.resize(1);
        if (!resolveHandle(*db, mFile, mObject, selection.ids[0], message)) return usageError(message);
        selected = "object " + mObject;
    } else {
        if (!selectObjects(*db, mFile, mHandles, selection.ids, message)) return usageError(message);
        selected = plural(selection.ids.size(), "object", "objects");
    }

    Orma::ErrorStatus status;
    std::vector<std::string> messages;
    {
        // The messages go out after the progress line is gone (declared first, they end last).
        ModuleMessages printed(ModuleMessages::forCommand(mJson, Progress::wouldShow(selection.ids.size(), mJson)));
        const Progress progress(name(), selection.ids.size(), mJson);
        status = read(*context.extension, selection, mIgnoreBlockDef);
        messages = printed.texts();
    }

    if (mJson) {
        JsonWriter out(stdout);
        out.beginObject();
        writeStatusFields(out, status);
        writeMembers(out);
        writeMessages(out, messages);
        out.endObject().endDocument();
    } else {
        printLines(selected);
        if (status != Orma::eOk) std::printf("%s\n", statusLine(status).c_str());
    }
    return exitCodeOf(status);
}
