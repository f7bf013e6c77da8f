// The one layout of orma's readable tables: a header line, then a line per row; columns two
// spaces apart, each as wide as its widest cell in terminal columns (displayWidth), each line
// starting with the table's indent and ending without spaces. Cells are printed as printable()
// makes them, so that no text of a drawing splits a row or reaches the terminal as a control.
// Threads: any; nothing is shared.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

/// A table laid out as its rows come: every row is measured first, then every row laid out, in
/// the same order, so that the columns align without the rows being kept. The cells given to
/// measure() and appendLine() are printable() already.
class TableLayout {
public:
    TableLayout(std::vector<std::string> header, std::string indent);
    /// Widens the columns to hold `cells`, a row of at most as many cells as the header.
    void measure(const std::vector<std::string>& cells);
    /// Appends the header's line to `out`.
    void appendHeader(std::string& out) const { appendLine(mHeader, out); }
    /// Appends the line of `cells`, measured before, to `out`.
    void appendLine(const std::vector<std::string>& cells, std::string& out) const;

private:
    std::vector<std::string> mHeader;
    std::string mIndent;
    std::vector<std::size_t> mWidths;
};

/// The table of `rows` under `header`, each line starting with `indent`, as text; nothing for
/// no rows. A `drawing` that is not empty is a first column of its own, "drawing", the same in
/// every row: the table of one drawing of a project.
std::string tableText(const std::vector<std::string>& header, const std::vector<std::vector<std::string>>& rows,
                      const std::string& indent, const std::string& drawing = std::string());
/// The same table written to `out`.
void printTable(std::FILE* out, const std::vector<std::string>& header,
                const std::vector<std::vector<std::string>>& rows, const std::string& indent,
                const std::string& drawing = std::string());

/// The header of a project's tables' drawing column.
constexpr const char* kDrawingColumn = "drawing";

/// A handle as a table shows it: its text, or "?" for 0 (a row that could not be attributed).
std::string handleCell(std::uint64_t handle);
