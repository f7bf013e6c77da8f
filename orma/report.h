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

/// "1 hyperlink", "3 hyperlinks": the count with the word for it.
std::string plural(std::size_t n, const char* one, const char* many);
/// "status: eWasErased (22)".
std::string statusLine(Orma::ErrorStatus status);
/// A table of `rows` under `header`, columns two spaces apart and aligned by display width,
/// each line starting with `indent`; every cell is printed as printable() makes it. Prints
/// nothing for no rows.
void printTable(std::FILE* out, const std::vector<std::string>& header,
                const std::vector<std::vector<std::string>>& rows, const std::string& indent);
/// The table of hyperlink rows: handle, index, block, read from, level, name, description,
/// sub-location, display text ("?" where a row could not be attributed).
void printHyperlinkTable(std::FILE* out, const std::vector<HyperlinkRow>& rows, const std::string& indent);

/// The documents of --json, each one line ending in a line break.
std::string listDocument(Orma::ErrorStatus status, const std::vector<HyperlinkRow>& rows,
                         const std::vector<std::string>& messages);
std::string countDocument(Orma::ErrorStatus status, std::int32_t count, const std::vector<std::string>& messages);
std::string hasDocument(Orma::ErrorStatus status, bool has, const std::vector<std::string>& messages);
std::string setDocument(Orma::ErrorStatus status, const std::vector<std::string>& messages);
