// `orma check FILE [HANDLE ...] [--base DIR] [--map PREFIX=DIR ...] [--online ...] [--json]`:
// which hyperlink targets of a drawing lead nowhere, and on which objects. Every hyperlink of
// the selection (every entity that is not erased when no handle is given, with the block
// definitions that references show) is classified by its name and checked on this machine
// (linkcheck/target_check.h), and with --online its web address over the network
// (linkcheck/online_targets.h); objects whose read the module cannot complete are listed with
// their status. Exit status 0 when nothing is broken and every object was read, 1 otherwise, 2
// for usage and file errors.
// The readable form: the table of the hyperlinks (handle, class, block, read from, target,
// kind, with --online the response, problem), a summary line, and the objects whose read
// failed. The document, one line ending in a line break: {"status" (that of the first object
// whose read failed, 0 when every object was read), "checked", "broken", "links": [{"handle",
// "readFrom", "name", "kind", "problem": null or "...", "note": null or "...", and with
// --online for a url checked over the network "response": null or {"status", "url",
// "redirects", "seconds"}}], "objects": [{"handle", "class", "status", "statusName"}]}.
#include <cmath>
#include <cstdio>
#include <memory>

#include "command_options.h"
#include "commands/commands.h"
#include "document_fields.h"
#include "drawing_access.h"
#include "exit_status.h"
#include "json_writer.h"
#include "link_check.h"
#include "module_messages.h"
#include "status_text.h"
#include "table.h"

namespace {

void writeDocument(std::FILE* file, const LinkCheck& check) {
    JsonWriter out(file);
    out.beginObject();
    out.key("status").integer(static_cast<std::int32_t>(check.status()));
    out.key("checked").integer(static_cast<std::int64_t>(check.links.size()));
    out.key("broken").integer(static_cast<std::int64_t>(check.broken));
    out.key("links").beginArray();
    for (const CheckedLink& link : check.links) {
        out.beginObject();
        out.key("handle");
        writeHandleOrNull(out, link.row.handle);
        out.key("readFrom");
        writeHandleOrNull(out, link.row.handle != 0 ? link.row.readFrom : 0);
        out.key("name").text(link.row.name);
        out.key("kind").text(targetKindName(link.target.kind));
        out.key("problem");
        if (link.target.broken()) out.text(link.target.problem);
        else out.null();
        out.key("note");
        if (!link.target.note.empty()) out.text(link.target.note);
        else out.null();
        if (link.online) {
            out.key("response");
            if (link.response.responded) {
                out.beginObject();
                out.key("status").integer(link.response.status);
                out.key("url").text(link.response.finalUrl);
                out.key("redirects").integer(link.response.redirects);
                out.key("seconds").number(std::round(link.response.seconds * 1000) / 1000);
                out.endObject();
            } else {
                out.null();
            }
        }
        out.endObject();
    }
    out.endArray();
    out.key("objects").beginArray();
    for (const UnreadObject& object : check.unread) {
        out.beginObject();
        out.key("handle");
        writeHandleOrNull(out, object.handle);
        out.key("class");
        if (!object.objectClass.empty()) out.text(object.objectClass);
        else out.null();
        writeStatusFields(out, object.status);
        out.endObject();
    }
    out.endArray();
    out.endObject().endDocument();
}

void printLines(std::FILE* out, const LinkCheck& check) {
    std::vector<std::vector<std::string>> cells;
    cells.reserve(check.links.size());
    for (const CheckedLink& link : check.links) {
        const bool attributed = link.row.handle != 0;
        cells.push_back({handleCell(link.row.handle), attributed ? link.row.objectClass : "?", link.row.blockName,
                         handleCell(attributed ? link.row.readFrom : 0), link.row.name,
                         targetKindName(link.target.kind)});
        if (check.online) cells.back().push_back(responseCell(link));
        cells.back().push_back(problemCell(link.target));
    }
    std::vector<std::string> header = {"handle", "class", "block", "read from", "target", "kind"};
    if (check.online) header.push_back("response");
    header.push_back("problem");
    printTable(out, header, cells, "");

    std::fprintf(out, "%s\n", checkSummary(check).c_str());
    if (check.unread.empty()) return;

    std::vector<std::vector<std::string>> unread;
    for (const UnreadObject& object : check.unread)
        unread.push_back({handleCell(object.handle), object.objectClass.empty() ? "?" : object.objectClass,
                          statusText(object.status)});
    std::fprintf(out, "\nobjects whose read did not complete:\n");
    printTable(out, {"handle", "class", "status"}, unread, "  ");
}

class CheckCommand : public Command {
public:
    CheckCommand()
        : Command("check",
                  "Classify and check the target of every hyperlink (over the network only with --online), and list "
                  "the broken ones") {}

    int run(const CommandContext& context) override {
        std::unique_ptr<OxDbDatabase> db;
        if (!loadOrComplain(mFile, db)) return kExitUsage;
        std::vector<std::uint64_t> handles;
        std::string message;
        if (!selectedHandles(*db, mFile, mHandles, handles, message)) return usageError(message);
        TargetCheckOptions targetOptions;
        OnlineTargetOptions onlineOptions;
        if (!linkCheckOptionsFor(mFile, mSettings, targetOptions, onlineOptions, message)) return usageError(message);

        TargetChecker checker(targetOptions);
        LinkCheck check;
        {
            // With --json the document's "objects" says which reads failed; the module's fixed
            // texts about them would add nothing, and standard error stays quiet. The messages go
            // out after the progress line is gone (declared first, they end last).
            ModuleMessages printed(ModuleMessages::forCommand(mJson, Progress::wouldShow(handles.size(), mJson)));
            Progress progress("check", handles.size(), mJson);
            check = checkLinks(*context.extension, *db, handles, checker, &progress);
        }
        if (mSettings.online && !checkOnline(check, onlineOptions, mJson, message)) return usageError(message);
        if (mJson) writeDocument(stdout, check);
        else printLines(stdout, check);
        return check.clean() ? kExitSuccess : kExitUnsuccessful;
    }

private:
    void addOptions(CLI::App& command) override {
        addDrawingFile(command, mFile);
        command.add_option("handles", mHandles,
                            "Handles of the objects to check, in order (default: every entity that is not erased)")
            ->type_name("HANDLE");
        addLinkCheckOptions(command, mSettings);
        addJsonFlag(command, mJson);
    }

    std::string mFile;
    std::vector<std::string> mHandles;
    LinkCheckSettings mSettings;
    bool mJson = false;
};

}  // namespace

std::unique_ptr<Command> checkCommand() { return std::make_unique<CheckCommand>(); }
