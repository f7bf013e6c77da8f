/*
 * Carries out the read and inventory commands on one drawing file. A read loads the drawing, turns
 * the given handles into a Selection of object ids, runs one hyperlink operation on it and only
 * then writes the result, as JSON or as text. The operation's status travels with that result and
 * also becomes the exit status, so a failed operation still prints what it produced. The inventory
 * walks the objects of the loaded drawing directly and needs no hyperlink extension. In both, a
 * drawing that cannot be loaded ends the run with kExitUsage before any result is written.
 */
#include "commands.h"

#include <cstdio>
#include <cstring>
#include <utility>
#include <map>
#include <memory>
#include <new>

#include "command_support.h"
#include "drawing/drawing_file.h"
#include "drawing/handle_text.h"
#include "drawing/opened_object.h"
#include "json_stream.h"
#include "module_messages.h"
#include "progress.h"
#include "report.h"
#include "text/message_text.h"

namespace {

void printStatusIfFailed(Orma::ErrorStatus status) {
    if (status != Orma::eOk) std::printf("%s\n", statusLine(status).c_str());
}

}  // namespace

int exitCodeOf(Orma::ErrorStatus status) { return status == Orma::eOk ? kExitSuccess : kExitStatus; }


int runRead(const ReadCommand& command, OxDbEntityHyperlinkPE& extension) {
    std::unique_ptr<OxDbDatabase> db;
    if (!loadOrComplain(command.file, db)) return kExitUsage;

    Selection selection;
    std::string message;
    std::string selected;
    // A single object takes precedence: when it is set, the handles are not looked at.
    if (!command.object.empty()) {
        OxDbObjectId id;
        if (!resolveHandle(*db, command.file, command.object, id, message)) return usageError(message);
        selection.singleObject = true;
        selection.ids.push_back(id);
        selected = "object " + command.object;
    } else {
        for (const std::string& text : command.handles) {
            OxDbObjectId id;
            // The first handle that does not resolve ends the command before any operation runs.
            // Ids keep the order given and repeats stay, so handles 20 20 select two ids and read
            // "2 objects".
            if (!resolveHandle(*db, command.file, text, id, message)) return usageError(message);
            selection.ids.push_back(id);
        }
        if (command.handles.empty()) selection.ids = liveEntities(*db);
        selected = plural(selection.ids.size(), "object", "objects");
    }

    Orma::ErrorStatus status = Orma::eOk;
    HyperlinkListing listing;
    std::int32_t count = 0;
    bool has = false;
    std::vector<std::string> messages;
    {
        // The messages go out after the progress line is gone (declared first, they end last).
        ModuleMessages printed(
            ModuleMessages::forCommand(command.json, Progress::wouldShow(selection.ids.size(), command.json)));
        // Indexed by the enumerator's value, so the order has to follow ReadCommand::Form: kHas is
        // 2 and picks "has".
        static const char* const kNames[] = {"list", "count", "has"};
        const Progress progress(kNames[static_cast<int>(command.form)], selection.ids.size(), command.json);
        switch (command.form) {
        case ReadCommand::Form::kList:
            status = readHyperlinks(extension, selection, command.oneOnly, command.ignoreBlockDef, listing);
            break;
        case ReadCommand::Form::kCount:
            status = countHyperlinks(extension, selection, command.ignoreBlockDef, count);
            break;
        case ReadCommand::Form::kHas:
            status = testHyperlinks(extension, selection, command.ignoreBlockDef, has);
            break;
        }
        // Taken while printed still exists, since the JSON documents below need the texts after
        // this block has ended.
        messages = printed.texts();
    }

    if (command.json) {
        switch (command.form) {
        case ReadCommand::Form::kList: {
            // Row by row as the collection is walked: the listing of a large drawing is never
            // held whole, neither as rows nor as a document.
            ListDocument document(stdout, status);
            listing.forEachRow([&](const HyperlinkRowView& row) { document.row(row); });
            document.end(messages);
            break;
        }
        case ReadCommand::Form::kCount: std::fputs(countDocument(status, count, messages).c_str(), stdout); break;
        case ReadCommand::Form::kHas: std::fputs(hasDocument(status, has, messages).c_str(), stdout); break;
        }
    } else {
        switch (command.form) {
        case ReadCommand::Form::kList: {
            HyperlinkTable table(stdout, "");
            // Two walks over the same rows: each row has to be measured before the first one is
            // printed.
            listing.forEachRow([&](const HyperlinkRowView& row) { table.measure(row); });
            listing.forEachRow([&](const HyperlinkRowView& row) { table.print(row); });
            std::printf("%s from %s\n", plural(listing.size(), "hyperlink", "hyperlinks").c_str(), selected.c_str());
            break;
        }
        case ReadCommand::Form::kCount: std::printf("count: %d (%s)\n", static_cast<int>(count), selected.c_str()); break;
        case ReadCommand::Form::kHas: std::printf("has: %s (%s)\n", has ? "true" : "false", selected.c_str()); break;
        }
        // The text form shows a failed status after the result, on standard output; the JSON form
        // has passed it to its document instead.
        printStatusIfFailed(status);
    }
    return exitCodeOf(status);
}

int runInfo(const std::string& file, bool json) {
    std::unique_ptr<OxDbDatabase> db;
    if (!loadOrComplain(file, db)) return kExitUsage;
    // The objects of each class, classes in the order they first appear; a drawing has few
    // classes, and their names live as long as the classes.
    std::vector<std::pair<const char*, std::int32_t>> classes;
    std::int32_t erased = 0;
    for (std::int32_t i = 0; i < db->numObjects(); ++i) {
        // Erased objects are opened too, so they count in their class as well as in the erased
        // total: five lines, two of them erased, give 5 for the class and 2 erased.
        const OpenedObject open(db->objectIdAt(i), OxDb::kForRead, /*openErased=*/true);
        // An object that cannot be opened is left out of both tallies but is still part of
        // numObjects, so the class counts can add up to less than the object total.
        if (open.object() == nullptr) continue;
        const char* name = open.object()->isA()->name();
        // Names are compared by their text; a class not met before leaves the search at end() and
        // starts at 1.
        auto entry = classes.begin();
        while (entry != classes.end() && std::strcmp(entry->first, name) != 0) ++entry;
        if (entry == classes.end()) classes.emplace_back(name, 1);
        else ++entry->second;
        if (open.object()->isErased()) ++erased;
    }
    if (json) {
        JsonStream out(stdout);
        out.raw("{\"objects\":").integer(db->numObjects()).raw(",\"erased\":").integer(erased);
        out.raw(",\"registeredApplications\":").integer(db->numRegisteredApplications()).raw(",\"classes\":{");
        for (std::size_t c = 0; c < classes.size(); ++c) {
            if (c > 0) out.raw(",");
            out.text(classes[c].first, std::strlen(classes[c].first)).raw(":").integer(classes[c].second);
        }
        out.raw("}}\n");
        return kExitSuccess;
    }
    std::printf("%s: %s (%d erased), %s\n", file.c_str(),
                plural(static_cast<std::size_t>(db->numObjects()), "object", "objects").c_str(), static_cast<int>(erased),
                plural(static_cast<std::size_t>(db->numRegisteredApplications()), "registered application",
                       "registered applications").c_str());
    for (const auto& entry : classes) std::printf("  %-24s %d\n", entry.first, static_cast<int>(entry.second));
    return kExitSuccess;
}
