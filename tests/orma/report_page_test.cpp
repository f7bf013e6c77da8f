// The report page as text: how drawing texts are escaped and shown, that the rows are one data
// block that nothing in a text can end, that the page loads nothing from outside, that only the
// targets a page may link to are links, and what a page of two drawings says of each. How the
// page behaves in a browser is the browser test's (report_browser_test.py).
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "report_page.h"
#include "report_data.h"
#include "report_page_assets.h"
#include "terminal_text.h"
#include "testing/failure_context.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

struct EscapeCase {
    const char* name;
    std::string text;
    std::string html;
};

const EscapeCase kEscapeCases[] = {
    {"plain", "Door datasheet", "Door datasheet"},
    {"markup", "<script>a && b</script>", "&lt;script&gt;a &amp;&amp; b&lt;/script&gt;"},
    {"quotes", "\" onmouseover=\"x' y='z", "&quot; onmouseover=&quot;x&#39; y=&#39;z"},
    {"references_stay_text", "&lt; &#60;", "&amp;lt; &amp;#60;"},
    {"carriage_return", "a\r\nb", "a&#13;\nb"},
    {"other_controls_kept", std::string("\x1b[31m\t\x7f", 7), std::string("\x1b[31m\t\x7f", 7)},
    {"right_to_left_and_wide", "\xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d \xe2\x80\xae \xe5\x9b\xb3 \xf0\x9f\x8f\x97",
     "\xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d \xe2\x80\xae \xe5\x9b\xb3 \xf0\x9f\x8f\x97"},
    {"stray_byte", "a\xff" "b", "a\xef\xbf\xbd" "b"},
    {"cut_sequence", "a\xe5\x9b", "a\xef\xbf\xbd\xef\xbf\xbd"},
    {"overlong_slash", "\xc0\xaf", "\xef\xbf\xbd\xef\xbf\xbd"},
    {"surrogate", "\xed\xa0\x80", "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd"},
};

TEST(HtmlText, EscapesEveryTextForTextAndAttributes) {
    for (const EscapeCase& c : kEscapeCases) {
        const FailureContext context(c.name);
        EXPECT_EQ(htmlText(c.text), c.html);
    }
}

// How the page shows a text of the drawing: what a reader cannot see, or what would reorder the
// line, written out as `orma list` writes it, and then HTML-escaped.
const EscapeCase kShownCases[] = {
    {"plain", "Door datasheet", "Door datasheet"},
    {"right_to_left_override", "invoice\xe2\x80\xae" "fdp.exe", "invoice\\u{202e}fdp.exe"},
    {"every_embedding_override_and_isolate",
     "\xe2\x80\xaa\xe2\x80\xab\xe2\x80\xac\xe2\x80\xad\xe2\x81\xa6\xe2\x81\xa7\xe2\x81\xa8\xe2\x81\xa9",
     "\\u{202a}\\u{202b}\\u{202c}\\u{202d}\\u{2066}\\u{2067}\\u{2068}\\u{2069}"},
    {"line_breaks_and_tab", "two\nlines\r\nand\ta tab", "two\\nlines\\r\\nand\\ta tab"},
    {"escape_and_delete", std::string("\x1b[31m\x7f\0", 7), "\\x1b[31m\\x7f\\x00"},
    {"line_separator", "a\xe2\x80\xa8" "b", "a\\u{2028}b"},
    {"markup_around_a_control", "<\xe2\x80\xae>", "&lt;\\u{202e}&gt;"},
    {"right_to_left_letters_kept", "\xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d", "\xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d"},
    {"stray_byte", "a\xff" "b", "a\\xffb"},
};

TEST(HtmlText, ShowsEveryTextOfTheDrawingAsItIs) {
    for (const EscapeCase& c : kShownCases) {
        const FailureContext context(c.name);
        std::string out;
        appendShownText(out, c.text);
        EXPECT_EQ(out, c.html);
    }
}

// A JSON text inside a script element: read back by a JSON parser as it was, and with no "<"
// at all, so that neither "</script" nor "<!--" can end the element or change how it is read.
TEST(ScriptJsonText, ReadsBackAsWrittenAndHoldsNoLessThanSign) {
    const std::string texts[] = {
        "plain",
        "</script><script>alert(1)</script>",
        "</SCRIPT >",
        "<!-- <script>",
        "\"quoted\" \\ back\\slash",
        std::string("\x01\x1f\n\r\t\0", 6),
        "\xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d \xe2\x80\xa8 \xf0\x9f\x8f\x97",
        "a > b & c",
    };
    for (const std::string& text : texts) {
        const FailureContext context(text);
        std::string out;
        appendScriptJsonText(out, text);
        EXPECT_EQ(out.find('<'), std::string::npos) << out;
        EXPECT_EQ(json::parse(out).get<std::string>(), text) << out;
    }
    std::string out;
    appendScriptJsonText(out, "</script>");
    EXPECT_EQ(out, "\"\\u003c/script>\"");
}

CheckedLink linkOf(TargetChecker& checker, const std::string& name, const std::string& description) {
    CheckedLink link;
    link.row.name = name;
    link.row.description = description;
    link.row.displayString = description.empty() ? name : description;
    link.row.handle = link.row.readFrom = 0x2A;
    link.row.objectClass = "OxDbLine";
    link.target = checker.check(name);
    return link;
}

ReportFacts factsOf(const std::string& folder, const std::string& name, std::size_t objects) {
    ReportFacts facts;
    facts.drawingName = name;
    facts.drawingPath = (fs::u8path(folder) / fs::u8path(name)).u8string();
    facts.baseFolder = folder;
    facts.objectsRead = objects;
    return facts;
}

std::string pageOf(const LinkCheck& check) {
    ReportFacts facts;
    facts.drawingName = "<b>drawing</b>.json";
    facts.drawingPath = "/plans/<b>drawing</b>.json";
    facts.baseFolder = "/plans";
    facts.objectsRead = 3;
    std::ostringstream out;
    writeReportPage(out, facts, check);
    return out.str();
}

std::size_t occurrences(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

// The page's data block as the page's script reads it, and the page without it.
using Data = ReportData;
Data dataOf(const std::string& page) { return reportDataOf(page); }
std::size_t drawingOf(const json& data, std::size_t index) { return reportDrawingOf(data, index); }
std::string textAt(const json& data, std::size_t index, const std::string& column) {
    return reportText(data, index, column);
}

const char* const kHostileTexts[] = {
    "<script>document.title='pwned'</script>", "<img src=x onerror=\"alert(1)\">", "\" onmouseover=\"alert(1)",
    "' onfocus='alert(1)' autofocus x='",      "</td></tr></table><script>alert(1)</script>",
    "<!-- </script> -->",
};

TEST(ReportPage, DrawingTextsNeverBecomeMarkup) {
    TargetChecker checker("/no-such-folder-of-orma");
    LinkCheck check;
    for (const char* text : kHostileTexts) check.links.push_back(linkOf(checker, text, text));
    const std::string page = pageOf(check);
    const Data data = dataOf(page);
    EXPECT_EQ(data.block.find('<'), std::string::npos) << "every < of the data block written \\u003c";
    ASSERT_EQ(data.value["rows"].size(), std::size(kHostileTexts));
    for (std::size_t i = 0; i < std::size(kHostileTexts); ++i) {
        const std::string text = kHostileTexts[i];
        const FailureContext context(text);
        // Outside the data block no hostile text appears, not even escaped: the rows are data.
        EXPECT_EQ(occurrences(data.rest, text), 0u);
        EXPECT_EQ(occurrences(data.rest, htmlText(text)), 0u);
        EXPECT_EQ(textAt(data.value, i, "name"), text);
        EXPECT_EQ(textAt(data.value, i, "description"), text);
        EXPECT_EQ(textAt(data.value, i, "display"), text);
        EXPECT_EQ(textAt(data.value, i, "message").find("not found: "), 0u);
    }
    EXPECT_EQ(occurrences(page, "<script"), 2u) << "the data block and the page's own script only";
    EXPECT_EQ(occurrences(page, "<script>"), 1u);
    EXPECT_EQ(occurrences(page, "</script>"), 2u);
    EXPECT_EQ(occurrences(page, "<b>"), 0u) << "the drawing's name is text too";
    EXPECT_EQ(occurrences(page, "<title>Hyperlinks of &lt;b&gt;drawing&lt;/b&gt;.json</title>"), 1u);
}

// Every byte, at every place of a text long enough to be looked at eight bytes at a time and
// then one by one, is shown as orma list shows it, and none ends the data block or its text.
TEST(ReportPage, ShowsEveryByteAtEveryPlaceOfAText) {
    TargetChecker checker("/no-such-folder-of-orma");
    LinkCheck check;
    std::vector<std::string> texts;
    for (int byte = 0; byte < 256; ++byte) {
        for (std::size_t place = 0; place < 17; ++place) {
            std::string text(17, 'a');
            text[place] = static_cast<char>(byte);
            texts.push_back(text);
            check.links.push_back(linkOf(checker, "https://example.com/a", text));
        }
    }
    const Data data = dataOf(pageOf(check));
    EXPECT_EQ(data.block.find('<'), std::string::npos);
    ASSERT_EQ(data.value["rows"].size(), texts.size());
    for (std::size_t i = 0; i < texts.size(); ++i) {
        const FailureContext context("byte " + std::to_string(i / 17) + " at " + std::to_string(i % 17));
        EXPECT_EQ(textAt(data.value, i, "description"), printable(texts[i]));
    }
}

TEST(ReportPage, OnlyTargetsAPageMayOpenBecomeLinks) {
    TargetChecker checker("/");
    LinkCheck check;
    for (const char* name : {"https://example.com/a", "ftp://ftp.example.com/b", "mailto:a@example.com", "file:///",
                             "/", "javascript:alert(1)", "JaVaScRiPt:alert(1)", "data:text/html,x", "vbscript:x",
                             "java\tscript:alert(1)", "http:/no-host", "mailto:", "tel:+1-555-0100",
                             "C:\\plans\\a.pdf"})
        check.links.push_back(linkOf(checker, name, ""));
    const std::string page = pageOf(check);
    const Data data = dataOf(page);
    std::vector<std::string> hrefs;
    for (std::size_t i = 0; i < data.value["rows"].size(); ++i) {
        const std::string href = textAt(data.value, i, "href");
        if (!href.empty()) hrefs.push_back(href);
    }
    EXPECT_EQ(hrefs, (std::vector<std::string>{"https://example.com/a", "ftp://ftp.example.com/b",
                                                "mailto:a@example.com", "file:///", "file:///"}));
    EXPECT_EQ(occurrences(page, "<a "), 0u) << "the links are drawn by the page's script";
    EXPECT_EQ(occurrences(page, "href="), 0u);
}

TEST(ReportPage, LoadsNothingFromOutsideAndAllowsOnlyItsOwnStyleAndScript) {
    const std::string page = pageOf(LinkCheck());
    for (const char* outside : {"src=", "<link", "@import", "url(", "<iframe", "<object", "<embed", "<base"}) {
        const FailureContext context(outside);
        EXPECT_EQ(occurrences(page, outside), 0u);
    }
    const std::string policy = std::string("content=\"default-src 'none'; style-src '") + kReportStyle_HASH +
                               "'; script-src '" + kReportScript_HASH + "'; base-uri 'none'; form-action 'none'\"";
    EXPECT_EQ(occurrences(page, policy), 1u);
    EXPECT_EQ(occurrences(page, std::string("<style>") + kReportStyle + "</style>"), 1u);
    EXPECT_EQ(occurrences(page, std::string("<script>") + kReportScript + "</script>"), 1u);
    EXPECT_EQ(occurrences(page, "<p>No hyperlinks.</p>"), 1u);
    EXPECT_EQ(dataOf(page).value["rows"].size(), 0u);
}

// Without script the page says how many rows there are and where to find them.
TEST(ReportPage, SaysWithoutScriptWhereTheRowsAre) {
    TargetChecker checker("/");
    LinkCheck check;
    check.links.push_back(linkOf(checker, "https://example.com/a", ""));
    check.links.push_back(linkOf(checker, "https://example.com/b", ""));
    const std::string page = pageOf(check);
    EXPECT_EQ(occurrences(page, "<noscript><p class=\"note\">The table of the 2 hyperlinks is drawn by the page's "
                                "script"),
              1u);
    EXPECT_EQ(occurrences(page, "<dd id=\"links\">2</dd>"), 1u);
    EXPECT_EQ(occurrences(page, "<table id=\"hyperlinks\" aria-rowcount=\"3\" hidden>"), 1u);
}

// A disguised name is shown with its override written out wherever the page shows it: as the
// link's text, the description, the display text, the check's message, the drawing's name; only
// the link's target keeps it, as the URI that leads to the file.
TEST(ReportPage, ShowsTheOverrideOfADisguisedNameEverywhereButInTheTarget) {
    const std::string disguised = "invoice\xe2\x80\xae" "fdp.exe";
    const fs::path folder = fs::temp_directory_path() / ("orma-report-page-" + std::to_string(getpid()));
    fs::create_directories(folder);
    std::ofstream(folder / fs::u8path(disguised)) << "MZ";
    TargetChecker checker(folder.u8string());
    LinkCheck check;
    check.links.push_back(linkOf(checker, disguised, "Invoice " + disguised));
    check.links.push_back(linkOf(checker, "missing" + disguised, ""));
    std::ostringstream out;
    writeReportPage(out, factsOf(folder.u8string(), disguised + ".json", 1), check);
    fs::remove_all(folder);
    const std::string page = out.str();
    ASSERT_FALSE(check.links[0].target.href.empty()) << "the file exists: its name is a link";
    EXPECT_EQ(occurrences(page, "\xe2\x80\xae"), 0u) << "the override itself is nowhere, its target a URI";
    EXPECT_EQ(occurrences(page, "<title>Hyperlinks of invoice\\u{202e}fdp.exe.json</title>"), 1u);
    EXPECT_EQ(occurrences(page, "invoice\\u{202e}fdp.exe.json</bdi></code>"), 1u);
    const Data data = dataOf(page);
    const std::size_t found = 0;
    const std::size_t missing = 1;
    EXPECT_EQ(textAt(data.value, found, "name"), "invoice\\u{202e}fdp.exe");
    EXPECT_EQ(textAt(data.value, found, "description"), "Invoice invoice\\u{202e}fdp.exe");
    EXPECT_EQ(textAt(data.value, found, "display"), "Invoice invoice\\u{202e}fdp.exe");
    EXPECT_EQ(textAt(data.value, found, "href"), check.links[0].target.href) << "the target unchanged";
    EXPECT_EQ(occurrences(check.links[0].target.href, "invoice%E2%80%AEfdp.exe"), 1u) << check.links[0].target.href;
    EXPECT_EQ(textAt(data.value, missing, "name"), "missinginvoice\\u{202e}fdp.exe");
    EXPECT_EQ(textAt(data.value, missing, "href"), "");
    EXPECT_NE(textAt(data.value, missing, "message").find("missinginvoice\\u{202e}fdp.exe"), std::string::npos);
}

// A page of two drawings: its rows those of both in the order they were added, each naming its
// drawing by its path from the folder both are in; the counts of each drawing and of both; the
// objects not read with their drawing.
TEST(ReportPage, OfTwoDrawingsNamesTheDrawingOfEveryRowAndCountsEach) {
    const fs::path project = fs::u8path("/projects/tower");
    TargetChecker checker("/no-such-folder-of-orma");
    LinkCheck plans;
    plans.links.push_back(linkOf(checker, "https://example.com/a", "A"));
    plans.links.push_back(linkOf(checker, "missing.pdf", ""));
    plans.broken = 1;
    LinkCheck site;
    site.links.push_back(linkOf(checker, "https://example.com/c", "C"));
    site.links.back().row.objectClass = "OxDbCircle";
    site.unread.push_back(UnreadObject{0x51, "OxDbBlockReference", Orma::eInvalidInput});
    ReportPage page;
    page.addDrawing(factsOf((project / "plans").u8string(), "ground <floor>.json", 4), plans);
    page.addDrawing(factsOf((project / "site" / "2019").u8string(), "site.json", 2), site);
    // As a project makes it: each drawing's share made in a process of its own, handed over as text.
    ReportPage handedOver;
    for (const auto& [facts, check] :
         {std::pair(factsOf((project / "plans").u8string(), "ground <floor>.json", 4), plans),
          std::pair(factsOf((project / "site" / "2019").u8string(), "site.json", 2), site)}) {
        ReportDrawing drawing;
        ASSERT_TRUE(ReportDrawing::fromText(ReportDrawing(facts, check).text(), drawing));
        handedOver.add(std::move(drawing));
    }
    EXPECT_EQ(page.drawings(), 2u);
    std::ostringstream out;
    page.write(out);
    const std::string text = out.str();
    const Data data = dataOf(text);

    const std::string plansLabel = (fs::u8path("plans") / "ground <floor>.json").u8string();
    const std::string siteLabel = (fs::u8path("site") / "2019" / "site.json").u8string();
    ASSERT_EQ(data.value["drawings"].size(), 2u);
    EXPECT_EQ(data.value["drawings"][0]["name"], plansLabel);
    EXPECT_EQ(data.value["drawings"][1]["name"], siteLabel);
    ASSERT_EQ(data.value["rows"].size(), 3u);
    EXPECT_EQ(drawingOf(data.value, 0), 0u);
    EXPECT_EQ(drawingOf(data.value, 1), 0u);
    EXPECT_EQ(drawingOf(data.value, 2), 1u);
    EXPECT_EQ(textAt(data.value, 1, "name"), "missing.pdf");
    EXPECT_EQ(textAt(data.value, 2, "name"), "https://example.com/c");
    EXPECT_EQ(textAt(data.value, 2, "class"), "OxDbCircle");
    EXPECT_EQ(textAt(data.value, 0, "class"), "OxDbLine");

    EXPECT_EQ(occurrences(text, "<title>Hyperlinks of 2 drawings</title>"), 1u);
    EXPECT_EQ(occurrences(text, "Drawings in <code><bdi>" + htmlText(fs::path(project).make_preferred().u8string()) +
                                    "</bdi></code>"),
              1u);
    EXPECT_EQ(occurrences(text, "relative ones from the folder of each drawing"), 1u);
    EXPECT_EQ(occurrences(text, "<th scope=\"col\" data-field=\"drawing\" data-sort=\"text\">Drawing</th>"), 1u);
    // The counts in all, each drawing's, and the row of both.
    EXPECT_EQ(occurrences(text, "<dd id=\"drawing-count\">2</dd>"), 1u);
    EXPECT_EQ(occurrences(text, "<dd id=\"objects\">6</dd>"), 1u);
    EXPECT_EQ(occurrences(text, "<dd id=\"links\">3</dd>"), 1u);
    EXPECT_EQ(occurrences(text, "<dd id=\"broken\">1</dd>"), 1u);
    EXPECT_EQ(occurrences(text, "<dd id=\"unread\">1</dd>"), 1u);
    EXPECT_EQ(occurrences(text, "<tr><th scope=\"row\">" + htmlText(plansLabel) +
                                    "</th><td>4</td><td>1</td><td>2</td><td class=\"bad\">1</td><td>0</td><td>0</td></tr>"),
              1u);
    EXPECT_EQ(occurrences(text, "<tr><th scope=\"row\">" + htmlText(siteLabel) +
                                    "</th><td>2</td><td>1</td><td>1</td><td>0</td><td>0</td><td class=\"bad\">1</td></tr>"),
              1u);
    EXPECT_EQ(occurrences(text, "<tfoot><tr><th scope=\"row\">All 2 drawings</th><td>6</td><td>2</td><td>3</td>"
                                "<td class=\"bad\">1</td><td>0</td><td class=\"bad\">1</td></tr></tfoot>"),
              1u);
    EXPECT_EQ(occurrences(text, "<tr><td>" + htmlText(siteLabel) + "</td><td>51</td><td>OxDbBlockReference</td>"),
              1u)
        << "the object not read, with its drawing";
    EXPECT_EQ(occurrences(text, "<floor>"), 0u);
    std::ostringstream again;
    handedOver.write(again);
    EXPECT_EQ(again.str(), text) << "the page of the drawings handed over as text is the same page";
}

// A drawing's text read back: every form that is not the one text() makes is refused, and the
// drawing given stays as it was.
TEST(ReportDrawing, ReadsBackOnlyTheTextItMakes) {
    TargetChecker checker("/");
    LinkCheck check;
    check.links.push_back(linkOf(checker, "https://example.com/a", "line\nbreak"));
    check.unread.push_back(UnreadObject{0x51, "", Orma::eInvalidInput});
    const std::string text = ReportDrawing(factsOf("/plans", "a.json", 2), check).text();
    std::string rowsHoldingALessThanSign = text;
    rowsHoldingALessThanSign.replace(rowsHoldingALessThanSign.find("https"), 1, "<");
    const struct {
        const char* name;
        std::string text;
        bool read;
    } cases[] = {
        {"as_made", text, true},
        {"empty", "", false},
        {"another_first_line", "orma report drawing 2" + text.substr(text.find('\n')), false},
        {"cut_short", text.substr(0, text.size() - 1), false},
        {"cut_in_a_field", text.substr(0, text.size() / 2), false},
        {"more_after", text + "0:,", false},
        {"a_length_past_the_end", std::string("orma report drawing 1\n99:a,"), false},
        {"rows_holding_a_less_than_sign", rowsHoldingALessThanSign, false},
    };
    for (const auto& c : cases) {
        const FailureContext context(c.name);
        ReportDrawing read;
        EXPECT_EQ(ReportDrawing::fromText(c.text, read), c.read);
        if (c.read) {
            EXPECT_EQ(read.text(), text);
            EXPECT_EQ(read.facts().drawingPath, factsOf("/plans", "a.json", 2).drawingPath);
            EXPECT_EQ(read.links(), 1u);
        } else {
            EXPECT_EQ(read.links(), 0u) << "the drawing given stays as it was";
        }
    }
}

// A share made as the links are checked, one by one, is the share of the whole check: the same
// rows, texts and counts, an object whose links come in two runs counted once and a link of no
// object as one of its own.
TEST(ReportDrawing, MadeLinkByLinkIsTheShareOfTheWholeCheck) {
    TargetChecker checker("/");
    LinkCheck check;
    const struct {
        std::uint64_t handle;
        std::uint64_t readFrom;
        const char* objectClass;
        const char* blockName;
        const char* name;
    } links[] = {
        {0x2A, 0x2A, "OxDbLine", "", "https://example.com/a"},
        {0x30, 0x31, "OxDbBlockReference", "Door", "no-such-folder/plan.pdf"},
        {0x30, 0x30, "OxDbBlockReference", "Door", "https://example.com/b"},
        {0x2A, 0x2A, "OxDbLine", "", "https://example.com/c"},
        {0, 0, "", "", "https://example.com/d"},
    };
    for (const auto& l : links) {
        CheckedLink link = linkOf(checker, l.name, "");
        link.row.handle = l.handle;
        link.row.readFrom = l.readFrom;
        link.row.objectClass = l.objectClass;
        link.row.blockName = l.blockName;
        link.row.nestingLevel = l.readFrom == l.handle ? 0 : 1;
        if (link.target.broken()) ++check.broken;
        check.links.push_back(link);
    }
    check.unread.push_back(UnreadObject{0x51, "OxDbCircle", Orma::eInvalidInput});
    const ReportFacts facts = factsOf("/plans", "a.json", 6);
    const ReportDrawing whole(facts, check);
    ReportDrawing streamed(facts);
    for (const CheckedLink& link : check.links) streamed.addLink(link);
    streamed.finish(check.unread);
    EXPECT_EQ(streamed.text(), whole.text());
    EXPECT_EQ(streamed.links(), 5u);
    EXPECT_EQ(streamed.broken(), 1u);
    ReportPage page;
    page.add(streamed);
    std::ostringstream out;
    page.write(out);
    EXPECT_NE(out.str().find("<dd id=\"objects-with-links\">4</dd>"), std::string::npos)
        << "0x2A, 0x31, 0x30 and the link of no object";
    const Data data = dataOf(out.str());
    ASSERT_EQ(data.value["rows"].size(), 5u);
    EXPECT_EQ(textAt(data.value, 1, "block"), "Door");
    EXPECT_EQ(textAt(data.value, 3, "class"), "OxDbLine");
}

// One drawing's page has no drawing column and no counts per drawing.
TEST(ReportPage, OfOneDrawingHasNoDrawingColumn) {
    TargetChecker checker("/");
    LinkCheck check;
    check.links.push_back(linkOf(checker, "https://example.com/a", ""));
    const std::string page = pageOf(check);
    EXPECT_EQ(occurrences(page, "data-field=\"drawing\""), 0u);
    EXPECT_EQ(occurrences(page, "id=\"drawings\""), 0u);
    const json drawings = dataOf(page).value["drawings"];
    ASSERT_EQ(drawings.size(), 1u);
    EXPECT_EQ(drawings[0]["name"], "<b>drawing</b>.json");
    EXPECT_EQ(drawings[0]["rows"], 1);
}

}  // namespace
