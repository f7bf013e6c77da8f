// The rows of a report page as its script reads them, for the tests of the page and of `orma
// report`: the page's data block parsed, and each row's text in a column.
#pragma once

#include <cstddef>
#include <nlohmann/json.hpp>
#include <string>

struct ReportData {
    nlohmann::json value;  // the data block, parsed
    std::string block;     // the data block as written
    std::string rest;      // the page without it
};

/// The data block of `page`; a test failure (and empty data) when there is none.
ReportData reportDataOf(const std::string& page);

/// The drawing of the row of `index`: each drawing's rows follow those of the drawing before.
std::size_t reportDrawingOf(const nlohmann::json& data, std::size_t index);

/// What the row of `index` shows in `column`: "handle", "class", "block", "readFrom", "name",
/// "description", "display", "verdict" ("ok", "broken", "not checked here"), "message", "href"
/// ("" for no link) or "response" ("" for none).
std::string reportText(const nlohmann::json& data, std::size_t index, const std::string& column);
