// orma check and orma report through their command line: check's document of --json on a
// drawing with each kind of target and each problem, its readable table, the page report
// writes and where, and the exit statuses 0, 1 and 2 of both.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <ostream>
#include <utility>

#if !defined(_WIN32)
#include <sys/stat.h>
#endif

#include "drawing/drawing_edit.h"
#include "drawing/save_names.h"
#include "orma_runner.h"
#include "report_data.h"

namespace {

using nlohmann::json;
namespace fs = std::filesystem;

// targets.json: 50 block definition SHEETS (present.pdf, missing.pdf); 51 reference to it
// (https://example.com/a); 52 line with URLs and mailto: names; 53 circle with local paths, file:
// URLs, Windows paths, an empty name and URLs of other schemes; 54 reference to the erased
// definition 55 (present.pdf); 56 erased line; 57 dictionary (dictionary.pdf); 58 line with two
// targets that are fine. The test puts present.pdf, docs/manual.pdf and plans/ beside it.

// "{base}" in a problem stands for the folder relative paths are found from.
json checked(const char* handle, const char* readFrom, const char* name, const char* kind,
             const json& problem = nullptr, const json& note = nullptr) {
    return {{"handle", handle}, {"readFrom", readFrom}, {"name", name},
            {"kind", kind},     {"problem", problem},   {"note", note}};
}
const std::string kMapHint = " (a --map PREFIX=DIR maps it to a folder)";
json unread(const char* handle, const char* objectClass, int status, const char* statusName) {
    return {{"handle", handle}, {"class", objectClass}, {"status", status}, {"statusName", statusName}};
}

using Links = std::vector<json>;
using Objects = std::vector<json>;

json checkDocument(int status, int broken, const Links& links, const Objects& objects = {}) {
    return {{"status", status}, {"checked", links.size()}, {"broken", broken}, {"links", json(links)},
            {"objects", json(objects)}};
}

const Links kSheetsFrom51 = {checked("51", "51", "https://example.com/a", "url"),
                             checked("50", "51", "present.pdf", "file"),
                             checked("50", "51", "missing.pdf", "file", "not found: {base}/missing.pdf")};
const Links kUrlsAndMail = {
    checked("52", "52", "HTTPS://Example.com/b?x=1#f", "url"),
    checked("52", "52", "http:/no-host", "url", "no host"),
    checked("52", "52", "ftp://", "url", "no host"),
    checked("52", "52", "http://exa mple.com", "url", "not a valid URL: a bad host name"),
    checked("52", "52", "mailto:someone@example.com", "mailto"),
    checked("52", "52", "mailto:?to=a@example.com&subject=x", "mailto"),
    checked("52", "52", "mailto:", "mailto", "no address"),
    checked("52", "52", "mailto:bob", "mailto", "not an e-mail address: bob"),
};
const Links kPathsAndOthers = {
    checked("53", "53", "docs\\manual.pdf", "file"),
    checked("53", "53", "plans", "file"),
    checked("53", "53", "/", "file"),
    checked("53", "53", "/no-such-folder-of-orma/x.pdf", "file", "not found: /no-such-folder-of-orma/x.pdf"),
    checked("53", "53", "file:///", "file"),
    checked("53", "53", "file://localhost/", "file"),
    checked("53", "53", "file:///no-such-folder-of-orma/y.pdf", "file", "not found: /no-such-folder-of-orma/y.pdf"),
    // Not checked here, and so not broken.
    checked("53", "53", "file://server/share/z.pdf", "file", nullptr,
            "not checked here: a file on the host server" + kMapHint),
    checked("53", "53", "file:relative.pdf", "file", "a file URL needs an absolute path"),
    checked("53", "53", "C:\\plans\\a.pdf", "file", nullptr, "not checked here: a Windows drive path" + kMapHint),
    checked("53", "53", "\\\\server\\share\\a.pdf", "file", nullptr,
            "not checked here: a Windows network (UNC) path" + kMapHint),
    checked("53", "53", "", "none", "no target"),
    checked("53", "53", "urn:isbn:0451450523", "unknown", nullptr, "not checked here: the scheme urn"),
    checked("53", "53", "Note: see plan", "unknown", nullptr, "not checked here: the scheme note"),
};
const Links kFine = {checked("58", "58", "https://example.com/c", "url"), checked("58", "58", "present.pdf", "file")};

Links concat(std::initializer_list<Links> parts) {
    Links all;
    for (const Links& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

struct CheckCase {
    const char* name;
    std::vector<std::string> arguments;  // after the file; BASE stands for the scratch folder
    int exitCode;
    json expected;
};

std::ostream& operator<<(std::ostream& out, const CheckCase& c) {
    out << c.name << ": orma check targets.json";
    for (const std::string& a : c.arguments) out << " " << a;
    return out << " --json";
}

const CheckCase kCheckCases[] = {
    // Every entity that is not erased, with the definitions references show: 51 and its SHEETS,
    // 52, 53, 54 (whose definition is erased), 58.
    {"every_entity", {}, 1,
     checkDocument(22, 10, concat({kSheetsFrom51, kUrlsAndMail, kPathsAndOthers,
                                   {checked("54", "54", "present.pdf", "file")}, kFine}),
                   {unread("54", "OxDbBlockReference", 22, "eWasErased")})},
    {"nothing_broken", {"58"}, 0, checkDocument(0, 0, kFine)},
    {"same_handle_twice", {"58", "058"}, 0, checkDocument(0, 0, concat({kFine, kFine}))},
    {"a_reference_and_its_definition", {"51"}, 1, checkDocument(0, 1, kSheetsFrom51)},
    {"a_definition_alone", {"50"}, 1,
     checkDocument(0, 1, {checked("50", "50", "present.pdf", "file"),
                          checked("50", "50", "missing.pdf", "file", "not found: {base}/missing.pdf")})},
    {"not_checked_is_not_broken", {"58", "--base", "BASE/plans"}, 1,
     checkDocument(0, 1, {checked("58", "58", "https://example.com/c", "url"),
                          checked("58", "58", "present.pdf", "file", "not found: {base}/plans/present.pdf")})},
    {"an_object_that_is_no_entity", {"57"}, 1,
     checkDocument(0, 1, {checked("57", "57", "dictionary.pdf", "file", "not found: {base}/dictionary.pdf")})},
    // Reads that do not complete, counted apart from broken targets.
    {"an_erased_object", {"58", "56"}, 1, checkDocument(22, 0, kFine, {unread("56", "OxDbLine", 22, "eWasErased")})},
    {"a_reference_to_an_erased_definition", {"54"}, 1,
     checkDocument(22, 0, {checked("54", "54", "present.pdf", "file")},
                   {unread("54", "OxDbBlockReference", 22, "eWasErased")})},
};

class LinkCommands : public OrmaCliTest {
protected:
    // The drawing, with the files its relative paths name beside it.
    std::string prepare() const {
        const std::string file = copyFixture("targets.json");
        writeScratch("present.pdf", "%PDF");
        fs::create_directories(fs::path(mScratch) / "docs");
        writeScratch("docs/manual.pdf", "%PDF");
        fs::create_directories(fs::path(mScratch) / "plans");
        return file;
    }
    // `document` with "{base}" in its problems replaced by `base`.
    static json withBase(json document, const std::string& base) {
        for (json& link : document["links"]) {
            if (!link["problem"].is_string()) continue;
            std::string problem = link["problem"];
            const std::size_t at = problem.find("{base}");
            if (at != std::string::npos) problem.replace(at, 6, base);
            link["problem"] = problem;
        }
        return document;
    }
};

class CheckCommand : public LinkCommands, public ::testing::WithParamInterface<CheckCase> {};

TEST_P(CheckCommand, GivesItsDocumentAndExitStatus) {
    const CheckCase& c = GetParam();
    const std::string file = prepare();
    std::vector<std::string> arguments = {"check", file};
    for (std::string argument : c.arguments) {
        if (argument.rfind("BASE", 0) == 0) argument.replace(0, 4, mScratch);
        arguments.push_back(argument);
    }
    arguments.push_back("--json");
    const ChildResult run = orma(arguments);
    EXPECT_EQ(run.exitCode, c.exitCode) << describeRun(run);
    EXPECT_EQ(document(run), withBase(c.expected, mScratch)) << describeRun(run);
    EXPECT_EQ(run.err, "") << "with --json nothing but the document is printed";
    EXPECT_EQ(readBytes(file), readBytes(fixturePath("targets.json"))) << "a check must not write the file";
}

INSTANTIATE_TEST_SUITE_P(Orma, CheckCommand, ::testing::ValuesIn(kCheckCases),
                         [](const ::testing::TestParamInfo<CheckCase>& info) { return std::string(info.param.name); });

TEST_F(LinkCommands, DocumentKeepsTheDocumentedOrderOfKeys) {
    const std::string file = prepare();
    const ChildResult run = orma({"check", file, "58", "56", "--json"});
    EXPECT_EQ(run.out,
              "{\"status\":22,\"checked\":2,\"broken\":0,\"links\":[{\"handle\":\"58\",\"readFrom\":\"58\","
              "\"name\":\"https://example.com/c\",\"kind\":\"url\",\"problem\":null,\"note\":null},{\"handle\":\"58\","
              "\"readFrom\":\"58\",\"name\":\"present.pdf\",\"kind\":\"file\",\"problem\":null,\"note\":null}],\"objects\":[{\"handle\":\"56\","
              "\"class\":\"OxDbLine\",\"status\":22,\"statusName\":\"eWasErased\"}]}\n");
}

TEST_F(LinkCommands, ReadableFormShowsTheTableSummaryAndTheObjectsNotRead) {
    const std::string file = prepare();
    const ChildResult run = orma({"check", file, "51", "53", "54"});
    EXPECT_EQ(run.exitCode, 1) << describeRun(run);
    const std::string expected =
        "handle  class                 block   read from  target                                kind     problem\n"
        "51      OxDbBlockReference            51         https://example.com/a                 url\n"
        "50      OxDbBlockTableRecord  SHEETS  51         present.pdf                           file\n"
        "50      OxDbBlockTableRecord  SHEETS  51         missing.pdf                           file     not found: " + mScratch + "/missing.pdf\n"
        "53      OxDbCircle                    53         docs\\manual.pdf                       file\n"
        "53      OxDbCircle                    53         plans                                 file\n"
        "53      OxDbCircle                    53         /                                     file\n"
        "53      OxDbCircle                    53         /no-such-folder-of-orma/x.pdf         file     not found: /no-such-folder-of-orma/x.pdf\n"
        "53      OxDbCircle                    53         file:///                              file\n"
        "53      OxDbCircle                    53         file://localhost/                     file\n"
        "53      OxDbCircle                    53         file:///no-such-folder-of-orma/y.pdf  file     not found: /no-such-folder-of-orma/y.pdf\n"
        "53      OxDbCircle                    53         file://server/share/z.pdf             file     (not checked here: a file on the host server (a --map PREFIX=DIR maps it to a folder))\n"
        "53      OxDbCircle                    53         file:relative.pdf                     file     a file URL needs an absolute path\n"
        "53      OxDbCircle                    53         C:\\plans\\a.pdf                        file     (not checked here: a Windows drive path (a --map PREFIX=DIR maps it to a folder))\n"
        "53      OxDbCircle                    53         \\\\server\\share\\a.pdf                  file     (not checked here: a Windows network (UNC) path (a --map PREFIX=DIR maps it to a folder))\n"
        "53      OxDbCircle                    53                                               none     no target\n"
        "53      OxDbCircle                    53         urn:isbn:0451450523                   unknown  (not checked here: the scheme urn)\n"
        "53      OxDbCircle                    53         Note: see plan                        unknown  (not checked here: the scheme note)\n"
        "54      OxDbBlockReference            54         present.pdf                           file\n"
        "18 hyperlinks checked: 5 broken, 5 not checked here; the read of 1 object did not complete\n"
        "\n"
        "objects whose read did not complete:\n"
        "  handle  class               status\n"
        "  54      OxDbBlockReference  eWasErased (22)\n";
    EXPECT_EQ(run.out, expected);
    // What the module printed about the definition it could not open.
    EXPECT_EQ(run.err, "\noxdbOpenObject of Block Definition failed:\n");
}

TEST_F(LinkCommands, ReadableFormOfACleanCheckSaysSoAndExitsZero) {
    const std::string file = prepare();
    const ChildResult run = orma({"check", file, "58"});
    EXPECT_EQ(run.exitCode, 0) << describeRun(run);
    EXPECT_EQ(run.out,
              "handle  class     block  read from  target                 kind  problem\n"
              "58      OxDbLine         58         https://example.com/c  url\n"
              "58      OxDbLine         58         present.pdf            file\n"
              "2 hyperlinks checked: none broken\n");
    EXPECT_EQ(run.err, "");
}

TEST_F(LinkCommands, ReportWritesItsPageWholeAndSaysWhatWasChecked) {
    const std::string file = prepare();
    const std::string page = mScratch + "/links.html";
    const ChildResult run = orma({"report", file, "-o", page});
    // The read of 54 did not complete: the page is written, and the status says so.
    EXPECT_EQ(run.exitCode, 1) << describeRun(run);
    EXPECT_EQ(run.out, "wrote " + page +
                           ": 28 hyperlinks checked: 10 broken, 5 not checked here; the read of 1 object did not complete\n");
    EXPECT_EQ(run.err, "\noxdbOpenObject of Block Definition failed:\n");
    const std::string html = readBytes(page);
    EXPECT_EQ(html.rfind("<!DOCTYPE html>\n", 0), 0u);
    EXPECT_NE(html.find("<dd id=\"links\">28</dd>"), std::string::npos);
    EXPECT_NE(html.find("<dd id=\"broken\">10</dd>"), std::string::npos);
    EXPECT_NE(html.find("<dd id=\"unread\">1</dd>"), std::string::npos);
    EXPECT_EQ(html.substr(html.size() - 8), "</html>\n");
    // Beside the page only its lock file, which stays as a drawing's does.
    std::vector<std::string> beside;
    for (const auto& entry : fs::directory_iterator(fs::u8path(mScratch)))
        if (entry.path().filename().u8string().find("links.html") != std::string::npos)
            beside.push_back(entry.path().filename().u8string());
    std::sort(beside.begin(), beside.end());
    ASSERT_EQ(beside.size(), 2u);
    EXPECT_EQ(beside[1], "links.html");
    EXPECT_EQ(beside[0].rfind(".links.html~", 0), 0u) << beside[0];
    EXPECT_EQ(beside[0].substr(beside[0].size() - 5), ".lock") << beside[0];
    EXPECT_EQ(readBytes(file), readBytes(fixturePath("targets.json")));

    // Written again over the old page, and to standard output without -o.
    EXPECT_EQ(orma({"report", file, "-o", page}).exitCode, 1);
    EXPECT_EQ(readBytes(page), html);
    const ChildResult toOutput = orma({"report", file});
    EXPECT_EQ(toOutput.exitCode, 1);
    EXPECT_EQ(toOutput.out, html);
}

TEST_F(LinkCommands, ReportOfADrawingReadWholeExitsZeroWhateverItsTargets) {
    const std::string file = copyFixture("sample.json");
    const ChildResult run = orma({"report", file, "-o", mScratch + "/sample.html"});
    EXPECT_EQ(run.exitCode, 0) << describeRun(run);
    EXPECT_NE(run.out.find(": 4 hyperlinks checked: 2 broken\n"), std::string::npos) << run.out;
}

TEST_F(LinkCommands, ReportNeverWritesOverTheDrawingNorLeavesAHalfPage) {
    const std::string file = prepare();
    const ChildResult overDrawing = orma({"report", file, "-o", file});
    EXPECT_EQ(overDrawing.exitCode, 2) << describeRun(overDrawing);
    EXPECT_EQ(overDrawing.out, "");
    EXPECT_NE(overDrawing.err.find("is the drawing itself"), std::string::npos) << overDrawing.err;
    EXPECT_EQ(readBytes(file), readBytes(fixturePath("targets.json")));

    const std::string nowhere = mScratch + "/no-such-folder/links.html";
    const ChildResult noFolder = orma({"report", file, "-o", nowhere});
    EXPECT_EQ(noFolder.exitCode, 2) << describeRun(noFolder);
    EXPECT_EQ(noFolder.out, "");
    EXPECT_NE(noFolder.err.find("orma: " + nowhere + ": cannot save there: the folder " + mScratch +
                                "/no-such-folder does not exist\n"),
              std::string::npos)
        << noFolder.err;
}

#if !defined(_WIN32)
// A page is saved as a drawing is (the drawing library's safe save of any file): where -o is
// something else than a page of its own, a case says what stands there, what orma says and
// which files must keep their bytes and kind.
struct PageTarget {
    const char* name;
    // Makes what stands in the scratch folder; returns the -o to give.
    std::function<std::string(const std::string& scratch, const std::string& drawing)> arrange;
    const char* error;  // the whole of standard error after "orma: ", "" when the page is written
    // Where the page's bytes must be once written ("" for the -o given).
    const char* written;
};

std::ostream& operator<<(std::ostream& out, const PageTarget& c) { return out << c.name; }

const char kVictim[] = "a file of someone else's\n";

std::string victimIn(const std::string& scratch) {
    writeBytes(scratch + "/victim.txt", kVictim);
    return scratch + "/victim.txt";
}

const PageTarget kPageTargets[] = {
    {"control_a_new_page", [](const std::string& scratch, const std::string&) { return scratch + "/r.html"; }, "", ""},
    // The name a page's temporary file once had, planted as a link to someone's file: never
    // opened, the victim as it was.
    {"planted_link_at_a_temporary_name",
     [](const std::string& scratch, const std::string&) {
         fs::create_symlink(victimIn(scratch), scratch + "/r.html.writing");
         return scratch + "/r.html";
     },
     "", ""},
    // A link at -o: the file it points to is written, and the link stays.
    {"link_at_the_page",
     [](const std::string& scratch, const std::string&) {
         writeBytes(scratch + "/old.html", "the old page\n");
         fs::create_symlink(scratch + "/old.html", scratch + "/r.html");
         return scratch + "/r.html";
     },
     "", "old.html"},
    {"device", [](const std::string&, const std::string&) { return std::string("/dev/null"); },
     "/dev/null: cannot save there: not a regular file (a character device)\n", nullptr},
    {"fifo",
     [](const std::string& scratch, const std::string&) {
         mkfifo((scratch + "/r.html").c_str(), 0600);
         return scratch + "/r.html";
     },
     "SCRATCH/r.html: cannot save there: not a regular file (a FIFO)\n", nullptr},
    {"link_to_the_drawing",
     [](const std::string& scratch, const std::string& drawing) {
         fs::create_symlink(drawing, scratch + "/r.html");
         return scratch + "/r.html";
     },
     "-o SCRATCH/r.html is the drawing itself; the report needs a file of its own\n", nullptr},
    {"the_drawings_lock_file",
     [](const std::string& scratch, const std::string& drawing) {
         return scratch + "/" + lockFileName(fs::u8path(drawing).filename().u8string());
     },
     "-o SCRATCH/.targets.json~LOCK is the lock file of the drawing's saves; the report needs a file of its own\n",
     nullptr},
    {"a_temporary_file_of_the_drawing",
     [](const std::string& scratch, const std::string& drawing) {
         return scratch + "/" + temporaryFileName(fs::u8path(drawing).filename().u8string(), 0xABCDEF);
     },
     "-o SCRATCH/.targets.json~TEMPORARY is a temporary file of the drawing's saves; the report needs a file of its "
     "own\n",
     nullptr},
};

class ReportPage : public LinkCommands, public ::testing::WithParamInterface<PageTarget> {};

TEST_P(ReportPage, IsSavedAsADrawingIs) {
    const PageTarget& c = GetParam();
    const std::string file = prepare();
    const std::string drawing = readBytes(file);
    const std::string output = c.arrange(mScratch, file);
    const bool hadVictim = fs::exists(mScratch + "/victim.txt");
    const ChildResult run = orma({"report", file, "-o", output});
    const std::string name = fs::u8path(file).filename().u8string();
    std::string error = c.error;
    for (const auto& [place, value] :
         {std::pair<std::string, std::string>{"SCRATCH", mScratch}, {".targets.json~LOCK", lockFileName(name)},
          {".targets.json~TEMPORARY", temporaryFileName(name, 0xABCDEF)}}) {
        const std::string::size_type at = error.find(place);
        if (at != std::string::npos) error.replace(at, place.size(), value);
    }
    if (error.empty()) {
        EXPECT_EQ(run.exitCode, 1) << describeRun(run);  // the read of 54 does not complete
        const std::string written = std::string(c.written).empty() ? output : mScratch + "/" + c.written;
        const std::string page = readBytes(written);
        EXPECT_EQ(page.rfind("<!DOCTYPE html>\n", 0), 0u);
        EXPECT_EQ(page.substr(page.size() - 8), "</html>\n");
        if (!std::string(c.written).empty()) {
            EXPECT_TRUE(fs::is_symlink(output)) << "the link stays a link";
        }
    } else {
        EXPECT_EQ(run.exitCode, 2) << describeRun(run);
        EXPECT_EQ(run.out, "");
        // Refused before the check or once the page is made, after the module's message of 54.
        const std::string last = "orma: " + error;
        EXPECT_EQ(run.err.substr(run.err.size() - std::min(run.err.size(), last.size())), last) << describeRun(run);
        EXPECT_EQ(run.err.find("orma: "), run.err.size() - last.size()) << "one message only";
    }
    EXPECT_EQ(readBytes(file), drawing);
    if (hadVictim) {
        EXPECT_EQ(readBytes(mScratch + "/victim.txt"), kVictim);
    }
    EXPECT_TRUE(fs::is_character_file("/dev/null"));
    if (std::string(c.name) == "fifo") {
        EXPECT_TRUE(fs::is_fifo(output));
    }
}

INSTANTIATE_TEST_SUITE_P(Orma, ReportPage, ::testing::ValuesIn(kPageTargets),
                         [](const ::testing::TestParamInfo<PageTarget>& info) { return std::string(info.param.name); });

// Reports of different drawings to one page at once: each waits for the one before, every one
// succeeds, and the page is one of them whole.
TEST_F(LinkCommands, ReportsToOnePageAtOnceEachEndWhole) {
    constexpr int kWriters = 4;
    std::vector<std::string> pages;
    std::vector<std::unique_ptr<RunningChild>> writers;
    const std::string output = mScratch + "/shared.html";
    for (int w = 0; w < kWriters; ++w) {
        const std::string drawing = writeScratch("d" + std::to_string(w) + ".json",
                                                 "{\"drawing\": 1, \"registeredApplications\": [\"PE_URL\"], \"objects\": ["
                                                 "{\"handle\": \"1\", \"class\": \"OxDbLine\", \"extendedData\": "
                                                 "[[1001, \"PE_URL\"], [1000, \"https://example.com/writer-" +
                                                     std::to_string(w) + "\"]]}]}");
        pages.push_back(drawing);
        ChildOptions options;
        options.tag = "writer" + std::to_string(w);
        writers.push_back(startOrma({"report", drawing, "-o", output, "--wait", "60"}, options));
    }
    for (auto& writer : writers) {
        const ChildResult run = writer->wait();
        EXPECT_EQ(run.exitCode, 0) << describeRun(run);
    }
    const std::string page = readBytes(output);
    const ReportData data = reportDataOf(page);
    ASSERT_EQ(data.value["rows"].size(), 1u) << "one page, of one drawing";
    int writersSeen = 0;
    for (int w = 0; w < kWriters; ++w)
        if (reportText(data.value, 0, "name") == "https://example.com/writer-" + std::to_string(w)) ++writersSeen;
    EXPECT_EQ(writersSeen, 1);
    EXPECT_EQ(page.substr(page.size() - 8), "</html>\n");
}

// While another process saves the page, a report waits up to --wait SECONDS and then gives up,
// the page as it was.
TEST_F(LinkCommands, ReportWaitsForAnotherSaveOfItsPage) {
    const std::string file = copyFixture("sample.json");
    // A file at the page's path that a drawing edit holds: the same writer lock beside it as
    // every save of that path takes.
    const std::string output = copyFixture("damaged.json");
    const std::string before = readBytes(output);
    DrawingEdit held;
    ASSERT_TRUE(held.begin(output).ok());
    const ChildResult run = orma({"report", file, "-o", output, "--wait", "0"});
    EXPECT_EQ(run.exitCode, 2) << describeRun(run);
    EXPECT_NE(run.err.find("orma: " + output + ": another process is saving"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("(--wait SECONDS waits longer)"), std::string::npos) << run.err;
    EXPECT_EQ(readBytes(output), before);
}
#endif

}  // namespace
