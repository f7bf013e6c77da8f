#include "report.h"

#include <algorithm>

#include <nlohmann/json.hpp>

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

void printHyperlinkTable(std::FILE* out, const std::vector<HyperlinkRow>& rows, const std::string& indent) {
    if (rows.empty()) return;
    std::vector<std::vector<std::string>> cells;
    cells.push_back({"level", "name", "description", "sub-location", "display text"});
    for (const HyperlinkRow& row : rows)
        cells.push_back({std::to_string(row.nestingLevel), row.name, row.description, row.subLocation,
                         row.displayString});
    std::size_t widths[5] = {};
    for (const auto& line : cells)
        for (std::size_t c = 0; c < 5; ++c) widths[c] = std::max(widths[c], line[c].size());
    for (const auto& line : cells) {
        std::string text = indent;
        for (std::size_t c = 0; c < 4; ++c) text += line[c] + std::string(widths[c] - line[c].size() + 2, ' ');
        text += line[4];
        while (!text.empty() && text.back() == ' ') text.pop_back();
        std::fprintf(out, "%s\n", text.c_str());
    }
}

std::string listDocument(Orma::ErrorStatus status, const std::vector<HyperlinkRow>& rows,
                         const std::vector<std::string>& messages) {
    Document document = withStatus(status);
    Document links = Document::array();
    for (const HyperlinkRow& row : rows) {
        Document link = Document::object();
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
