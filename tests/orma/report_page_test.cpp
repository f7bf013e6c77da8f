// The report page as text: how drawing texts are escaped, that the page loads nothing from
// outside, and that only the targets a page may link to become links. How the page behaves in
// a browser is the browser test's (report_browser_test.py).
#include <gtest/gtest.h>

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
