/*
 * Turns a drawing and a selection of handles into a report on its hyperlink targets. runCheck()
 * loads the file, settles the handles and the base folder, and lets checkLinks() fill one
 * LinkCheck; the JSON document and the readable tables are both made from that result, and so is
 * the exit status. Throughout, a link whose row has handle 0 belongs to no known object and is
 * still reported, with null or "?" in place of the object's details.
 */
#include "check_command.h"

#include <memory>

#include <nlohmann/json.hpp>

#include "command_support.h"
#include "drawing/handle_text.h"
#include "module_messages.h"
#include "report.h"

namespace {

using Document = nlohmann::ordered_json;

// A default-constructed Document is JSON null, which is how a missing handle or text is written.
// Handles go out as text, not as JSON numbers.
Document handleOrNull(std::uint64_t handle) { return handle != 0 ? Document(handleText(handle)) : Document(); }
Document textOrNull(const std::string& text) { return text.empty() ? Document() : Document(text); }

}  // namespace

std::string problemCell(const TargetCheck& target) {
    // There is no default case, so a compiler can warn when a verdict is added without a text; the
    // return after the switch serves only values outside the enumeration.
    switch (target.verdict) {
    case TargetVerdict::kOk: return std::string();
    case TargetVerdict::kBroken: return target.reason;
    case TargetVerdict::kNotChecked: return "(not checked here: " + target.reason + ")";
    }
    return std::string();
}

std::string checkDocument(const LinkCheck& check) {
    // ordered_json keeps members in the order they are first assigned, so the order of the
    // assignments below is the order in the output.
    Document document = Document::object();
    document["status"] = static_cast<std::int32_t>(check.status());
    document["checked"] = check.links.size();
    document["broken"] = check.broken;
    Document links = Document::array();
    for (const CheckedLink& link : check.links) {
        Document entry = Document::object();
        entry["handle"] = handleOrNull(link.row.handle);
        // Where a link was read from is given only together with its object; without a handle both
        // members are null.
        entry["readFrom"] = handleOrNull(link.row.handle != 0 ? link.row.readFrom : 0);
        entry["name"] = link.row.name;
        entry["kind"] = targetKindName(link.target.kind);
        // Only a broken target's reason is written. The table differs: its problem column also
        // shows why a target was not checked.
        entry["problem"] = link.target.broken() ? Document(link.target.reason) : Document();
        links.push_back(std::move(entry));
    }
    document["links"] = std::move(links);
    Document objects = Document::array();
    for (const UnreadObject& object : check.unread) {
        Document entry = Document::object();
        entry["handle"] = handleOrNull(object.handle);
        entry["class"] = textOrNull(object.objectClass);
        entry["status"] = static_cast<std::int32_t>(object.status);
        entry["statusName"] = Orma::statusName(object.status);
        objects.push_back(std::move(entry));
    }
    document["objects"] = std::move(objects);
    // Indent -1 keeps the document on one line, as line breaks inside strings are escaped. Names
    // from a drawing may hold invalid UTF-8, on which dump() would throw by default; the replace
    // handler writes U+FFFD instead.
    return document.dump(-1, ' ', false, Document::error_handler_t::replace) + "\n";
}

// Parts that count zero are left out, except the broken one, which reads "none". With 3 links, 0
// broken, 1 not checked and 2 unread objects: "3 hyperlinks checked: none broken, 1 not checked
// here; the read of 2 objects did not complete".
std::string checkSummary(const LinkCheck& check) {
    std::string summary = plural(check.links.size(), "hyperlink", "hyperlinks") + " checked: " +
                          (check.broken == 0 ? std::string("none") : std::to_string(check.broken)) + " broken";
    if (check.notChecked != 0) summary += ", " + std::to_string(check.notChecked) + " not checked here";
    if (!check.unread.empty())
        summary += "; the read of " + plural(check.unread.size(), "object", "objects") + " did not complete";
    return summary;
}

std::string statusText(Orma::ErrorStatus status) {
    return std::string(Orma::statusName(status)) + " (" + std::to_string(status) + ")";
}

void printCheck(std::FILE* out, const LinkCheck& check) {
    std::vector<std::vector<std::string>> cells;
    cells.reserve(check.links.size());
    for (const CheckedLink& link : check.links) {
        const bool attributed = link.row.handle != 0;
        // The cells must stay in the order of the headings passed to printTable() below.
        cells.push_back({handleCell(link.row.handle), attributed ? link.row.objectClass : "?", link.row.blockName,
                         handleCell(attributed ? link.row.readFrom : 0), link.row.name,
                         targetKindName(link.target.kind), problemCell(link.target)});
    }
    printTable(out, {"handle", "class", "block", "read from", "target", "kind", "problem"}, cells, "");

    std::fprintf(out, "%s\n", checkSummary(check).c_str());
    // The second table appears only when some read failed, so a complete check ends with the
    // summary line.
    if (check.unread.empty()) return;

    std::vector<std::vector<std::string>> unread;
    for (const UnreadObject& object : check.unread)
        unread.push_back({handleCell(object.handle), object.objectClass.empty() ? "?" : object.objectClass,
                          statusText(object.status)});
    std::fprintf(out, "\nobjects whose read did not complete:\n");
    printTable(out, {"handle", "class", "status"}, unread, "  ");
}

// Everything that can be refused is settled before the first link is checked: a file that does not
// load, a bad handle or a bad base folder ends the command with nothing on standard output from
// here.
int runCheck(const CheckCommand& command, OxDbEntityHyperlinkPE& extension) {
    std::unique_ptr<OxDbDatabase> db;
    if (!loadOrComplain(command.file, db)) return kExitUsage;
    std::vector<std::uint64_t> handles;
    std::string message;
    if (!selectedHandles(*db, command.file, command.handles, handles, message)) return usageError(message);
    std::string base;
    if (!baseFolderFor(command.file, command.base, base, message)) return usageError(message);

    TargetChecker checker(base);
    // Declared outside the block so that the result outlives the progress line and the kept
    // messages, both of which must end before the report is printed.
    LinkCheck check;
    {
        // With --json the document's "objects" says which reads failed; the module's fixed
        // texts about them would add nothing, and standard error stays quiet. The messages go
        // out after the progress line is gone (declared first, they end last).
        ModuleMessages printed(
            ModuleMessages::forCommand(command.json, Progress::wouldShow(handles.size(), command.json)));
        Progress progress("check", handles.size(), command.json);
        check = checkLinks(extension, *db, handles, checker, &progress);
    }
    if (command.json) std::fputs(checkDocument(check).c_str(), stdout);
    else printCheck(stdout, check);
    // Follows the result alone, so the status is the same with and without --json.
    return check.clean() ? kExitSuccess : kExitStatus;
}
