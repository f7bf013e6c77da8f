/*
 * Lays hyperlink rows out as a text table in two passes over the same rows: measure() shows the
 * layout every row's cells, then appendLine() writes the rows. Both passes fill the one mCells
 * through cellsOf(), so the texts measured are the texts printed. The header goes out with the
 * first line, so no rows give an empty text.
 */
#include "hyperlink_table.h"

#include "terminal_text.h"

namespace {

const std::vector<std::string> kHyperlinkHeader = {"handle", "index",       "block",        "read from",   "level",
                                                   "name",   "description", "sub-location", "display text"};

}  // namespace

namespace {

std::vector<std::string> headerWith(const std::string& drawing) {
    std::vector<std::string> header;
    if (!drawing.empty()) header.push_back(kDrawingColumn);
    header.insert(header.end(), kHyperlinkHeader.begin(), kHyperlinkHeader.end());
    return header;
}

}  // namespace

// With a drawing, mFirst is 1 and mCells has 10 entries, the drawing's in mCells[0] for every row;
// without one, 0 and 9. mCells is sized from mFirst, so mFirst must stay declared before it.
HyperlinkTable::HyperlinkTable(std::string indent, const std::string& drawing)
    : mLayout(headerWith(drawing), std::move(indent)), mFirst(drawing.empty() ? 0 : 1),
      mCells(kHyperlinkHeader.size() + mFirst) {
    if (!drawing.empty()) mCells[0] = printable(drawing);
}

void HyperlinkTable::cellsOf(const HyperlinkRowView& row) {
    std::string* cells = &mCells[mFirst];
    cells[0] = handleCell(row.handle);
    // Handle 0 means the row was not attributed, so its index is not shown.
    cells[1] = row.handle != 0 ? std::to_string(row.index) : "?";
    cells[2] = printable(row.blockName);
    cells[3] = handleCell(row.readFrom);
    cells[4] = std::to_string(row.nestingLevel);
    cells[5] = printable(row.name);
    cells[6] = printable(row.description);
    cells[7] = printable(row.subLocation);
    cells[8] = printable(row.displayString);
}

void HyperlinkTable::measure(const HyperlinkRowView& row) {
    cellsOf(row);
    mLayout.measure(mCells);
}

void HyperlinkTable::appendLine(const HyperlinkRowView& row, std::string& out) {
    if (!mStarted) {
        mStarted = true;
        mLayout.appendHeader(out);
    }
    cellsOf(row);
    mLayout.appendLine(mCells, out);
}

std::string hyperlinkTable(const std::vector<HyperlinkRow>& rows, const std::string& indent) {
    HyperlinkTable layout(indent);
    for (const HyperlinkRow& row : rows) layout.measure(viewOf(row));
    std::string table;
    for (const HyperlinkRow& row : rows) layout.appendLine(viewOf(row), table);
    return table;
}
