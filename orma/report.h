// What orma prints: the readable table and summary lines, and the JSON documents of --json.
// Texts are printed as the module holds them; in JSON, bytes that are not UTF-8 are replaced.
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
/// The table of `rows` (level, name, description, sub-location, display text), each line
/// starting with `indent`. Prints nothing for no rows.
void printHyperlinkTable(std::FILE* out, const std::vector<HyperlinkRow>& rows, const std::string& indent);

/// The documents of --json, each one line ending in a line break.
std::string listDocument(Orma::ErrorStatus status, const std::vector<HyperlinkRow>& rows,
                         const std::vector<std::string>& messages);
std::string countDocument(Orma::ErrorStatus status, std::int32_t count, const std::vector<std::string>& messages);
std::string hasDocument(Orma::ErrorStatus status, bool has, const std::vector<std::string>& messages);
std::string setDocument(Orma::ErrorStatus status, const std::vector<std::string>& messages);
