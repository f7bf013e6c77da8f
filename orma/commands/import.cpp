// `orma import FILE LINKS.csv [--dry-run] [--json]`: the own hyperlinks of every object the CSV
// names are replaced by its rows for that object, in index order; objects it does not name are
// untouched. The CSV is what export --csv writes: the header line, then one record per
// hyperlink (link_records.h). A bad row (not five fields, a text that is not UTF-8, an unknown or
// erased object, an index that is no number, given twice, or leaves a gap) refuses the whole
// import with exit 2, every bad row named by its line; a store the host refuses refuses it with
// exit 1. Nothing is written then, nor in a dry run, nor when no object changes (batch_edit.h).
// The document: {"status", "statusName", "stored", "saved", "file", "dryRun", "objects",
// "failedObject", "changes": [{"handle", "index", "change", "old", "new"}], "messages"}, where
// "old" and "new" are hyperlinks ({"name", "description", "subLocation"}) or null.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "batch_edit.h"
#include "command_options.h"
#include "document_fields.h"
#include "commands/commands.h"
#include "csv.h"
#include "exit_status.h"
#include "drawing/handle_text.h"
#include "text/message_text.h"
#include "drawing/opened_object.h"
#include "json_writer.h"
#include "link_records.h"
#include "plural.h"
#include "table.h"
#include "terminal_text.h"

namespace {

// One row of an import, checked against the drawing.
struct ImportRow {
    std::size_t line;
    std::int32_t index;
    HyperlinkTexts link;
};

// The rows for one object, in the order the file gives them.
struct ImportTarget {
    OxDbObjectId id;
    std::uint64_t handle;
    std::vector<ImportRow> rows;
};

// One own hyperlink of an object that an import adds, removes or changes: "added" (only `after`
// counts), "removed" (only `before`), "changed".
struct SlotChange {
    std::uint64_t handle = 0;
    std::int32_t index = 0;
    const char* change = "";
    HyperlinkTexts before;
    HyperlinkTexts after;
};

bool readWholeFile(const std::string& path, std::string& text, std::string& problem) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        problem = "cannot open: " + std::string(std::strerror(errno));
        return false;
    }
    char buffer[65536];
    std::size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, got);
    const bool failed = std::ferror(file) != 0;
    if (failed) problem = "cannot read: " + std::string(std::strerror(errno));
    std::fclose(file);
    return !failed;
}

// An index of a row: decimal digits, 0 up to the largest 32-bit count.
bool parseIndex(const std::string& text, std::int32_t& index) {
    if (text.empty() || text.size() > 10) return false;
    std::int64_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    if (value > INT32_MAX) return false;
    index = static_cast<std::int32_t>(value);
    return true;
}

// Checks the records against the drawing and groups them by object. Every fault is added to
// `faults` as "line N: ..."; the rows of an object come back sorted by index.
void checkRows(const std::vector<CsvRecord>& records, const OxDbDatabase& db, const std::string& file,
               std::vector<ImportTarget>& targets, std::vector<std::string>& faults) {
    std::map<std::uint64_t, std::size_t> targetOf;
    std::map<std::pair<std::uint64_t, std::int32_t>, std::size_t> lineOf;
    for (std::size_t r = 1; r < records.size(); ++r) {
        const CsvRecord& record = records[r];
        const std::string at = "line " + std::to_string(record.line) + ": ";
        if (record.fields.size() != 5) {
            faults.push_back(at + plural(record.fields.size(), "field", "fields") +
                             ", where a row has 5 (handle,index,name,description,subLocation)");
            continue;
        }
        const std::vector<std::string>& f = record.fields;
        std::uint64_t handle = 0;
        if (!parseHandle(f[0], handle)) {
            faults.push_back(at + quoted(f[0]) + " is not a handle (a non-zero hexadecimal number)");
            continue;
        }
        const OxDbObjectId id = db.objectIdForHandle(handle);
        if (id.isNull()) {
            faults.push_back(at + "unknown handle " + handleText(handle) + ": " + printablePath(file) +
                             " has no object with that handle");
            continue;
        }
        const OpenedObject open(id, OxDb::kForRead, /*openErased=*/true);
        if (open.object() != nullptr && open.object()->isErased()) {
            faults.push_back(at + "object " + handleText(handle) + " is erased");
            continue;
        }
        std::int32_t index = 0;
        if (!parseIndex(f[1], index)) {
            faults.push_back(at + "the index " + quoted(f[1]) + " is not a number from 0 up");
            continue;
        }
        bool texts = true;
        for (std::size_t t = 2; t < 5; ++t)
            if (!isUtf8(f[t])) {
                faults.push_back(at + "the " + kRecordFields[t] + " is not UTF-8 text");
                texts = false;
            }
        if (!texts) continue;
        const auto key = std::make_pair(handle, index);
        const auto earlier = lineOf.find(key);
        if (earlier != lineOf.end()) {
            faults.push_back(at + "object " + handleText(handle) + " has a row for index " + std::to_string(index) +
                             " already, on line " + std::to_string(earlier->second));
            continue;
        }
        lineOf.emplace(key, record.line);
        auto found = targetOf.find(handle);
        if (found == targetOf.end()) {
            found = targetOf.emplace(handle, targets.size()).first;
            targets.push_back(ImportTarget{id, handle, {}});
        }
        targets[found->second].rows.push_back(ImportRow{record.line, index, HyperlinkTexts{f[2], f[3], f[4]}});
    }
    for (ImportTarget& target : targets) {
        std::sort(target.rows.begin(), target.rows.end(),
                  [](const ImportRow& a, const ImportRow& b) { return a.index < b.index; });
        for (std::size_t i = 0; i < target.rows.size(); ++i) {
            if (target.rows[i].index == static_cast<std::int32_t>(i)) continue;
            faults.push_back("line " + std::to_string(target.rows[i].line) + ": index " +
                             std::to_string(target.rows[i].index) + " of object " + handleText(target.handle) +
                             " leaves a gap: no row gives index " + std::to_string(i));
            break;
        }
    }
}

// The slots of one object that differ between its hyperlinks before and after.
void slotChanges(std::uint64_t handle, const std::vector<HyperlinkTexts>& before,
                 const std::vector<HyperlinkTexts>& after, std::vector<SlotChange>& changes) {
    const std::size_t slots = std::max(before.size(), after.size());
    for (std::size_t i = 0; i < slots; ++i) {
        SlotChange change;
        change.handle = handle;
        change.index = static_cast<std::int32_t>(i);
        if (i >= before.size()) change.change = "added";
        else if (i >= after.size()) change.change = "removed";
        else if (before[i] != after[i]) change.change = "changed";
        else continue;
        if (i < before.size()) change.before = before[i];
        if (i < after.size()) change.after = after[i];
        changes.push_back(std::move(change));
    }
}

// The table of slot changes: handle, index, change, then the texts the slot holds after the
// import (before it, for a removed one).
std::string slotChangesTable(const std::vector<SlotChange>& changes) {
    std::vector<std::vector<std::string>> cells;
    cells.reserve(changes.size());
    for (const SlotChange& change : changes) {
        const HyperlinkTexts& shown = std::string(change.change) == "removed" ? change.before : change.after;
        cells.push_back({handleText(change.handle), std::to_string(change.index), change.change, shown.name,
                         shown.description, shown.subLocation});
    }
    return tableText({"handle", "index", "change", "name", "description", "sub-location"}, cells, "");
}

// {"name", "description", "subLocation"}.
void writeLink(JsonWriter& out, const HyperlinkTexts& link) {
    out.beginObject();
    out.key("name").text(link.name);
    out.key("description").text(link.description);
    out.key("subLocation").text(link.subLocation);
    out.endObject();
}

class ImportCommand : public Command {
public:
    ImportCommand()
        : Command("import",
                  "Replace the hyperlinks of the objects a CSV names by its rows, and save the file once") {}

    int run(const CommandContext& context) override {
        const std::string links = printablePath(mLinks);
        std::string text, problem;
        if (!readWholeFile(mLinks, text, problem)) return usageError(links + ": " + problem);
        std::vector<CsvRecord> records;
        if (!readCsv(text, records, problem)) return usageError(links + ": " + problem + "; nothing imported");
        const std::vector<std::string> header(std::begin(kRecordFields), std::end(kRecordFields));
        if (records.empty() || records.front().fields != header)
            return usageError(links + ": line " + std::to_string(records.empty() ? 1 : records.front().line) +
                              ": the header must be handle,index,name,description,subLocation; nothing imported");

        BatchEdit edit(*context.extension, mFile, mWaitSeconds, mDryRun, mJson);
        if (!edit.begin()) return kExitUsage;
        std::vector<ImportTarget> targets;
        std::vector<std::string> faults;
        checkRows(records, edit.database(), mFile, targets, faults);
        if (!faults.empty()) {
            for (const std::string& fault : faults) std::fprintf(stderr, "orma: %s: %s\n", links.c_str(), fault.c_str());
            std::fprintf(stderr, "orma: %s: %s; nothing imported\n", links.c_str(),
                         plural(faults.size(), "bad row", "bad rows").c_str());
            return kExitUsage;
        }

        std::vector<SlotChange> changes;
        edit.keepMessages(targets.size());
        const bool accepted = edit.storeEach("import", targets.size(), [&](std::size_t t) {
            const ImportTarget& target = targets[t];
            const OpenedObject open(target.id, OxDb::kForWrite);
            std::vector<HyperlinkTexts> before, after;
            if (!edit.readOwn(open, target.handle, before)) return true;
            for (const ImportRow& row : target.rows) after.push_back(row.link);
            if (after == before) return true;  // stored as it is: not written again
            for (const ImportRow& row : target.rows)
                if (!row.link.hasText()) {
                    usageError(links + ": line " + std::to_string(row.line) +
                               ": the hyperlink has no text, and a hyperlink without text is not stored; "
                               "nothing imported");
                    return false;
                }
            if (edit.store(open, target.handle, after)) slotChanges(target.handle, before, after, changes);
            return true;
        });
        if (!accepted) return kExitUsage;
        if (!edit.storedAll()) changes.clear();
        return edit.finish([&](JsonWriter& out) { writeMembers(out, changes, edit); },
                           [&] { return summary(changes, edit); }, kExitSuccess);
    }

private:
    void addOptions(CLI::App& command) override {
        addDrawingFile(command, mFile);
        command.add_option("links", mLinks, "The CSV file, as export --csv writes it")->required();
        command.add_flag("--dry-run", mDryRun, "Show the changes and write nothing");
        addJsonFlag(command, mJson);
        addWaitOption(command, mWaitSeconds);
    }

    void writeMembers(JsonWriter& out, const std::vector<SlotChange>& changes, const BatchEdit& edit) const {
        out.key("dryRun").boolean(mDryRun);
        out.key("objects").integer(edit.storedObjects());
        out.key("failedObject");
        writeHandleOrNull(out, edit.failedObject());
        out.key("changes").beginArray();
        for (const SlotChange& change : changes) {
            const std::string kind = change.change;
            out.beginObject();
            out.key("handle").text(handleText(change.handle));
            out.key("index").integer(change.index);
            out.key("change").text(kind);
            out.key("old");
            if (kind == "added") out.null();
            else writeLink(out, change.before);
            out.key("new");
            if (kind == "removed") out.null();
            else writeLink(out, change.after);
            out.endObject();
        }
        out.endArray();
    }

    std::string summary(const std::vector<SlotChange>& changes, const BatchEdit& edit) const {
        const std::string file = printablePath(mFile);
        const std::int32_t objects = edit.storedObjects();
        std::string output = slotChangesTable(changes);
        const std::string changed = plural(static_cast<std::size_t>(objects), "object", "objects") + " changed (" +
                                    plural(static_cast<std::size_t>(edit.report().stored), "hyperlink", "hyperlinks") +
                                    " stored)";
        if (objects == 0)
            output += "no object changes; " + file + " not written\n";
        else if (mDryRun)
            output += changed + "; dry run, " + file + " not written\n";
        else
            output += changed + "; saved " + file + "\n";
        return output;
    }

    std::string mFile;
    std::string mLinks;  // the CSV file
    bool mDryRun = false;
    bool mJson = false;
    double mWaitSeconds = kDefaultWaitSeconds;
};

}  // namespace

std::unique_ptr<Command> importCommand() { return std::make_unique<ImportCommand>(); }
