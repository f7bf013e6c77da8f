/*
 * Lays out text tables in two passes. tableText makes the cells printable, puts the drawing's
 * cell, if there is one, before the heading and the rows alike, and measures all lines before it
 * appends the first, because a line's padding depends on the widest cell of its column in any row.
 * printTable writes the same text to a stream.
 */
#include "table.h"

#include <algorithm>

#include "drawing/handle_text.h"
#include "terminal_text.h"

// mHeader is declared before mWidths, so it already holds the header when its size is taken here.
TableLayout::TableLayout(std::vector<std::string> header, std::string indent)
    : mHeader(std::move(header)), mIndent(std::move(indent)), mWidths(mHeader.size(), 0) {
    measure(mHeader);
}

void TableLayout::measure(const std::vector<std::string>& cells) {
    for (std::size_t c = 0; c < mWidths.size() && c < cells.size(); ++c)
        mWidths[c] = std::max(mWidths[c], displayWidth(cells[c]));
}

void TableLayout::appendLine(const std::vector<std::string>& cells, std::string& out) const {
    // The start of this line: the trimming of trailing spaces stops here and leaves earlier text
    // in `out` alone.
    const std::size_t start = out.size();
    out += mIndent;
    for (std::size_t c = 0; c < cells.size(); ++c) {
        out += cells[c];
        if (c + 1 == cells.size()) break;
        const std::size_t width = displayWidth(cells[c]);
        // A cell of 3 columns in a column 5 wide gets 5 + 2 - 3 = 4 spaces; the test keeps the
        // unsigned subtraction from wrapping when a cell is wider than what was measured.
        if (width < mWidths[c] + 2) out.append(mWidths[c] + 2 - width, ' ');
    }
    while (out.size() > start && out.back() == ' ') out.pop_back();
    out += '\n';
}

std::string tableText(const std::vector<std::string>& header, const std::vector<std::vector<std::string>>& rows,
                      const std::string& indent, const std::string& drawing) {
    std::string table;
    if (rows.empty()) return table;
    const bool lead = !drawing.empty();
    const std::string drawingCell = lead ? printable(drawing) : std::string();
    std::vector<std::vector<std::string>> cells;
    cells.reserve(rows.size());
    for (const auto& row : rows) {
        std::vector<std::string> line;
        line.reserve(row.size() + (lead ? 1 : 0));
        if (lead) line.push_back(drawingCell);
        for (const std::string& cell : row) line.push_back(printable(cell));
        cells.push_back(std::move(line));
    }
    std::vector<std::string> heading;
    if (lead) heading.push_back(kDrawingColumn);
    heading.insert(heading.end(), header.begin(), header.end());
    TableLayout layout(heading, indent);
    for (const auto& line : cells) layout.measure(line);
    layout.appendHeader(table);
    for (const auto& line : cells) layout.appendLine(line, table);
    return table;
}

void printTable(std::FILE* out, const std::vector<std::string>& header,
                const std::vector<std::vector<std::string>>& rows, const std::string& indent,
                const std::string& drawing) {
    std::fputs(tableText(header, rows, indent, drawing).c_str(), out);
}

std::string handleCell(std::uint64_t handle) { return handle != 0 ? handleText(handle) : "?"; }
