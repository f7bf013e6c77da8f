#include "report.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "host/drawing/handle_text.h"
#include "terminal_text.h"

namespace {

using Document = nlohmann::ordered_json;

Document withStatus(Orma::ErrorStatus status) {
    Document document = Document::object();
    document["status"] = static_cast<std::int32_t>(status);
    document["statusName"] = Orma::statusName(status);
    return document;
}

std::string finish(Document& document, const std::vector<std::string>& messages) {
    document["messages"] = messages;
    return document.dump(-1, ' ', false, Document::error_handler_t::replace) + "\n";
}

}  // namespace

std::string plural(std::size_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

std::string statusLine(Orma::ErrorStatus status) {
    return std::string("status: ") + Orma::statusName(status) + " (" + std::to_string(status) + ")";
}

void printTable(std::FILE* out, const std::vector<std::string>& header,
                const std::vector<std::vector<std::string>>& rows, const std::string& indent) {
    if (rows.empty()) return;
    std::vector<std::vector<std::string>> cells;
    cells.reserve(rows.size() + 1);
    cells.push_back(header);
    for (const auto& row : rows) {
        std::vector<std::string> line;
        line.reserve(row.size());
        for (const std::string& cell : row) line.push_back(printable(cell));
        cells.push_back(std::move(line));
    }
    std::vector<std::size_t> widths(header.size(), 0);
    for (const auto& line : cells)
        for (std::size_t c = 0; c < widths.size() && c < line.size(); ++c)
            widths[c] = std::max(widths[c], displayWidth(line[c]));
    for (const auto& line : cells) {
        std::string text = indent;
        for (std::size_t c = 0; c < line.size(); ++c)
            text += c + 1 < line.size() ? padded(line[c], widths[c] + 2) : line[c];
        while (!text.empty() && text.back() == ' ') text.pop_back();
        std::fprintf(out, "%s\n", text.c_str());
    }
}

std::string handleCell(std::uint64_t handle) { return handle != 0 ? handleText(handle) : "?"; }

void printHyperlinkTable(std::FILE* out, const std::vector<HyperlinkRow>& rows, const std::string& indent) {
    std::vector<std::vector<std::string>> cells;
    cells.reserve(rows.size());
    for (const HyperlinkRow& row : rows)
        cells.push_back({handleCell(row.handle), row.handle != 0 ? std::to_string(row.index) : "?", row.blockName,
                         handleCell(row.readFrom), std::to_string(row.nestingLevel), row.name, row.description,
                         row.subLocation, row.displayString});
    printTable(out,
               {"handle", "index", "block", "read from", "level", "name", "description", "sub-location", "display text"},
               cells, indent);
}

std::string listDocument(Orma::ErrorStatus status, const std::vector<HyperlinkRow>& rows,
                         const std::vector<std::string>& messages) {
    Document document = withStatus(status);
    Document links = Document::array();
    for (const HyperlinkRow& row : rows) {
        Document link = Document::object();
        const bool attributed = row.handle != 0;
        link["handle"] = attributed ? Document(handleText(row.handle)) : Document();
        link["readFrom"] = attributed ? Document(handleText(row.readFrom)) : Document();
        link["index"] = attributed ? Document(row.index) : Document();
        link["class"] = attributed ? Document(row.objectClass) : Document();
        link["blockName"] = row.isBlockDefinition ? Document(row.blockName) : Document();
        link["name"] = row.name;
        link["description"] = row.description;
        link["subLocation"] = row.subLocation;
        link["nestingLevel"] = row.nestingLevel;
        link["isOutermost"] = row.isOutermost;
        link["displayString"] = row.displayString;
        links.push_back(std::move(link));
    }
    document["hyperlinks"] = std::move(links);
    return finish(document, messages);
}

std::string countDocument(Orma::ErrorStatus status, std::int32_t count, const std::vector<std::string>& messages) {
    Document document = withStatus(status);
    document["count"] = count;
    return finish(document, messages);
}

std::string hasDocument(Orma::ErrorStatus status, bool has, const std::vector<std::string>& messages) {
    Document document = withStatus(status);
    document["has"] = has;
    return finish(document, messages);
}

std::string setDocument(Orma::ErrorStatus status, const std::vector<std::string>& messages) {
    Document document = withStatus(status);
    return finish(document, messages);
}
