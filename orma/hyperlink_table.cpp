#include "hyperlink_table.h"

#include "terminal_text.h"

namespace {

const std::vector<std::string> kHyperlinkHeader = {"handle", "index",       "block",        "read from",   "level",
                                                   "name",   "description", "sub-location", "display text"};

}  // namespace

HyperlinkTable::HyperlinkTable(std::string indent)
    : mLayout(kHyperlinkHeader, std::move(indent)), mCells(kHyperlinkHeader.size()) {}

void HyperlinkTable::cellsOf(const HyperlinkRowView& row) {
    mCells[0] = handleCell(row.handle);
    mCells[1] = row.handle != 0 ? std::to_string(row.index) : "?";
    mCells[2] = printable(row.blockName);
    mCells[3] = handleCell(row.readFrom);
    mCells[4] = std::to_string(row.nestingLevel);
    mCells[5] = printable(row.name);
    mCells[6] = printable(row.description);
    mCells[7] = printable(row.subLocation);
    mCells[8] = printable(row.displayString);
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
