// What orma prints: the readable tables and summary lines, and the JSON documents of --json.
// In tables, texts are escaped for the terminal (terminal_text.h); in JSON they are exact, and
// bytes that are not UTF-8 are replaced.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "host/status.h"
#include "hyperlink_operations.h"
#include "json_stream.h"

/// "1 hyperlink", "3 hyperlinks": the count with the word for it.
std::string plural(std::size_t n, const char* one, const char* many);
/// "status: eWasErased (22)".
std::string statusLine(Orma::ErrorStatus status);
/// A table of `rows` under `header`, columns two spaces apart and aligned by display width,
/// each line starting with `indent`; every cell is printed as printable() makes it. Prints
/// nothing for no rows.
void printTable(std::FILE* out, const std::vector<std::string>& header,
                const std::vector<std::vector<std::string>>& rows, const std::string& indent);
/// The same table as text.
std::string tableText(const std::vector<std::string>& header, const std::vector<std::vector<std::string>>& rows,
                      const std::string& indent);
/// A handle as a table shows it: its text, or "?" for 0 (a row that could not be attributed).
std::string handleCell(std::uint64_t handle);
/// The table of hyperlink rows: handle, index, block, read from, level, name, description,
/// sub-location, display text ("?" where a row could not be attributed).
void printHyperlinkTable(std::FILE* out, const std::vector<HyperlinkRow>& rows, const std::string& indent);
/// The same table as text.
std::string hyperlinkTable(const std::vector<HyperlinkRow>& rows, const std::string& indent);

/// The hyperlink table written as its rows come: every row is measured first, then every row
/// printed, in the same order, so that the columns align without the rows being kept. Prints
/// nothing for no rows.
class HyperlinkTable {
public:
    HyperlinkTable(std::FILE* out, std::string indent);
    void measure(const HyperlinkRowView& row);
    void print(const HyperlinkRowView& row);

private:
    void line(const std::vector<std::string>& cells);
    std::FILE* mOut;
    std::string mIndent;
    std::vector<std::size_t> mWidths;
    bool mStarted = false;
    std::vector<std::string> mCells;
    std::string mLine;
};

/// The document of list --json, one line ending in a line break, written as its rows come:
/// {"status", "statusName", "hyperlinks": [{"handle", "readFrom", "index", "class",
/// "blockName", "name", "description", "subLocation", "nestingLevel", "isOutermost",
/// "displayString"}, ...], "messages"}.
class ListDocument {
public:
    ListDocument(std::FILE* out, Orma::ErrorStatus status);
    void row(const HyperlinkRowView& row);
    void end(const std::vector<std::string>& messages);

private:
    JsonStream mOut;
    bool mFirst = true;
};

/// The documents of --json, each one line ending in a line break.
std::string countDocument(Orma::ErrorStatus status, std::int32_t count, const std::vector<std::string>& messages);
std::string hasDocument(Orma::ErrorStatus status, bool has, const std::vector<std::string>& messages);

/// What a command that stores hyperlinks and saves the drawing did: the status of its stores
/// (eOk, or the first that failed, after which nothing is written), whether the file was
/// saved, and how many hyperlinks the objects it stored hold now, as the module reads them.
struct StoreReport {
    Orma::ErrorStatus status = Orma::eOk;
    std::string file;
    bool saved = false;
    std::int32_t stored = 0;
    std::vector<std::string> messages;  // what the module printed, in order
};

/// The document of set, add and remove: {"status", "statusName", "handle", "stored", "saved",
/// "file", then `extraKey` with `extraValue` when `extraKey` is not null ("index" for add,
/// "removed" for remove), "definitionHyperlinks" (those the object, a block reference, still
/// shows from its definition), "messages"}.
std::string objectStoreDocument(const StoreReport& report, std::uint64_t handle, std::int32_t definitionHyperlinks,
                                const char* extraKey, std::int32_t extraValue);

/// Why the store on the object `handle` failed, for a message: "object 21 would hold more than
/// the 16384 bytes of extended data an object may hold (status: eExtendedDataTooLarge (61))".
std::string storeRefusal(Orma::ErrorStatus status, std::uint64_t handle);
/// Why the object `handle` could not be opened or read: "the read of object 21 failed (status:
/// eOutOfMemory (6))".
std::string readRefusal(Orma::ErrorStatus status, std::uint64_t handle);

/// One field of one own hyperlink changed: its object, its index, "name", "description" or
/// "subLocation", the text before and after.
struct FieldChange {
    std::uint64_t handle = 0;
    std::int32_t index = 0;
    const char* field = "";
    std::string before;
    std::string after;
};

/// One own hyperlink of an object that an import adds, removes or changes: "added" (only
/// `after` counts), "removed" (only `before`), "changed".
struct SlotChange {
    std::uint64_t handle = 0;
    std::int32_t index = 0;
    const char* change = "";
    HyperlinkSpec before;
    HyperlinkSpec after;
};

/// The table of slot changes: handle, index, change, then the texts the slot holds after the
/// import (before it, for a removed one).
std::string slotChangesTable(const std::vector<SlotChange>& changes);

/// The document of `import`: {"status", "statusName", "stored", "saved", "file", "dryRun",
/// "objects", "failedObject", "changes": [{"handle", "index", "change", "old", "new"}],
/// "messages"}, where "old" and "new" are hyperlinks ({"name", "description", "subLocation"}) or
/// null.
std::string importDocument(const StoreReport& report, bool dryRun, std::int32_t objects, std::uint64_t failedObject,
                           const std::vector<SlotChange>& changes);

/// The table of field changes: handle, index, field, old, new.
std::string fieldChangesTable(const std::vector<FieldChange>& changes);

/// The document of `replace`: {"status", "statusName", "stored", "saved", "file", "dryRun",
/// "matched", "changed", "objects", "failedObject", "changes": [{"handle", "index", "field",
/// "old", "new"}], "messages"}; "failedObject" is the handle of the object whose store failed,
/// or null.
std::string replaceDocument(const StoreReport& report, bool dryRun, std::int32_t matched, std::int32_t changed,
                            std::int32_t objects, std::uint64_t failedObject, const std::vector<FieldChange>& changes);
