// The report page as text: how drawing texts are escaped, that the page loads nothing from
// outside, and that only the targets a page may link to become links. How the page behaves in
// a browser is the browser test's (report_browser_test.py).
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "report_page.h"
#include "report_page_assets.h"
#include "testing/failure_context.h"

namespace {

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

const char* const kHostileTexts[] = {
    "<script>document.title='pwned'</script>", "<img src=x onerror=\"alert(1)\">", "\" onmouseover=\"alert(1)",
    "' onfocus='alert(1)' autofocus x='",      "</td></tr></table><script>alert(1)</script>",
};

TEST(ReportPage, DrawingTextsNeverBecomeMarkup) {
    TargetChecker checker("/no-such-folder-of-orma");
    LinkCheck check;
    for (const char* text : kHostileTexts) check.links.push_back(linkOf(checker, text, text));
    const std::string page = pageOf(check);
    for (const char* text : kHostileTexts) {
        const FailureContext context(text);
        EXPECT_EQ(occurrences(page, text), 0u);
        // As the name, the description, the display text and in the problem, which names the
        // path (with the platform's separators: on Windows a slash of the text is a backslash).
        std::string asPath = text;
#if defined(_WIN32)
        for (char& c : asPath)
            if (c == '/') c = '\\';
#endif
        EXPECT_EQ(occurrences(page, htmlText(text)) + (asPath != text ? occurrences(page, htmlText(asPath)) : 0), 4u);
        EXPECT_EQ(occurrences(page, htmlText(asPath)), asPath != text ? 1u : 4u);
    }
    EXPECT_EQ(occurrences(page, "<script"), 1u) << "the page's own script only";
    EXPECT_EQ(occurrences(page, "</script>"), 1u);
    EXPECT_EQ(occurrences(page, "<b>"), 0u) << "the drawing's name is text too";
    EXPECT_EQ(occurrences(page, "<title>Hyperlinks of &lt;b&gt;drawing&lt;/b&gt;.json</title>"), 1u);
}

// A disguised name is shown with its override written out wherever the page shows it: as the
// link's text, the description, the display text, the check's message, the drawing's name; only
// the link's target keeps it, as the URI that leads to the file.
TEST(ReportPage, ShowsTheOverrideOfADisguisedNameEverywhereButInTheTarget) {
    namespace fs = std::filesystem;
    const std::string disguised = "invoice\xe2\x80\xae" "fdp.exe";
    const fs::path folder = fs::temp_directory_path() / ("orma-report-page-" + std::to_string(getpid()));
    fs::create_directories(folder);
    std::ofstream(folder / fs::u8path(disguised)) << "MZ";
    TargetChecker checker(folder.string());
    LinkCheck check;
    check.links.push_back(linkOf(checker, disguised, "Invoice " + disguised));
    check.links.push_back(linkOf(checker, "missing" + disguised, ""));
    ReportFacts facts;
    facts.drawingName = disguised + ".json";
    facts.drawingPath = folder.string() + "/" + disguised + ".json";
    facts.baseFolder = folder.string();
    std::ostringstream out;
    writeReportPage(out, facts, check);
    fs::remove_all(folder);
    const std::string page = out.str();
    ASSERT_FALSE(check.links[0].target.href.empty()) << "the file exists: its name is a link";
    EXPECT_EQ(occurrences(page, "\xe2\x80\xae"), 0u) << "the override itself is nowhere, its target a URI";
    EXPECT_EQ(occurrences(page, "<title>Hyperlinks of invoice\\u{202e}fdp.exe.json</title>"), 1u);
    EXPECT_EQ(occurrences(page, "/invoice\\u{202e}fdp.exe.json</bdi>"), 1u);
    EXPECT_EQ(occurrences(page, "\">invoice\\u{202e}fdp.exe</a>"), 1u);
    EXPECT_EQ(occurrences(page, "<td>Invoice invoice\\u{202e}fdp.exe</td>"), 2u) << "description and display text";
    const std::string::size_type problem = page.find("missinginvoice\\u{202e}fdp.exe</span>");
    ASSERT_NE(problem, std::string::npos);
    EXPECT_EQ(page.rfind("<span>not found: ", problem), page.rfind("<span>", problem)) << "in the check's message";
    EXPECT_EQ(occurrences(page, "href=\"" + htmlText(check.links[0].target.href) + "\""), 1u);
    EXPECT_EQ(occurrences(check.links[0].target.href, "invoice%E2%80%AEfdp.exe"), 1u) << check.links[0].target.href;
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
    std::vector<std::string> hrefs;
    const std::regex href("href=\"([^\"]*)\"");
    for (auto it = std::sregex_iterator(page.begin(), page.end(), href); it != std::sregex_iterator(); ++it)
        hrefs.push_back((*it)[1]);
    EXPECT_EQ(hrefs, (std::vector<std::string>{"https://example.com/a", "ftp://ftp.example.com/b",
                                                "mailto:a@example.com", "file:///", "file:///"}));
    EXPECT_EQ(occurrences(page, "<a "), hrefs.size());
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
}

}  // namespace
