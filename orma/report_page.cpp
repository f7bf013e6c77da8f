#include "report_page.h"

#include <unordered_set>

#include "report_page_assets.h"
#include "status_text.h"
#include "table.h"
#include "terminal_text.h"

namespace {

const char kReplacement[] = "\xEF\xBF\xBD";  // U+FFFD

// A table of more rows than this is laid out row by row (the style's "long" table): a browser
// lays a table out whole, which takes minutes for 10^5 rows, while rows that are each a grid of
// the same columns can be left alone until they come into sight.
constexpr std::size_t kLongTable = 2000;

// The objects read whose read gave hyperlinks (a row that could not be attributed counts as an
// object of its own).
std::size_t objectsWithLinks(const LinkCheck& check) {
    std::unordered_set<std::uint64_t> readFrom;
    std::size_t unattributed = 0;
    for (const CheckedLink& link : check.links) {
        if (link.row.handle != 0) readFrom.insert(link.row.readFrom);
        else ++unattributed;
    }
    return readFrom.size() + unattributed;
}

void appendCell(std::string& out, const std::string& text) {
    out += "<td>";
    appendShownText(out, text);
    out += "</td>";
}

void appendCount(std::string& out, const char* id, const char* label, std::size_t count, bool bad) {
    out += bad && count != 0 ? "<div class=\"bad\">" : "<div>";
    out += std::string("<dt>") + label + "</dt><dd id=\"" + id + "\">" + std::to_string(count) + "</dd></div>\n";
}

// The verdict, the response of an online check, and the problem or the note below them.
void appendCheckCell(std::string& out, const CheckedLink& link) {
    const TargetCheck& target = link.target;
    switch (target.verdict) {
    case TargetVerdict::kOk: out += "<td class=\"ok\">ok"; break;
    case TargetVerdict::kBroken: out += "<td class=\"broken\">broken"; break;
    case TargetVerdict::kNotChecked: out += "<td class=\"unchecked\">not checked here"; break;
    }
    const std::string response = responseCell(link);
    if (!response.empty()) {
        out += " <span>";
        appendShownText(out, "response: " + response);
        out += "</span>";
    }
    const std::string& text = target.broken() ? target.problem : target.note;
    if (!text.empty()) {
        out += " <span>";
        appendShownText(out, text);
        out += "</span>";
    }
    out += "</td>";
}

void appendLinkRow(std::string& out, const CheckedLink& link) {
    const HyperlinkRow& row = link.row;
    const bool attributed = row.handle != 0;
    out += link.target.broken() ? "<tr class=\"broken\">" : "<tr>";
    appendCell(out, handleCell(row.handle));
    appendCell(out, attributed ? row.objectClass : "?");
    appendCell(out, row.blockName);
    appendCell(out, handleCell(attributed ? row.readFrom : 0));
    appendCell(out, std::to_string(row.nestingLevel));
    if (link.target.href.empty()) {
        appendCell(out, row.name);
    } else {
        out += "<td><a href=\"";
        appendHtmlText(out, link.target.href);
        out += "\">";
        appendShownText(out, row.name);
        out += "</a></td>";
    }
    appendCell(out, row.description);
    appendCell(out, row.subLocation);
    appendCell(out, row.displayString);
    appendCheckCell(out, link);
    out += "</tr>\n";
}

const char* const kColumns[][2] = {
    {"Handle", "handle"},     {"Class", "text"},       {"Block", "text"},        {"Read from", "handle"},
    {"Level", "number"},      {"Name", "text"},        {"Description", "text"},  {"Sub-location", "text"},
    {"Display text", "text"}, {"Check", "text"},
};

}  // namespace

void appendHtmlText(std::string& out, const std::string& text) {
    for (std::size_t at = 0; at < text.size();) {
        char32_t c = 0;
        const std::size_t length = decodeUtf8(text, at, c);
        if (length == 0) {
            out += kReplacement;
            ++at;
            continue;
        }
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&#39;"; break;
        case '\r': out += "&#13;"; break;
        default: out.append(text, at, length);
        }
        at += length;
    }
}

void appendShownText(std::string& out, const std::string& text) { appendHtmlText(out, printable(text)); }

std::string htmlText(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    appendHtmlText(out, text);
    return out;
}

void writeReportPage(std::ostream& out, const ReportFacts& facts, const LinkCheck& check) {
    std::string page;
    page += "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
            "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
            "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; style-src '";
    page += kReportStyle_HASH;
    page += "'; script-src '";
    page += kReportScript_HASH;
    page += "'; base-uri 'none'; form-action 'none'\">\n<meta name=\"referrer\" content=\"no-referrer\">\n<title>Hyperlinks of ";
    appendShownText(page, facts.drawingName);
    page += "</title>\n<style>";
    page += kReportStyle;
    page += "</style>\n</head>\n<body>\n<header>\n<h1>Hyperlinks of <bdi>";
    appendShownText(page, facts.drawingName);
    page += "</bdi></h1>\n<p class=\"where\">Drawing <code><bdi>";
    appendShownText(page, facts.drawingPath);
    page += check.online ? "</bdi></code>. Targets checked on this machine and web addresses over the network "
                           "(each distinct one once); paths on this machine, relative ones from <code><bdi>"
                         : "</bdi></code>. Targets checked without network access: URLs by their form, paths on this "
                           "machine, relative ones from <code><bdi>";
    appendShownText(page, facts.baseFolder);
    page += "</bdi></code>. Read: every entity that is not erased, a block reference with the block definition it "
            "shows; the counts are of these objects and their hyperlinks, each of which is a row below.</p>\n"
            "<dl class=\"counts\">\n";
    appendCount(page, "objects", "Objects read", facts.objectsRead, false);
    appendCount(page, "objects-with-links", "Objects with hyperlinks", objectsWithLinks(check), false);
    appendCount(page, "links", "Hyperlinks", check.links.size(), false);
    appendCount(page, "broken", "Broken targets", check.broken, true);
    appendCount(page, "not-checked", "Not checked here", check.notChecked, false);
    appendCount(page, "unread", "Objects not read", check.unread.size(), true);
    page += "</dl>\n</header>\n<main>\n";

    if (!check.unread.empty()) {
        page += "<h2>Objects whose read did not complete</h2>\n<table id=\"unread\">\n<thead><tr><th scope=\"col\">"
                "Handle</th><th scope=\"col\">Class</th><th scope=\"col\">Status</th></tr></thead>\n<tbody>\n";
        for (const UnreadObject& object : check.unread) {
            page += "<tr>";
            appendCell(page, handleCell(object.handle));
            appendCell(page, object.objectClass.empty() ? "?" : object.objectClass);
            appendCell(page, statusText(object.status));
            page += "</tr>\n";
        }
        page += "</tbody>\n</table>\n<h2>Hyperlinks</h2>\n";
    }

    page += "<div class=\"tools\" id=\"tools\" hidden>\n<label for=\"filter\">Filter</label>\n"
            "<input id=\"filter\" type=\"search\" autocomplete=\"off\" spellcheck=\"false\" "
            "placeholder=\"Show only the rows that contain a text\">\n<output id=\"shown\" for=\"filter\" "
            "aria-live=\"polite\"></output>\n</div>\n";
    if (check.links.empty()) page += "<p>No hyperlinks.</p>\n";
    page += check.links.size() > kLongTable ? "<table id=\"hyperlinks\" class=\"long\">\n<thead><tr>"
                                            : "<table id=\"hyperlinks\">\n<thead><tr>";
    for (const auto& column : kColumns)
        page += std::string("<th scope=\"col\" data-sort=\"") + column[1] + "\">" + column[0] + "</th>";
    page += "</tr></thead>\n<tbody>\n";
    out << page;
    for (const CheckedLink& link : check.links) {
        page.clear();
        appendLinkRow(page, link);
        out << page;
    }
    page = "</tbody>\n</table>\n</main>\n<script>";
    page += kReportScript;
    page += "</script>\n</body>\n</html>\n";
    out << page;
}
