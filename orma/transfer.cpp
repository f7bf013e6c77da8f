/*
 * Moves hyperlinks between a drawing and a file with one row per hyperlink. runExport walks the
 * drawing's objects with eachObjectsHyperlinks and writes CSV or JSON to stdout. runImport goes
 * the other way, from CSV only: it reads the file, has checkRows test the rows and group them by
 * object, replaces the hyperlinks of each object whose list differs, and commits the session last.
 * Both hold back on failure: the export reads everything once before it prints, and the import
 * saves only when every store succeeded.
 */
#include "transfer.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

#include <nlohmann/json.hpp>

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#endif

#include "command_support.h"
#include "csv.h"
#include "drawing/handle_text.h"
#include "drawing/opened_object.h"
#include "edit_session.h"
#include "hyperlink_operations.h"
#include "json_stream.h"
#include "module_messages.h"
#include "progress.h"
#include "report.h"
#include "terminal_text.h"
#include "text/message_text.h"

// The order is part of the format: the export writes these names as its CSV header, runImport
// compares the header with them, and checkRows uses the same positions for a row's fields.
const char* const kTransferFields[5] = {"handle", "index", "name", "description", "subLocation"};

namespace {

using Document = nlohmann::ordered_json;

// Calls onObject(handle, links) with the own hyperlinks of every object of `db` that is not
// erased and holds any, in file order, one object at a time. eOk, or the status of the first
// read that fails, with that object's handle in `failed`.
template <class OnObject>
Orma::ErrorStatus eachObjectsHyperlinks(OxDbEntityHyperlinkPE& extension, const OxDbDatabase& db, Progress* progress,
                                        std::uint64_t& failed, OnObject onObject) {
    // The same vector serves all objects, so a callback must copy what it wants to keep beyond its
    // call.
    std::vector<HyperlinkSpec> links;
    for (std::int32_t i = 0; i < db.numObjects(); ++i) {
        if (progress != nullptr) progress->advance(static_cast<std::size_t>(i));
        const OpenedObject open(db.objectIdAt(i), OxDb::kForRead, /*openErased=*/true);
        // An object that is erased or gives no pointer is passed over and does not count as a
        // failed read; only readOwnHyperlinks can end the walk early.
        if (open.object() == nullptr || open.object()->isErased()) continue;
        const Orma::ErrorStatus status = readOwnHyperlinks(extension, open.object(), links);
        if (status != Orma::eOk) {
            failed = open.object()->handle();
            return status;
        }
        if (!links.empty()) onObject(open.object()->handle(), links);
    }
    return Orma::eOk;
}

// The index written is the hyperlink's position in the object's list, so an object's rows run 0,
// 1, 2 without a gap, as checkRows demands. `record` is the caller's buffer, overwritten for each
// row.
void writeCsv(std::uint64_t handle, const std::vector<HyperlinkSpec>& links, std::string& record) {
    for (std::size_t at = 0; at < links.size(); ++at) {
        const HyperlinkSpec& link = links[at];
        record = csvRecord({handleText(handle), std::to_string(at), link.name, link.description, link.subLocation});
        std::fwrite(record.data(), 1, record.size(), stdout);
    }
}

// One record a line, so that the array reads and diffs well.
void writeJson(JsonStream& out, std::uint64_t handle, const std::vector<HyperlinkSpec>& links, bool& first) {
    for (std::size_t at = 0; at < links.size(); ++at) {
        const HyperlinkSpec& link = links[at];
        // The comma goes before each record except the first, so none is left hanging at the end.
        // `first` belongs to the caller because it must hold across objects. The handle is written
        // raw between its quotes, while the hyperlink's own texts go through text().
        out.raw(first ? "\n{\"handle\":\"" : ",\n{\"handle\":\"").raw(handleText(handle)).raw("\",\"index\":");
        out.integer(static_cast<std::int64_t>(at));
        out.raw(",\"name\":").text(link.name).raw(",\"description\":").text(link.description);
        out.raw(",\"subLocation\":").text(link.subLocation).raw("}");
        first = false;
    }
}

}  // namespace

int runExport(const ExportCommand& command, OxDbEntityHyperlinkPE& extension) {
    std::unique_ptr<OxDbDatabase> db;
    if (!loadOrComplain(command.file, db)) return kExitUsage;

    // Every object is read twice: first to know that every read succeeds, since a part of the
    // hyperlinks is no export and nothing may be printed then; then to write its records as
    // they come, so that the export of a large drawing is never held whole.
    std::uint64_t failed = 0;
    // refuse() captures this and `failed` by reference, so it reports whichever pass set them
    // last.
    Orma::ErrorStatus status;
    {
        // The inner block ends the progress line's life before a refusal or a record is printed;
        // the second pass runs without one.
        Progress progress("export", static_cast<std::size_t>(db->numObjects()), false);
        status = eachObjectsHyperlinks(extension, *db, &progress, failed,
                                       [](std::uint64_t, const std::vector<HyperlinkSpec>&) {});
    }
    const auto refuse = [&] {
        std::fprintf(stderr, "orma: %s: object %s: the read of its hyperlinks gave %s (%d); nothing exported\n",
                     printablePath(command.file).c_str(), handleText(failed).c_str(), Orma::statusName(status),
                     static_cast<int>(status));
        return kExitStatus;
    };
    // Up to here nothing has gone to stdout, so a refusal leaves the output empty.
    if (status != Orma::eOk) return refuse();

    if (command.csv) {
#if defined(_WIN32)
        // The records end in CRLF as written; text mode would add a second carriage return.
        std::fflush(stdout);
        // The flush comes first so that bytes already buffered go out under the old mode.
        _setmode(_fileno(stdout), _O_BINARY);
#endif
        // The header is written even when the drawing holds no hyperlinks, so the result still has
        // the first line runImport asks for.
        std::string record = csvRecord(std::vector<std::string>(std::begin(kTransferFields), std::end(kTransferFields)));
        std::fwrite(record.data(), 1, record.size(), stdout);
        status = eachObjectsHyperlinks(extension, *db, nullptr, failed,
                                       [&](std::uint64_t handle, const std::vector<HyperlinkSpec>& links) {
                                           writeCsv(handle, links, record);
                                       });
        // Only memory that runs out fails a read the first pass made: what was written stays.
        return status == Orma::eOk ? kExitSuccess : refuse();
    }
    // With no hyperlinks the output is "[]" and a line break; otherwise each record stands on its
    // own line and the closing bracket on the last.
    JsonStream out(stdout);
    bool first = true;
    out.raw("[");
    status = eachObjectsHyperlinks(extension, *db, nullptr, failed,
                                   [&](std::uint64_t handle, const std::vector<HyperlinkSpec>& links) {
                                       writeJson(out, handle, links, first);
                                   });
    out.raw(first ? "]\n" : "\n]\n");
    out.flush();
    return status == Orma::eOk ? kExitSuccess : refuse();
}

namespace {

// One row of an import, checked against the drawing.
struct ImportRow {
    // Kept for messages: the rows are sorted by index later, so their place in the vector no
    // longer tells where they stood in the file.
    std::size_t line;
    std::int32_t index;
    HyperlinkSpec link;
};

// The rows for one object, in the order the file gives them.
struct ImportTarget {
    OxDbObjectId id;
    std::uint64_t handle;
    std::vector<ImportRow> rows;
};

// Reads in binary mode, so the CSV reader gets the bytes as they are on disk. On failure `problem`
// holds the reason, and `text` may already hold part of the file.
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
    // The error text is made before fclose, which may change errno.
    if (failed) problem = "cannot read: " + std::string(std::strerror(errno));
    std::fclose(file);
    return !failed;
}

// An index of a row: decimal digits, 0 up to the largest 32-bit count.
bool parseIndex(const std::string& text, std::int32_t& index) {
    // Ten digits are enough for 2147483647, and even 9999999999 fits the 64-bit value, so the sum
    // cannot overflow before the range test. An empty text, a sign or a space is refused; leading
    // zeros pass, so "007" gives 7.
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
    // Maps a handle to a position in `targets`, not to an address, since the vector moves its
    // elements as it grows.
    std::map<std::uint64_t, std::size_t> targetOf;
    // The line that first gave each pair of handle and index, for the message about a duplicate.
    std::map<std::pair<std::uint64_t, std::int32_t>, std::size_t> lineOf;
    // Record 0 is the header, which runImport has compared already.
    for (std::size_t r = 1; r < records.size(); ++r) {
        const CsvRecord& record = records[r];
        const std::string at = "line " + std::to_string(record.line) + ": ";
        // Must come before the fields are used: f[0] to f[4] are read below without another check.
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
            faults.push_back(at + "unknown handle " + handleText(handle) + ": " + printablePath(file) + " has no object with that handle");
            continue;
        }
        // Erased objects are opened too, so that they get a message of their own. A null object
        // raises no fault here; runImport opens the object again and checks that status.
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
        // The row is dropped only after all three texts are checked, so each bad one gets its own
        // message.
        bool texts = true;
        for (std::size_t t = 2; t < 5; ++t)
            if (!isUtf8(f[t])) {
                faults.push_back(at + "the " + kTransferFields[t] + " is not UTF-8 text");
                texts = false;
            }
        if (!texts) continue;
        // The key holds parsed numbers, not the file's text, so "0" and "00" for one object are
        // duplicates.
        const auto key = std::make_pair(handle, index);
        const auto earlier = lineOf.find(key);
        if (earlier != lineOf.end()) {
            faults.push_back(at + "object " + handleText(handle) + " has a row for index " + std::to_string(index) +
                             " already, on line " + std::to_string(earlier->second));
            continue;
        }
        // A slot is recorded only once its row has passed every check above, so a rejected row
        // does not make a later good one a duplicate.
        lineOf.emplace(key, record.line);
        auto found = targetOf.find(handle);
        if (found == targetOf.end()) {
            found = targetOf.emplace(handle, targets.size()).first;
            targets.push_back(ImportTarget{id, handle, {}});
        }
        targets[found->second].rows.push_back(ImportRow{record.line, index, HyperlinkSpec{f[2], f[3], f[4]}});
    }
    for (ImportTarget& target : targets) {
        // Duplicates are gone by now, so after sorting the indexes rise strictly, and they are
        // complete exactly when each equals its position.
        std::sort(target.rows.begin(), target.rows.end(),
                  [](const ImportRow& a, const ImportRow& b) { return a.index < b.index; });
        for (std::size_t i = 0; i < target.rows.size(); ++i) {
            // With indexes 0, 1 and 3, position 2 holds 3, and the message names 2 as missing. The
            // loop then stops, because all later rows would be off as well. A row rejected above
            // can cause such a gap too.
            if (target.rows[i].index == static_cast<std::int32_t>(i)) continue;
            faults.push_back("line " + std::to_string(target.rows[i].line) + ": index " +
                             std::to_string(target.rows[i].index) + " of object " + handleText(target.handle) +
                             " leaves a gap: no row gives index " + std::to_string(i));
            break;
        }
    }
}

// The slots of one object that differ between its hyperlinks before and after.
void slotChanges(std::uint64_t handle, const std::vector<HyperlinkSpec>& before, const std::vector<HyperlinkSpec>& after,
                 std::vector<SlotChange>& changes) {
    // Slots are compared by position, not by content: from {A, B} to {B}, slot 0 is "changed" and
    // slot 1 "removed". From {A} to {A, C}, only slot 1 appears, as "added".
    const std::size_t slots = std::max(before.size(), after.size());
    for (std::size_t i = 0; i < slots; ++i) {
        SlotChange change;
        change.handle = handle;
        change.index = static_cast<std::int32_t>(i);
        if (i >= before.size()) change.change = "added";
        else if (i >= after.size()) change.change = "removed";
        else if (before[i] != after[i]) change.change = "changed";
        else continue;
        // For an added or removed slot, the side that does not exist keeps its default value.
        if (i < before.size()) change.before = before[i];
        if (i < after.size()) change.after = after[i];
        changes.push_back(std::move(change));
    }
}

}  // namespace

// Checks go from cheap to costly: the file's form first, then the drawing, then the rows against
// it. The stores follow, and commit() is the one step that saves, so each return before it leaves
// the import unsaved.
int runImport(const ImportCommand& command, OxDbEntityHyperlinkPE& extension) {
    const std::string file = printablePath(command.file);
    const std::string links = printablePath(command.links);
    std::string text, problem;
    if (!readWholeFile(command.links, text, problem)) return usageError(links + ": " + problem);
    std::vector<CsvRecord> records;
    if (!readCsv(text, records, problem))
        return usageError(links + ": " + problem + "; nothing imported");
    const std::vector<std::string> header(std::begin(kTransferFields), std::end(kTransferFields));
    if (records.empty() || records.front().fields != header)
        return usageError(links + ": line " + std::to_string(records.empty() ? 1 : records.front().line) +
                          ": the header must be handle,index,name,description,subLocation; nothing imported");

    EditSession session;
    if (!session.begin(command.file, command.waitSeconds, command.dryRun)) return kExitUsage;
    OxDbDatabase& db = session.database();
    std::vector<ImportTarget> targets;
    std::vector<std::string> faults;
    checkRows(records, db, command.file, targets, faults);
    // All faults are listed at once, and one is enough to stop the import before the first store.
    if (!faults.empty()) {
        for (const std::string& fault : faults) std::fprintf(stderr, "orma: %s: %s\n", links.c_str(), fault.c_str());
        std::fprintf(stderr, "orma: %s: %s; nothing imported\n", links.c_str(),
                     plural(faults.size(), "bad row", "bad rows").c_str());
        return kExitUsage;
    }

    StoreReport report;
    report.file = command.file;
    std::uint64_t failedObject = 0;
    // Chooses between readRefusal and storeRefusal for the message at the end.
    bool failedReading = false;  // else the failed object's store
    std::vector<SlotChange> changes;
    std::int32_t objects = 0;
    {
        ModuleMessages printed(ModuleMessages::forCommand(command.json, Progress::wouldShow(targets.size(), command.json)));
        Progress progress("import", targets.size(), command.json);
        // Ends at the first status that is not eOk, leaving the remaining objects untouched.
        for (std::size_t t = 0; t < targets.size() && report.status == Orma::eOk; ++t) {
            progress.advance(t);
            const ImportTarget& target = targets[t];
            OpenedObject open(target.id, OxDb::kForWrite);
            std::vector<HyperlinkSpec> before, after;
            report.status = open.status();
            if (report.status == Orma::eOk) report.status = readOwnHyperlinks(extension, open.object(), before);
            if (report.status != Orma::eOk) {
                failedObject = target.handle;
                failedReading = true;
                break;
            }
            // The rows are sorted and without gaps, so after[i] is the hyperlink for slot i. The
            // list replaces the object's whole list: a hyperlink the file leaves out is removed,
            // while an object without rows is not a target and stays as it is.
            for (const ImportRow& row : target.rows) after.push_back(row.link);
            if (after == before) continue;  // stored as it is: not written again
            // Runs only for lists that differ, so a hyperlink without text that the object already
            // holds does no harm while its list is unchanged. The return skips commit(), so stores
            // made for earlier objects are not saved.
            for (const ImportRow& row : target.rows)
                if (!row.link.hasText())
                    return usageError(links + ": line " + std::to_string(row.line) +
                                      ": the hyperlink has no text, and a hyperlink without text is not stored; "
                                      "nothing imported");
            report.status = storeHyperlinks(extension, open.object(), after);
            if (report.status != Orma::eOk) {
                failedObject = target.handle;
                break;
            }
            slotChanges(target.handle, before, after, changes);
            // Counts all hyperlinks of a rewritten object, not just the changed ones: three rows
            // with one difference add 3 here and one entry to `changes`.
            report.stored += static_cast<std::int32_t>(after.size());
            ++objects;
        }
        // Taken inside the block, while the object that collects the messages still exists.
        report.messages = printed.texts();
    }
    const bool storedAll = report.status == Orma::eOk;
    // A dry run makes the same stores and the same report but never reaches commit(), nor does an
    // import in which no object differs.
    const bool toSave = storedAll && objects > 0 && !command.dryRun;
    report.saved = toSave;  // what is printed says so only once the save succeeded
    // Stores made before the failure are not saved, so the report must not count them or list
    // their changes.
    if (!storedAll) {
        report.stored = 0;
        objects = 0;
        changes.clear();
    }

    // The output is made before the save: once the drawing is saved, nothing may fail.
    std::string output;
    if (command.json) {
        output = importDocument(report, command.dryRun, objects, failedObject, changes);
    } else if (!storedAll) {
        output = (failedReading ? readRefusal(report.status, failedObject) : storeRefusal(report.status, failedObject)) +
                 "; " + file + " not written\n";
    } else {
        output = slotChangesTable(changes);
        const std::string changed = plural(static_cast<std::size_t>(objects), "object", "objects") + " changed (" +
                                    plural(static_cast<std::size_t>(report.stored), "hyperlink", "hyperlinks") +
                                    " stored)";
        if (objects == 0)
            output += "no object changes; " + file + " not written\n";
        else if (command.dryRun)
            output += changed + "; dry run, " + file + " not written\n";
        else
            output += changed + "; saved " + file + "\n";
    }
    // Comes before the output, so a failed commit never prints the prepared "saved" line.
    if (toSave && !session.commit()) return kExitUsage;
    std::fputs(output.c_str(), stdout);
    return storedAll ? kExitSuccess : kExitStatus;
}
