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
#include "project_online.h"
#include "project_run.h"
#include "status_text.h"
#include "table.h"

namespace {

// One link of "links".
void writeLink(JsonWriter& out, const CheckedLink& link) {
    static const JsonKey kHandle("handle"), kReadFrom("readFrom"), kName("name"), kKind("kind"), kProblem("problem"),
        kNote("note"), kResponse("response");
    out.beginObject();
    out.key(kHandle);
    writeHandleOrNull(out, link.row.handle);
    out.key(kReadFrom);
    writeHandleOrNull(out, link.row.handle != 0 ? link.row.readFrom : 0);
    out.key(kName).text(link.row.name);
    out.key(kKind).text(targetKindName(link.target.kind));
    out.key(kProblem);
    if (link.target.broken()) out.text(link.target.problem);
    else out.null();
    out.key(kNote);
    if (!link.target.note.empty()) out.text(link.target.note);
    else out.null();
    if (link.online) {
        out.key(kResponse);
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

// The document, its "links" written already as `links` (a JSON array).
void writeDocument(std::FILE* file, Orma::ErrorStatus status, std::size_t checked, std::size_t broken,
                   const JsonPieces& links, const std::vector<UnreadObject>& unread, const DrawingPart& part) {
    JsonWriter out(file);
    out.beginObject();
    if (part.jsonLine) out.key("file").text(part.file);
    out.key("status").integer(static_cast<std::int32_t>(status));
    out.key("checked").integer(static_cast<std::int64_t>(checked));
    out.key("broken").integer(static_cast<std::int64_t>(broken));
    out.key("links").json(links);
    out.key("objects").beginArray();
    for (const UnreadObject& object : unread) {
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

void writeDocument(std::FILE* file, const LinkCheck& check, const DrawingPart& part) {
    JsonPieces links;
    {
        JsonWriter out(links);
        out.beginArray();
        for (const CheckedLink& link : check.links) writeLink(out, link);
        out.endArray();
    }
    writeDocument(file, check.status(), check.links.size(), check.broken, links, check.unread, part);
}

void printLines(std::FILE* out, const LinkCheck& check, const DrawingPart& part) {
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
    printTable(out, header, cells, "", part.inProject ? part.file : std::string());

    std::fprintf(out, "%s\n", projectLine(part, checkSummary(check)).c_str());
    if (check.unread.empty()) return;

    std::vector<std::vector<std::string>> unread;
    for (const UnreadObject& object : check.unread)
        unread.push_back({handleCell(object.handle), object.objectClass.empty() ? "?" : object.objectClass,
                          statusText(object.status)});
    std::fprintf(out, "\n%s\n", projectLine(part, "objects whose read did not complete:").c_str());
    printTable(out, {"handle", "class", "status"}, unread, "  ");
}

class CheckCommand : public Command {
public:
    CheckCommand()
        : Command("check",
                  "Classify and check the target of every hyperlink (over the network only with --online), and list "
                  "the broken ones") {}

    int run(const CommandContext& context) override {
        ProjectShape shape;
        shape.command = "check";
        shape.takesHandles = true;
        shape.json = mJson;
        shape.figures = checkedLinksFigures;
        // Each distinct address is asked once in all: gathered from every drawing first.
        if (mSettings.online) mOnline.shapeRun(shape, mProject, mSettings, mJson);
        const int code =
            runOverDrawings(mProject, shape, [&](const DrawingPart& part) { return checkDrawing(context, part); });
        mOnline.removeResults();
        return code;
    }

private:
    int checkDrawing(const CommandContext& context, const DrawingPart& part) {
        const std::string& file = part.file;
        std::unique_ptr<OxDbDatabase> db;
        if (!loadOrComplain(file, db)) return kExitUsage;
        std::vector<std::uint64_t> handles;
        std::vector<OxDbObjectId> ids;
        std::string message;
        if (!selectedHandles(*db, file, part.handles, handles, ids, message)) return usageError(message);
        TargetCheckOptions targetOptions;
        OnlineTargetOptions onlineOptions;
        if (!linkCheckOptionsFor(file, mSettings, targetOptions, onlineOptions, message)) return usageError(message);
        targetOptions.hrefs = false;  // no page links to them

        const bool json = mJson || part.jsonLine;
        TargetChecker checker(targetOptions);
        if (json && !mSettings.online) return checkIntoDocument(*context.extension, *db, handles, ids, checker, part);
        LinkCheck check;
        {
            // With --json the document's "objects" says which reads failed; the module's fixed
            // texts about them would add nothing, and standard error stays quiet. The messages go
            // out after the progress line is gone (declared first, they end last).
            ModuleMessages printed(ModuleMessages::forCommand(json, Progress::wouldShow(handles.size(), json)));
            Progress progress("check", handles.size(), json);
            check = checkLinks(*context.extension, *db, handles, checker, &progress);
        }
        if (part.firstPass) {
            // The addresses of the drawing's online check, for the project's one online check.
            ProjectOnline::printAddresses(check);
            return kExitSuccess;
        }
        if (mSettings.online && part.inProject) {
            if (!mOnline.apply(check, message)) return usageError(message);
        } else if (mSettings.online && !checkOnline(check, onlineOptions, json, message)) {
            return usageError(message);
        }
        if (json) writeDocument(stdout, check, part);
        else printLines(stdout, check, part);
        DrawingFigures figures;
        figures.objects = static_cast<std::int64_t>(handles.size());
        figures.hyperlinks = static_cast<std::int64_t>(check.links.size());
        figures.broken = static_cast<std::int64_t>(check.broken);
        reportFigures(figures);
        return check.clean() ? kExitSuccess : kExitUnsuccessful;
    }

    // The offline check with --json: each link written as it is checked, into the pieces of the
    // document's "links", which go out after the counts that come before them.
    int checkIntoDocument(OxDbEntityHyperlinkPE& extension, const OxDbDatabase& db,
                          const std::vector<std::uint64_t>& handles, const std::vector<OxDbObjectId>& ids,
                          TargetChecker& checker, const DrawingPart& part) {
        JsonPieces links;
        std::size_t checked = 0, broken = 0;
        std::vector<UnreadObject> unread;
        {
            JsonWriter out(links);
            out.beginArray();
            ModuleMessages printed(ModuleMessages::forCommand(true, Progress::wouldShow(handles.size(), true)));
            Progress progress("check", handles.size(), true);
            eachCheckedLink(extension, db, handles, ids, checker, &progress, [&](const CheckedLink& link) {
                ++checked;
                if (link.target.broken()) ++broken;
                writeLink(out, link);
            }, unread);
            out.endArray();
        }
        const Orma::ErrorStatus status = unread.empty() ? Orma::eOk : unread.front().status;
        writeDocument(stdout, status, checked, broken, links, unread, part);
        DrawingFigures figures;
        figures.objects = static_cast<std::int64_t>(handles.size());
        figures.hyperlinks = static_cast<std::int64_t>(checked);
        figures.broken = static_cast<std::int64_t>(broken);
        reportFigures(figures);
        return broken == 0 && unread.empty() ? kExitSuccess : kExitUnsuccessful;
    }

    void addOptions(CLI::App& command) override {
        addProjectOptions(command, mProject);
        addLinkCheckOptions(command, mSettings);
        addJsonFlag(command, mJson);
        mOnline.addOption(command);
    }

    ProjectOptions mProject;
    ProjectOnline mOnline;  // the project's one online check
    LinkCheckSettings mSettings;
    bool mJson = false;
};

}  // namespace

std::unique_ptr<Command> checkCommand() { return std::make_unique<CheckCommand>(); }
