// `orma import FILE LINKS.csv [--dry-run] [--json]`: the own hyperlinks of every object the CSV
// names are replaced by its rows for that object, in index order; objects it does not name are
// untouched. The CSV is what export --csv writes: the header line, then one record per
// hyperlink (link_records.h). It is read as it streams by, each row checked as it comes, so that
// the import holds the rows it keeps and no more: a row longer than any object could hold is
// refused, naming its line, and so is the zero byte of a device that never ends. A bad row (not
// five fields, a text that is not UTF-8, an unknown or erased object, an index that is no
// number, given twice, or leaves a gap) refuses the whole import with exit 2, every bad row named
// by its line (the first 100, and how many in all); a store the host refuses refuses it with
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

// The longest row an import reads: twice the 16 KiB an object's extended data may hold, so that
// every row an object could hold, each of its characters a doubled quote, is within it. A longer
// one can never be stored; refused, it bounds what the reader holds whatever the input.
constexpr std::size_t kMaxRowBytes = 32768;

// The bad rows named one by one, up to this many; the others are counted. An input of any
// length gives a bounded list.
constexpr std::size_t kNamedFaults = 100;

// The CSV file, read as it streams by (csv.h): its records one at a time.
class CsvFile {
public:
    explicit CsvFile(const std::string& path)
        : mFile(std::fopen(path.c_str(), "rb")), mOpenError(mFile == nullptr ? errno : 0),
          mReader([this](char* buffer, std::size_t size) { return read(buffer, size); }, kMaxRowBytes) {}
    ~CsvFile() {
        if (mFile != nullptr) std::fclose(mFile);
    }
    CsvFile(const CsvFile&) = delete;
    CsvFile& operator=(const CsvFile&) = delete;

    /// False, with `problem`, when the file cannot be opened.
    bool opened(std::string& problem) const {
        if (mFile == nullptr) problem = "cannot open: " + std::string(std::strerror(mOpenError));
        return mFile != nullptr;
    }
    /// The next record; false at the end, or at a fault that problem() then names.
    bool next(CsvRecord& record) { return mReader.next(record); }
    /// Why the records ended before the end of the file: a fault of the CSV, or a read that
    /// failed; empty at the end of the file.
    std::string problem() const {
        if (mReadError != 0) return "cannot read: " + std::string(std::strerror(mReadError));
        return mReader.error();
    }

private:
    std::size_t read(char* buffer, std::size_t size) {
        errno = 0;
        const std::size_t got = std::fread(buffer, 1, size, mFile);
        if (got == 0 && std::ferror(mFile) != 0) mReadError = errno != 0 ? errno : EIO;
        return got;
    }

    std::FILE* mFile;
    int mOpenError;
    int mReadError = 0;
    CsvReader mReader;
};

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

// The bad rows of an import: the first kNamedFaults as "line N: ...", and how many in all.
struct RowFaults {
    std::vector<std::string> named;
    std::size_t count = 0;

    void push_back(std::string fault) {
        ++count;
        if (named.size() < kNamedFaults) named.push_back(std::move(fault));
    }
    bool empty() const { return count == 0; }
};

// Checks the rows against the drawing one by one, as they are read, and groups them by
// object; finish() checks each object's indexes once every row is in, and sorts its rows.
class RowCheck {
public:
    RowCheck(const OxDbDatabase& db, const std::string& file, std::vector<ImportTarget>& targets, RowFaults& faults)
        : mDb(db), mFile(file), mTargets(targets), mFaults(faults) {}

    void check(const CsvRecord& record);
    void finish();

private:
    const OxDbDatabase& mDb;
    const std::string& mFile;
    std::vector<ImportTarget>& mTargets;
    RowFaults& mFaults;
    std::map<std::uint64_t, std::size_t> mTargetOf;
    std::map<std::pair<std::uint64_t, std::int32_t>, std::size_t> mLineOf;
};

void RowCheck::check(const CsvRecord& record) {
    const std::string at = "line " + std::to_string(record.line) + ": ";
    if (record.fields.size() != 5) {
        mFaults.push_back(at + plural(record.fields.size(), "field", "fields") +
                          ", where a row has 5 (handle,index,name,description,subLocation)");
        return;
    }
    const std::vector<std::string>& f = record.fields;
    std::uint64_t handle = 0;
    if (!parseHandle(f[0], handle)) {
        mFaults.push_back(at + quoted(f[0]) + " is not a handle (a non-zero hexadecimal number)");
        return;
    }
    const OxDbObjectId id = mDb.objectIdForHandle(handle);
    if (id.isNull()) {
        mFaults.push_back(at + "unknown handle " + handleText(handle) + ": " + printablePath(mFile) +
                          " has no object with that handle");
        return;
    }
    const OpenedObject open(id, OxDb::kForRead, /*openErased=*/true);
    if (open.object() != nullptr && open.object()->isErased()) {
        mFaults.push_back(at + "object " + handleText(handle) + " is erased");
        return;
    }
    std::int32_t index = 0;
    if (!parseIndex(f[1], index)) {
        mFaults.push_back(at + "the index " + quoted(f[1]) + " is not a number from 0 up");
        return;
    }
    bool texts = true;
    for (std::size_t t = 2; t < 5; ++t)
        if (!isUtf8(f[t])) {
            mFaults.push_back(at + "the " + kRecordFields[t] + " is not UTF-8 text");
            texts = false;
        }
    if (!texts) return;
    const auto key = std::make_pair(handle, index);
    const auto earlier = mLineOf.find(key);
    if (earlier != mLineOf.end()) {
        mFaults.push_back(at + "object " + handleText(handle) + " has a row for index " + std::to_string(index) +
                          " already, on line " + std::to_string(earlier->second));
        return;
    }
    mLineOf.emplace(key, record.line);
    auto found = mTargetOf.find(handle);
    if (found == mTargetOf.end()) {
        found = mTargetOf.emplace(handle, mTargets.size()).first;
        mTargets.push_back(ImportTarget{id, handle, {}});
    }
    mTargets[found->second].rows.push_back(ImportRow{record.line, index, HyperlinkTexts{f[2], f[3], f[4]}});
}

void RowCheck::finish() {
    for (ImportTarget& target : mTargets) {
        std::sort(target.rows.begin(), target.rows.end(),
                  [](const ImportRow& a, const ImportRow& b) { return a.index < b.index; });
        for (std::size_t i = 0; i < target.rows.size(); ++i) {
            if (target.rows[i].index == static_cast<std::int32_t>(i)) continue;
            mFaults.push_back("line " + std::to_string(target.rows[i].line) + ": index " +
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
        std::string problem;
        CsvFile csv(mLinks);
        if (!csv.opened(problem)) return usageError(links + ": " + problem);
        // The header before the drawing, so that a file that is no import is refused at once.
        CsvRecord record;
        const bool hasHeader = csv.next(record);
        problem = csv.problem();
        if (!problem.empty()) return usageError(links + ": " + problem + "; nothing imported");
        const std::vector<std::string> header(std::begin(kRecordFields), std::end(kRecordFields));
        if (!hasHeader || record.fields != header)
            return usageError(links + ": line " + std::to_string(hasHeader ? record.line : 1) +
                              ": the header must be handle,index,name,description,subLocation; nothing imported");

        BatchEdit edit(*context.extension, mFile, mWaitSeconds, mDryRun, mJson);
        if (!edit.begin()) return kExitUsage;
        std::vector<ImportTarget> targets;
        RowFaults faults;
        RowCheck rows(edit.database(), mFile, targets, faults);
        while (csv.next(record)) rows.check(record);
        problem = csv.problem();
        if (!problem.empty()) return usageError(links + ": " + problem + "; nothing imported");
        rows.finish();
        if (!faults.empty()) {
            for (const std::string& fault : faults.named)
                std::fprintf(stderr, "orma: %s: %s\n", links.c_str(), fault.c_str());
            const std::string unnamed = faults.count > faults.named.size()
                                            ? " (the first " + std::to_string(faults.named.size()) + " named)"
                                            : "";
            std::fprintf(stderr, "orma: %s: %s%s; nothing imported\n", links.c_str(),
                         plural(faults.count, "bad row", "bad rows").c_str(), unnamed.c_str());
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
        command.add_option("links", mLinks, "The CSV file of hyperlinks, as export --csv writes it")
            ->required()
            ->type_name("LINKS.csv");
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
