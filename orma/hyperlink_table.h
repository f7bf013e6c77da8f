// The table of hyperlink rows that `list` and `demo` print: handle, index, block, read from,
// level, name, description, sub-location, display text ("?" where a row could not be
// attributed), in the layout of every table (table.h).
// Threads: the main thread only.
#pragma once

#include <string>
#include <vector>

#include "hyperlink_operations.h"
#include "table.h"

/// The table laid out as its rows come: every row is measured first, then every row laid out,
/// in the same order, the header's line before the first. Nothing for no rows.
class HyperlinkTable {
public:
    /// A `drawing` that is not empty is a first column of its own (tableText()).
    explicit HyperlinkTable(std::string indent, const std::string& drawing = std::string());
    void measure(const HyperlinkRowView& row);
    /// Appends the line of `row` to `out`, after the header's line for the first row.
    void appendLine(const HyperlinkRowView& row, std::string& out);

private:
    // The row's cells, printable(), into mCells.
    void cellsOf(const HyperlinkRowView& row);
    TableLayout mLayout;
    std::size_t mFirst;  // the row's first cell after the drawing's
    bool mStarted = false;
    std::vector<std::string> mCells;
};

/// The table of `rows` as text.
std::string hyperlinkTable(const std::vector<HyperlinkRow>& rows, const std::string& indent);
