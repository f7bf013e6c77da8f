/*
 * Cuts the JSON data block out of a report page and turns its compact rows back into text. A row
 * is an array read by position and doesn't name its drawing, so that is found by counting rows.
 * Class and block are indexes into that drawing's own texts.
 */
#include "report_data.h"

#include <gtest/gtest.h>

namespace {

const char kDataStart[] = "<script type=\"application/json\" id=\"report-data\">";

}  // namespace

ReportData reportDataOf(const std::string& page) {
    ReportData data;
    const std::size_t start = page.find(kDataStart);
    if (start == std::string::npos) {
        ADD_FAILURE() << "the page has no data block";
        return data;
    }
    // sizeof counts the terminating NUL, hence the minus one.
    const std::size_t from = start + sizeof(kDataStart) - 1;
    const std::size_t end = page.find("</script>", from);
    data.block = page.substr(from, end - from);
    data.rest = page.substr(0, from) + page.substr(end);
    data.value = nlohmann::json::parse(data.block);
    return data;
}

std::size_t reportDrawingOf(const nlohmann::json& data, std::size_t index) {
    std::size_t drawing = 0;
    // With drawings of 2 and 1 rows, index 2 fails 2 < 2, then passes 2 < 3: drawing 1. An index
    // past the last row yields the number of drawings.
    for (std::size_t rows = 0; drawing < data["drawings"].size(); ++drawing) {
        rows += data["drawings"][drawing]["rows"].get<std::size_t>();
        if (index < rows) break;
    }
    return drawing;
}

std::string reportText(const nlohmann::json& data, std::size_t index, const std::string& column) {
    const nlohmann::json& row = data["rows"][index];
    const nlohmann::json& texts = data["drawings"][reportDrawingOf(data, index)]["texts"];
    if (column == "handle") return row[0];
    if (column == "class") return texts[row[1].get<std::size_t>()];
    if (column == "block") return texts[row[2].get<std::size_t>()];
    if (column == "readFrom") return row[3] == 0 ? row[0] : row[3];
    if (column == "name") return row[5];
    if (column == "description") return row[6];
    // 0 repeats the description and 1 the name; otherwise the cell holds the text itself.
    if (column == "display") return row[8] == 0 ? row[6] : row[8] == 1 ? row[5] : row[8];
    if (column == "verdict") {
        static const char* const verdicts[] = {"ok", "broken", "not checked here"};
        return verdicts[row[9].get<std::size_t>()];
    }
    if (column == "message") return row[10];
    if (column == "href") return row[11] == 0 ? "" : row[11] == 1 ? row[5] : row[11];
    if (column == "response") return row.size() > 12 ? row[12].get<std::string>() : "";
    ADD_FAILURE() << "no column " << column;
    return "";
}
