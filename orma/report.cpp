/*
 * Turns hyperlink rows, change lists and store results into text tables or one-line JSON
 * documents. Tables come in two forms: tableText holds all the cells, works out the column widths
 * and lays out the lines, while HyperlinkTable takes the rows twice, first to measure and then to
 * print, and keeps only the widths between rows. Small JSON documents are built as a tree that
 * begins with the status and ends with the messages. Those that can be long, the hyperlink list
 * and the changes of a replace or an import, serialize only the leading fields that way, cut the
 * closing brace and go on as text.
 */
#include "report.h"

#include <algorithm>
#include <cstring>

#include <nlohmann/json.hpp>

#include "drawing/handle_text.h"
#include "json_stream.h"
#include "terminal_text.h"

namespace {

using Document = nlohmann::ordered_json;

// ordered_json keeps keys in the order they are first assigned, so the status leads each document
// built on this, and the order of a caller's assignments is the order of the output.
Document withStatus(Orma::ErrorStatus status) {
    Document document = Document::object();
    document["status"] = static_cast<std::int32_t>(status);
    document["statusName"] = Orma::statusName(status);
    return document;
}

std::string finish(Document& document, const std::vector<std::string>& messages) {
    // Assigned last so that "messages" closes the document; the caller's document is changed by
    // this.
    document["messages"] = messages;
    // Indent -1 keeps the output on one line. The replace handler puts U+FFFD for bytes that are
    // not valid UTF-8, where the default handler would throw and the whole document would be lost.
    return document.dump(-1, ' ', false, Document::error_handler_t::replace) + "\n";
}

}  // namespace

// Only exactly 1 takes `one`; 0 takes `many`, as in "0 hyperlinks".
std::string plural(std::size_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

std::string statusLine(Orma::ErrorStatus status) {
    return std::string("status: ") + Orma::statusName(status) + " (" + std::to_string(status) + ")";
}

void printTable(std::FILE* out, const std::vector<std::string>& header,
                const std::vector<std::vector<std::string>>& rows, const std::string& indent) {
    std::fputs(tableText(header, rows, indent).c_str(), out);
}

std::string tableText(const std::vector<std::string>& header, const std::vector<std::vector<std::string>>& rows,
                      const std::string& indent) {
    std::string table;
    // Without rows the text is empty, heading included, so a caller can print the result
    // unconditionally.
    if (rows.empty()) return table;
    std::vector<std::vector<std::string>> cells;
    cells.reserve(rows.size() + 1);
    // The heading becomes the first line of `cells`, so it is measured and padded like a row. It
    // does not go through printable(), unlike the rows.
    cells.push_back(header);
    for (const auto& row : rows) {
        std::vector<std::string> line;
        line.reserve(row.size());
        for (const std::string& cell : row) line.push_back(printable(cell));
        cells.push_back(std::move(line));
    }
    // One width for each heading. A row should have no more cells than the header, since the
    // padding below looks up a width for each cell but the last; a shorter row is fine.
    std::vector<std::size_t> widths(header.size(), 0);
    for (const auto& line : cells)
        for (std::size_t c = 0; c < widths.size() && c < line.size(); ++c)
            widths[c] = std::max(widths[c], displayWidth(line[c]));
    for (const auto& line : cells) {
        std::string text = indent;
        // Every cell but the last is padded to its column's width plus two. Blanks left at the
        // end, as when the last cells are empty, are then cut.
        for (std::size_t c = 0; c < line.size(); ++c)
            text += c + 1 < line.size() ? padded(line[c], widths[c] + 2) : line[c];
        while (!text.empty() && text.back() == ' ') text.pop_back();
        table += text + "\n";
    }
    return table;
}

std::string handleCell(std::uint64_t handle) { return handle != 0 ? handleText(handle) : "?"; }

namespace {

// The order is tied to the indexes in hyperlinkCells, and the size sets how many cells it fills: a
// new column needs a change in both places.
const std::vector<std::string> kHyperlinkHeader = {"handle", "index",       "block",        "read from",   "level",
                                                   "name",   "description", "sub-location", "display text"};

void hyperlinkCells(const HyperlinkRowView& row, std::vector<std::string>& cells) {
    // A caller that passes the same vector for each row lets the strings reuse their memory. Each
    // cell is assigned below, so nothing of the row before remains.
    cells.resize(kHyperlinkHeader.size());
    cells[0] = handleCell(row.handle);
    // An index means nothing without an object, so it turns to "?" together with the handle.
    cells[1] = row.handle != 0 ? std::to_string(row.index) : "?";
    cells[2] = row.blockName;
    cells[3] = handleCell(row.readFrom);
    cells[4] = std::to_string(row.nestingLevel);
    cells[5] = row.name;
    cells[6] = row.description;
    cells[7] = row.subLocation;
    cells[8] = row.displayString;
}

}  // namespace

void printHyperlinkTable(std::FILE* out, const std::vector<HyperlinkRow>& rows, const std::string& indent) {
    HyperlinkTable table(out, indent);
    // The loops cannot be merged: the padding of the first line depends on the widest cell, which
    // may be in the last row.
    for (const HyperlinkRow& row : rows) table.measure(viewOf(row));
    for (const HyperlinkRow& row : rows) table.print(viewOf(row));
}

std::string hyperlinkTable(const std::vector<HyperlinkRow>& rows, const std::string& indent) {
    std::vector<std::vector<std::string>> cells(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) hyperlinkCells(viewOf(rows[i]), cells[i]);
    return tableText(kHyperlinkHeader, cells, indent);
}

HyperlinkTable::HyperlinkTable(std::FILE* out, std::string indent)
    : mOut(out), mIndent(std::move(indent)), mWidths(kHyperlinkHeader.size(), 0) {
    // Starting from the headings keeps a column at least as wide as its own: "description" gives
    // 11 even if all its cells are empty.
    for (std::size_t c = 0; c < mWidths.size(); ++c) mWidths[c] = displayWidth(kHyperlinkHeader[c]);
}

void HyperlinkTable::measure(const HyperlinkRowView& row) {
    // mCells is scratch space shared with print(); each call overwrites it. The width is taken
    // from the printable() form because that is what line() writes, and escaping can change the
    // length of a text.
    hyperlinkCells(row, mCells);
    for (std::size_t c = 0; c < mWidths.size(); ++c) mWidths[c] = std::max(mWidths[c], displayWidth(printable(mCells[c])));
}

void HyperlinkTable::line(const std::vector<std::string>& cells) {
    // As tableText lays out its lines.
    mLine = mIndent;
    for (std::size_t c = 0; c < cells.size(); ++c) {
        const std::string cell = printable(cells[c]);
        mLine += cell;
        if (c + 1 < cells.size()) {
            const std::size_t width = displayWidth(cell);
            // "21" under "handle" (width 6) gets 6 + 2 - 2 = 6 blanks. The test guards the
            // unsigned subtraction: for a cell wider than its column plus two, which a row that
            // was not measured can have, the difference would wrap to a huge count.
            if (width < mWidths[c] + 2) mLine.append(mWidths[c] + 2 - width, ' ');
        }
    }
    while (!mLine.empty() && mLine.back() == ' ') mLine.pop_back();
    mLine += '\n';
    std::fwrite(mLine.data(), 1, mLine.size(), mOut);
}

void HyperlinkTable::print(const HyperlinkRowView& row) {
    // The heading waits for the first row, so a table without rows prints nothing. By then the
    // widths must be final, since a line already written cannot be realigned.
    if (!mStarted) {
        mStarted = true;
        line(kHyperlinkHeader);
    }
    hyperlinkCells(row, mCells);
    line(mCells);
}

ListDocument::ListDocument(std::FILE* out, Orma::ErrorStatus status) : mOut(out) {
    // The status fields are serialized as a complete object and then reopened:
    // {"status":22,"statusName":"eWasErased"} loses its brace and continues with ,"hyperlinks":[
    // in the same object. The object is never empty, so the comma is right.
    std::string start = withStatus(status).dump(-1, ' ', false, Document::error_handler_t::replace);
    start.pop_back();  // the closing brace
    mOut.raw(start).raw(",\"hyperlinks\":[");
}

void ListDocument::row(const HyperlinkRowView& row) {
    const bool attributed = row.handle != 0;
    // The comma goes before each row but the first, because a row cannot know whether another
    // follows.
    mOut.raw(mFirst ? "{\"handle\":" : ",{\"handle\":");
    mFirst = false;
    // Handles are hex digits: their text needs no escape.
    if (attributed) {
        mOut.raw("\"").raw(handleText(row.handle)).raw("\",\"readFrom\":\"").raw(handleText(row.readFrom)).raw("\",\"index\":").integer(row.index);
        mOut.raw(",\"class\":").text(row.objectClass, std::strlen(row.objectClass));
    } else {
        // All four keys stay, as null, so that each row has the same keys whether or not it could
        // be attributed.
        mOut.raw("null,\"readFrom\":null,\"index\":null,\"class\":null");
    }
    mOut.raw(",\"blockName\":");
    // A row that is not from a block definition gets null here, while hyperlinkCells shows
    // blockName as it is. The texts of the view are measured with strlen, so they must be non-null
    // and end in a zero byte.
    if (row.isBlockDefinition) mOut.text(row.blockName, std::strlen(row.blockName));
    else mOut.raw("null");
    mOut.raw(",\"name\":").text(row.name, std::strlen(row.name));
    mOut.raw(",\"description\":").text(row.description, std::strlen(row.description));
    mOut.raw(",\"subLocation\":").text(row.subLocation, std::strlen(row.subLocation));
    mOut.raw(",\"nestingLevel\":").integer(row.nestingLevel);
    mOut.raw(row.isOutermost ? ",\"isOutermost\":true" : ",\"isOutermost\":false");
    mOut.raw(",\"displayString\":").text(row.displayString, std::strlen(row.displayString)).raw("}");
}

// Must be called once, after the last row, even if there were none: it closes the array and the
// object that the constructor opened.
void ListDocument::end(const std::vector<std::string>& messages) {
    mOut.raw("],\"messages\":[");
    for (std::size_t i = 0; i < messages.size(); ++i) {
        if (i > 0) mOut.raw(",");
        mOut.text(messages[i]);
    }
    mOut.raw("]}\n");
    mOut.flush();
}

std::string countDocument(Orma::ErrorStatus status, std::int32_t count, const std::vector<std::string>& messages) {
    Document document = withStatus(status);
    // Written whatever the status is, so a reader of the document has to look at the status before
    // trusting the count.
    document["count"] = count;
    return finish(document, messages);
}

std::string hasDocument(Orma::ErrorStatus status, bool has, const std::vector<std::string>& messages) {
    Document document = withStatus(status);
    document["has"] = has;
    return finish(document, messages);
}


std::string storeRefusal(Orma::ErrorStatus status, std::uint64_t handle) {
    const std::string object = "object " + handleText(handle);
    // Only this status gets a sentence of its own, with the limit read from the constant so that
    // the text follows it. Any other gives, for example, "the store on object 21 failed (status:
    // eOutOfMemory (6))".
    if (status == Orma::eExtendedDataTooLarge)
        return object + " would hold more than the " + std::to_string(OxDb::kMaxExtendedDataBytes) +
               " bytes of extended data an object may hold (" + statusLine(status) + ")";
    return "the store on " + object + " failed (" + statusLine(status) + ")";
}

std::string readRefusal(Orma::ErrorStatus status, std::uint64_t handle) {
    return "the read of object " + handleText(handle) + " failed (" + statusLine(status) + ")";
}

std::string fieldChangesTable(const std::vector<FieldChange>& changes) {
    std::vector<std::vector<std::string>> cells;
    cells.reserve(changes.size());
    // The table spells the field "sub-location", like the heading of the hyperlink table;
    // replaceDocument keeps "subLocation", the JSON key. The field is a char pointer, so it is
    // made a string to compare characters and not addresses.
    for (const FieldChange& change : changes)
        cells.push_back({handleText(change.handle), std::to_string(change.index),
                         std::string(change.field) == "subLocation" ? "sub-location" : change.field, change.before,
                         change.after});
    return tableText({"handle", "index", "field", "old", "new"}, cells, "");
}

namespace {

// The start every document of a store shares; `handle` 0 for a command over many objects.
Document storeDocument(const StoreReport& report, std::uint64_t handle) {
    Document document = withStatus(report.status);
    // For 0 the key is left out altogether, unlike "failedObject", which is then null.
    if (handle != 0) document["handle"] = handleText(handle);
    document["stored"] = report.stored;
    document["saved"] = report.saved;
    document["file"] = report.file;
    return document;
}

Document handleOrNull(std::uint64_t handle) { return handle != 0 ? Document(handleText(handle)) : Document(); }

}  // namespace

std::string objectStoreDocument(const StoreReport& report, std::uint64_t handle, std::int32_t definitionHyperlinks,
                                const char* extraKey, std::int32_t extraValue) {
    Document document = storeDocument(report, handle);
    // Assigned here to stand between "file" and "definitionHyperlinks". The key must differ from
    // those already set, or it would overwrite that field in place.
    if (extraKey != nullptr) document[extraKey] = extraValue;
    document["definitionHyperlinks"] = definitionHyperlinks;
    return finish(document, report.messages);
}

namespace {

// `document` with "changes" and "messages" after its fields; the changes are text already,
// since a tree of a million of them costs several times their text.
std::string withChanges(const Document& document, const std::string& changes, const std::vector<std::string>& messages) {
    // `document` must hold at least one field, since a comma follows it. `changes` is inserted
    // unchecked: it has to be complete JSON objects with commas between them, or empty.
    std::string out = document.dump(-1, ' ', false, Document::error_handler_t::replace);
    out.pop_back();  // the closing brace
    out += ",\"changes\":[";
    out += changes;
    out += "],\"messages\":";
    out += Document(messages).dump(-1, ' ', false, Document::error_handler_t::replace);
    out += "}\n";
    return out;
}

// `"key":` and the text as JSON.
void appendField(std::string& out, const char* key, const std::string& text) {
    // The key is copied without escaping, so it must be a plain literal; only the text is escaped.
    out += '"';
    out += key;
    out += "\":";
    appendJsonText(out, text);
}

// {"name", "description", "subLocation"}.
void appendLink(std::string& out, const HyperlinkSpec& link) {
    out += '{';
    appendField(out, "name", link.name);
    out += ',';
    appendField(out, "description", link.description);
    out += ',';
    appendField(out, "subLocation", link.subLocation);
    out += '}';
}

}  // namespace

std::string replaceDocument(const StoreReport& report, bool dryRun, std::int32_t matched, std::int32_t changed,
                            std::int32_t objects, std::uint64_t failedObject, const std::vector<FieldChange>& changes) {
    Document document = storeDocument(report, 0);
    document["dryRun"] = dryRun;
    document["matched"] = matched;
    document["changed"] = changed;
    document["objects"] = objects;
    document["failedObject"] = handleOrNull(failedObject);
    std::string list;
    for (const FieldChange& change : changes) {
        // The list is empty only before the first change, which makes it the test for the comma.
        list += list.empty() ? "{" : ",{";
        appendField(list, "handle", handleText(change.handle));
        list += ",\"index\":" + std::to_string(change.index) + ",";
        appendField(list, "field", change.field);
        list += ',';
        appendField(list, "old", change.before);
        list += ',';
        appendField(list, "new", change.after);
        list += '}';
    }
    return withChanges(document, list, report.messages);
}

std::string slotChangesTable(const std::vector<SlotChange>& changes) {
    std::vector<std::vector<std::string>> cells;
    cells.reserve(changes.size());
    for (const SlotChange& change : changes) {
        // A removed slot has nothing in `after`, so its old texts are shown; an added or changed
        // one shows the new.
        const HyperlinkSpec& shown = std::string(change.change) == "removed" ? change.before : change.after;
        cells.push_back({handleText(change.handle), std::to_string(change.index), change.change, shown.name,
                         shown.description, shown.subLocation});
    }
    return tableText({"handle", "index", "change", "name", "description", "sub-location"}, cells, "");
}

std::string importDocument(const StoreReport& report, bool dryRun, std::int32_t objects, std::uint64_t failedObject,
                           const std::vector<SlotChange>& changes) {
    Document document = storeDocument(report, 0);
    document["dryRun"] = dryRun;
    document["objects"] = objects;
    document["failedObject"] = handleOrNull(failedObject);
    std::string list;
    for (const SlotChange& change : changes) {
        const std::string kind = change.change;
        list += list.empty() ? "{" : ",{";
        appendField(list, "handle", handleText(change.handle));
        list += ",\"index\":" + std::to_string(change.index) + ",";
        appendField(list, "change", kind);
        list += ",\"old\":";
        // An added slot has no old hyperlink and a removed one no new: "added" gives "old":null
        // and an object for "new", "removed" the reverse, and "changed" has objects for both.
        if (kind == "added") list += "null";
        else appendLink(list, change.before);
        list += ",\"new\":";
        if (kind == "removed") list += "null";
        else appendLink(list, change.after);
        list += '}';
    }
    return withChanges(document, list, report.messages);
}
