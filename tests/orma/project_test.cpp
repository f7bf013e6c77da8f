// orma over a project through its command line: several drawing files and folders in one run,
// each drawing's output its own with the drawing named, in the order the drawings were given
// and found whatever --jobs, JSON Lines that join, the summary and the exit statuses; replace
// over a project with a drawing another process holds.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <ostream>
#include <sstream>

#include "drawing/drawing_edit.h"
#include "orma_runner.h"
#if defined(ORMA_LINK_CHECK)
#include "report_data.h"
#endif
#include "testing/failure_context.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// What a project prints for one drawing, made from what orma prints for that drawing alone:
// the lines of its tables gain the drawing's column in front ("drawing" in the header), and
// every other line starts with "DRAWING: ". `tableLines` is how many of the first lines are
// a table's.
std::string asInProject(const std::string& alone, const std::string& drawing, std::size_t tableLines) {
    const std::size_t width = std::max(std::string("drawing").size(), drawing.size());
    std::string out;
    std::size_t at = 0;
    for (const std::string& line : linesOf(alone)) {
        if (at < tableLines) {
            const std::string cell = at == 0 ? std::string("drawing") : drawing;
            out += cell + std::string(width - cell.size() + 2, ' ') + line + "\n";
        } else {
            out += drawing + ": " + line + "\n";
        }
        ++at;
    }
    return out;
}

struct ProjectCase {
    const char* name;
    std::vector<std::string> arguments;  // the command, then what follows the paths
    // The summary's figures, after "orma COMMAND: 4 drawings: ".
    const char* figures;
    int exitCode;        // of the project, one drawing failing
    int cleanExitCode;   // of the project without it
    bool table;          // its readable output is a table and a line, else lines
};

std::ostream& operator<<(std::ostream& out, const ProjectCase& c) { return out << c.name; }

const ProjectCase kProjectCases[] = {
    {"list", {"list"}, "12 objects read, 12 hyperlinks", 2, 0, true},
    {"list_ignore_block_def", {"list", "--ignore-block-def"}, "12 objects read, 6 hyperlinks", 2, 0, true},
    {"list_object", {"list", "--object", "13"}, "3 objects read, 3 hyperlinks", 2, 0, true},
    {"count", {"count"}, "12 objects read, 12 hyperlinks", 2, 0, false},
#if defined(ORMA_LINK_CHECK)
    {"check", {"check"}, "12 objects read, 12 hyperlinks checked, 6 broken", 2, 1, true},
#endif
    {"replace_dry_run", {"replace", "--from", "line-link", "--to", "new-link", "--dry-run"},
     "2 hyperlinks would change on 2 objects (2 matched); dry run, nothing written, 1 without a match", 2, 0, true},
};

class Project : public OrmaCliTest, public ::testing::WithParamInterface<ProjectCase> {
protected:
    // project/plans/a.json, project/plans/sub/b.json (13's link renamed), project/site.json:
    // sample.json. Beside them what a search passes over (a hidden folder's drawing, a file of
    // another name) and project/plans/sub/broken.json, which is not a drawing.
    void SetUp() override {
        OrmaCliTest::SetUp();
        const std::string sample = readBytes(fixturePath("sample.json"));
        for (const char* folder : {"project/plans/sub", "project/plans/.hidden"}) fs::create_directories(at(folder));
        writeBytes(at("project/plans/a.json"), sample);
        writeBytes(at("project/plans/sub/b.json"), sample);
        writeBytes(at("project/plans/.hidden/h.json"), sample);
        writeBytes(at("project/plans/notes.txt"), "not a drawing, and not named as one\n");
        writeBytes(at("project/site.json"), sample);
        writeBytes(at("project/plans/sub/broken.json"), "{\"drawing\": 1}\n");
        const ChildResult renamed = orma({"set", at("project/plans/sub/b.json"), "13", "--link", "b-link"});
        ASSERT_EQ(renamed.exitCode, 0) << describeRun(renamed);
        drawings = {at("project/plans/a.json"), at("project/plans/sub/b.json"), at("project/site.json")};
        broken = at("project/plans/sub/broken.json");
    }
    std::string at(const std::string& relative) const { return mScratch + "/" + relative; }

    // The command of `c` over `paths`, with `more` after them.
    std::vector<std::string> command(const ProjectCase& c, const std::vector<std::string>& paths,
                                     const std::vector<std::string>& more = {}) const {
        std::vector<std::string> arguments = {c.arguments[0]};
        arguments.insert(arguments.end(), paths.begin(), paths.end());
        arguments.insert(arguments.end(), c.arguments.begin() + 1, c.arguments.end());
        arguments.insert(arguments.end(), more.begin(), more.end());
        return arguments;
    }

    std::vector<std::string> drawings;  // the drawings of the project, in the order found
    std::string broken;
};

// The table (or lines) of a project is each drawing's own output with the drawing named, in the
// order given and found: plans/a.json, plans/sub/b.json (broken.json after it fails), then
// site.json; the hidden folder and the text file are passed over. The file that is no drawing
// says so on standard error, which ends with the summary.
TEST_P(Project, EachDrawingPrintsItsOwnOutputWithItsNameInOrder) {
    const ProjectCase& c = GetParam();
    std::string expected;
    for (const std::string& drawing : drawings) {
        const ChildResult alone = orma(command(c, {drawing}));
        ASSERT_LE(alone.exitCode, 1) << describeRun(alone);
        EXPECT_EQ(alone.err, "");
        const std::size_t lines = linesOf(alone.out).size();
        expected += asInProject(alone.out, drawing, c.table ? lines - 1 : 0);
    }
    const ChildResult notADrawing = orma(command(c, {broken}));
    ASSERT_EQ(notADrawing.exitCode, 2) << describeRun(notADrawing);

    for (const char* jobs : {"1", "3"}) {
        FailureContext context(std::string("--jobs ") + jobs);
        const ChildResult run = orma(command(c, {at("project/plans"), at("project/site.json")}, {"--jobs", jobs}));
        EXPECT_EQ(run.exitCode, c.exitCode) << describeRun(run);
        EXPECT_EQ(run.out, expected);
        EXPECT_EQ(run.err, notADrawing.err + "orma " + c.arguments[0] + ": 4 drawings: " + c.figures + "; 1 failed: " +
                               broken + "\n");
    }
    // Without the file that is no drawing, nothing failed.
    const ChildResult clean = orma(command(c, drawings));
    EXPECT_EQ(clean.exitCode, c.cleanExitCode) << describeRun(clean);
    EXPECT_EQ(clean.out, expected);
}

// With --json-lines (and --json, over a project) each drawing is one line: its document alone,
// with "file" first. Lines of runs over parts of the project join into the lines of one run.
TEST_P(Project, JsonLinesAreTheDocumentsOfEachDrawingWithItsFile) {
    const ProjectCase& c = GetParam();
    std::vector<std::string> expected;
    for (const std::string& drawing : drawings) {
        const ChildResult alone = orma(command(c, {drawing}, {"--json"}));
        ASSERT_LE(alone.exitCode, 1) << describeRun(alone);
        json document = json::parse(alone.out);
        json line = {{"file", drawing}};
        line.update(document);
        expected.push_back(line.dump());
        // One drawing given alone with --json-lines: the same line.
        const ChildResult oneLine = orma(command(c, {drawing}, {"--json-lines"}));
        EXPECT_EQ(oneLine.exitCode, alone.exitCode) << describeRun(oneLine);
        EXPECT_EQ(linesOf(oneLine.out).size(), 1u) << oneLine.out;
        EXPECT_EQ(oneLine.out.rfind("{\"file\":", 0), 0u) << oneLine.out;
        EXPECT_EQ(json::parse(oneLine.out), json::parse(expected.back()));
    }
    for (const char* flag : {"--json-lines", "--json"}) {
        FailureContext context(flag);
        const ChildResult run = orma(command(c, {at("project/plans"), at("project/site.json")}, {flag, "--jobs", "2"}));
        EXPECT_EQ(run.exitCode, c.exitCode) << describeRun(run);
        const std::vector<std::string> lines = linesOf(run.out);
        ASSERT_EQ(lines.size(), expected.size()) << run.out;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            EXPECT_EQ(lines[i].rfind("{\"file\":", 0), 0u) << lines[i];
            EXPECT_EQ(json::parse(lines[i]), json::parse(expected[i]));
        }
        EXPECT_NE(run.err.find("orma: " + broken + ": "), std::string::npos) << run.err;
        EXPECT_EQ(run.err.find("{"), std::string::npos) << "no document on standard error: " << run.err;
    }
    // Two runs, each over a part of the project, print the lines of one run over it.
    const ChildResult first = orma(command(c, {drawings[0]}, {"--json-lines"}));
    const ChildResult rest = orma(command(c, {drawings[1], drawings[2]}, {"--json-lines"}));
    const ChildResult whole = orma(command(c, drawings, {"--json-lines"}));
    EXPECT_EQ(first.out + rest.out, whole.out);
}

INSTANTIATE_TEST_SUITE_P(Orma, Project, ::testing::ValuesIn(kProjectCases),
                         [](const ::testing::TestParamInfo<ProjectCase>& info) { return std::string(info.param.name); });

class ProjectRuns : public OrmaCliTest {};

// export over a project: the CSV gains a "file" column under one header; its JSON is a line per
// drawing, {"file", "records"} holding the array the drawing's export alone holds.
TEST_F(ProjectRuns, ExportJoinsTheRecordsOfEveryDrawing) {
    const std::string a = copyFixture("sample.json");
    const std::string b = writeScratch("b.json", readBytes(a));
    const ChildResult alone = orma({"export", a, "--csv"});
    ASSERT_EQ(alone.exitCode, 0) << describeRun(alone);
    // As written: every record ends in CRLF, the header once.
    std::string expected = "file,handle,index,name,description,subLocation\r\n";
    const std::vector<std::string> records = linesOf(alone.out);
    for (const std::string& drawing : {a, b})
        for (std::size_t i = 1; i < records.size(); ++i) expected += drawing + "," + records[i] + "\r\n";
    const ChildResult csv = ormaAsWritten({"export", a, b, "--csv"});
    EXPECT_EQ(csv.exitCode, 0) << describeRun(csv);
    EXPECT_EQ(csv.out, expected);

    const ChildResult array = orma({"export", a});
    const ChildResult lines = orma({"export", a, b});
    EXPECT_EQ(lines.exitCode, 0) << describeRun(lines);
    const std::vector<std::string> got2 = linesOf(lines.out);
    ASSERT_EQ(got2.size(), 2u) << lines.out;
    for (std::size_t i = 0; i < 2; ++i)
        EXPECT_EQ(json::parse(got2[i]), json({{"file", i == 0 ? a : b}, {"records", json::parse(array.out)}}));
    EXPECT_EQ(lines.err, "orma export: 2 drawings: 8 hyperlinks of 8 objects exported\n");
}

// Drawings of different sizes end in another order than they were found; what is printed
// keeps the order found, the same with --jobs 8 as with --jobs 1.
TEST_F(ProjectRuns, OutputKeepsTheOrderFoundWhateverOrderTheDrawingsEnd) {
    const std::string folder = mScratch + "/many";
    fs::create_directories(folder + "/deeper");
    std::vector<std::string> names;
    for (int i = 0; i < 24; ++i) {
        // Every fourth drawing is large, so that it ends after the small ones started after it.
        const int objects = i % 4 == 0 ? 4000 : 3;
        std::string drawing = "{\"drawing\": 1, \"registeredApplications\": [\"PE_URL\"], \"objects\": [";
        for (int o = 1; o <= objects; ++o) {
            if (o > 1) drawing += ",";
            drawing += "{\"handle\": \"" + std::to_string(o) + "\", \"class\": \"OxDbLine\", \"extendedData\": "
                       "[[1001, \"PE_URL\"], [1000, \"https://example.com/" + std::to_string(i) + "/" +
                       std::to_string(o) + "\"]]}";
        }
        drawing += "]}\n";
        const std::string name = (i % 3 == 0 ? "deeper/" : "") + std::string(1, static_cast<char>('a' + i)) + ".json";
        writeBytes(folder + "/" + name, drawing);
        names.push_back(name);
    }
    for (const char* command : {"count", "list"}) {
        FailureContext context(command);
        const ChildResult one = orma({command, folder, "--jobs", "1", "--json-lines"});
        const ChildResult eight = orma({command, folder, "--jobs", "8", "--json-lines"});
        EXPECT_EQ(one.exitCode, 0) << describeRun(one);
        EXPECT_EQ(eight.exitCode, 0) << describeRun(eight);
        EXPECT_EQ(eight.out, one.out);
        std::vector<std::string> found;
        for (const std::string& line : linesOf(eight.out)) found.push_back(json::parse(line)["file"]);
        std::vector<std::string> expected;
        for (const std::string& name : names) expected.push_back(folder + "/" + name);
        std::sort(expected.begin(), expected.end());  // a folder's names in byte order, "deeper/" among them
        EXPECT_EQ(found, expected);
        const ChildResult table = orma({command, folder, "--jobs", "8"});
        EXPECT_EQ(table.out, orma({command, folder, "--jobs", "1"}).out);
    }
}

// Relinking a project: a drawing another process is saving is reported by name and left as it
// was, the others are saved, and the run exits with 2; run again, the rest is done and what was
// done already matches nothing. A dry run writes nothing; nothing matched anywhere is 1.
TEST_F(ProjectRuns, ReplaceSavesTheOthersWhenOneDrawingIsLocked) {
    const std::string folder = mScratch + "/plans";
    fs::create_directories(folder);
    const std::string sample = readBytes(fixturePath("sample.json"));
    const std::vector<std::string> files = {folder + "/a.json", folder + "/b.json", folder + "/c.json"};
    for (const std::string& file : files) writeBytes(file, sample);
    const std::vector<std::string> relink = {"replace", folder, "--from", "line-link", "--to", "moved-link",
                                             "--wait", "0"};

    std::vector<std::string> dryRun = relink;
    dryRun.push_back("--dry-run");
    const ChildResult dry = orma(dryRun);
    EXPECT_EQ(dry.exitCode, 0) << describeRun(dry);
    for (const std::string& file : files) EXPECT_EQ(readBytes(file), sample) << file;

    auto held = std::make_unique<DrawingEdit>();
    ASSERT_TRUE(held->begin(files[1]).ok());
    const ChildResult locked = orma(relink);
    EXPECT_EQ(locked.exitCode, 2) << describeRun(locked);
    EXPECT_NE(locked.err.find("orma: " + files[1] + ": another process is saving this drawing"), std::string::npos)
        << locked.err;
    EXPECT_NE(locked.err.find("orma replace: 3 drawings: 2 hyperlinks changed on 2 objects (2 matched); 2 saved; "
                              "1 failed: " + files[1] + "\n"),
              std::string::npos)
        << locked.err;
    EXPECT_NE(locked.out.find(files[0] + ": 1 hyperlink changed on 1 object (1 matched); saved " + files[0]),
              std::string::npos)
        << locked.out;
    EXPECT_EQ(locked.out.find(files[1]), std::string::npos) << locked.out;
    EXPECT_EQ(readBytes(files[1]), sample) << "the locked drawing is left as it was";
    EXPECT_NE(readBytes(files[0]), sample);
    EXPECT_NE(readBytes(files[2]), sample);
    held.reset();

    const ChildResult again = orma(relink);
    EXPECT_EQ(again.exitCode, 0) << describeRun(again);
    EXPECT_EQ(again.err, "orma replace: 3 drawings: 1 hyperlink changed on 1 object (1 matched); 1 saved, "
                         "2 without a match\n");
    for (const std::string& file : files) EXPECT_EQ(readBytes(file), readBytes(files[0])) << file;

    const ChildResult nothing = orma({"replace", folder, "--from", "no-such-link", "--to", "x"});
    EXPECT_EQ(nothing.exitCode, 1) << describeRun(nothing);
}

#if !defined(_WIN32)
// A write-protected drawing is one that fails: named, left as it was, the others saved.
TEST_F(ProjectRuns, ReplaceReportsAWriteProtectedDrawingAndSavesTheOthers) {
    const std::string a = copyFixture("sample.json");
    const std::string b = writeScratch("b.json", readBytes(a));
    fs::permissions(b, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    const ChildResult run = orma({"replace", a, b, "--from", "ref-link", "--to", "other-link"});
    EXPECT_EQ(run.exitCode, 2) << describeRun(run);
    EXPECT_NE(run.err.find("orma: " + b + ": not saved: the file is write-protected"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("1 failed: " + b), std::string::npos) << run.err;
    EXPECT_NE(run.out.find("saved " + a), std::string::npos) << run.out;
    EXPECT_EQ(readBytes(b), readBytes(fixturePath("sample.json")));
}
#endif

#if !defined(_WIN32)
// On a terminal, standard error counts the drawings done, redrawn in place, and the line is
// gone before the summary; with --json-lines nothing but the summary is written there.
TEST_F(ProjectRuns, AProgressLineOnATerminalCountsTheDrawings) {
    fs::create_directories(mScratch + "/plans");
    for (const char* name : {"a.json", "b.json", "c.json"})
        ASSERT_TRUE(writeBytes(mScratch + "/plans/" + name, readBytes(fixturePath("sample.json"))));
    ChildOptions terminal;
    terminal.errorOnTerminal = true;
    const ChildResult run = orma({"count", mScratch + "/plans", "--jobs", "1"}, terminal);
    EXPECT_EQ(run.exitCode, 0) << describeRun(run);
    EXPECT_NE(run.err.find("\rorma count: 1 of 3 drawings"), std::string::npos) << run.err;
    const std::string summary = "orma count: 3 drawings: 12 objects read, 12 hyperlinks";
    const std::size_t at = run.err.find(summary);
    ASSERT_NE(at, std::string::npos) << run.err;
    EXPECT_EQ(run.err.substr(at), summary + "\n") << "the summary ends what is written, on a line of its own";
    EXPECT_EQ(run.err[at - 1], '\r') << "the progress line is erased before the summary: " << run.err;
    const ChildResult lines = orma({"count", mScratch + "/plans", "--json-lines"}, terminal);
    EXPECT_EQ(lines.err, summary + "\n");
}
#endif

// What cannot be searched or read fails, named, and the rest is done: a path that does not
// exist, and a file that is not a drawing given among others. A folder with no drawing in it
// is an answer that is no success.
TEST_F(ProjectRuns, PathsThatCannotBeReadFailAndTheRestIsDone) {
    fs::create_directories(mScratch + "/one");
    const std::string a = mScratch + "/one/sample.json";
    ASSERT_TRUE(writeBytes(a, readBytes(fixturePath("sample.json"))));
    // After a folder every argument is a path, one that names nothing too.
    const ChildResult run = orma({"count", mScratch + "/one", mScratch + "/no-such-folder"});
    EXPECT_EQ(run.exitCode, 2) << describeRun(run);
    EXPECT_EQ(run.out, a + ": count: 4 (4 objects)\n");
    EXPECT_EQ(run.err, "orma: " + mScratch + "/no-such-folder: no such file or folder\norma count: 1 drawing: "
                       "4 objects read, 4 hyperlinks; 1 failed: " + mScratch + "/no-such-folder\n");
    fs::create_directories(mScratch + "/empty");
    const ChildResult empty = orma({"count", mScratch + "/empty"});
    EXPECT_EQ(empty.exitCode, 1) << describeRun(empty);
    EXPECT_EQ(empty.out, "");
    EXPECT_EQ(empty.err, "orma count: no drawing found in the paths given\n");
    // --include chooses the files of a folder by their names.
    writeScratch("one/links.drawing", readBytes(a));
    const ChildResult included = orma({"count", mScratch + "/one", "--include", "*.drawing"});
    EXPECT_EQ(included.exitCode, 0) << describeRun(included);
    EXPECT_EQ(included.out, mScratch + "/one/links.drawing: count: 4 (4 objects)\n");
    // After one drawing file, arguments that name nothing are handles, as they always were.
    const ChildResult handles = orma({"count", a, "no-such-drawing.json"});
    EXPECT_EQ(handles.exitCode, 2) << describeRun(handles);
    EXPECT_EQ(handles.err, "orma: \"no-such-drawing.json\" is not a handle (a non-zero hexadecimal number)\n");
}

#if defined(ORMA_LINK_CHECK)
// report over a project: one page whose rows are those of each drawing's own page, in the order
// found, each drawing named by its path from the project's folder, with the counts of each, and
// the drawing that could not be read named on the page and failed; the same page whatever
// --jobs, on standard output without -o; -o naming one of the drawings refused.
TEST_F(ProjectRuns, ReportWritesOnePageOfEveryDrawing) {
    const std::string sample = readBytes(fixturePath("sample.json"));
    fs::create_directories(mScratch + "/project/plans/sub");
    const std::vector<std::string> drawings = {mScratch + "/project/plans/a.json", mScratch + "/project/plans/sub/b.json",
                                               mScratch + "/project/site.json"};
    for (const std::string& drawing : drawings) ASSERT_TRUE(writeBytes(drawing, sample));
    const ChildResult renamed = orma({"set", drawings[1], "13", "--link", "b-link"});
    ASSERT_EQ(renamed.exitCode, 0) << describeRun(renamed);
    const std::string broken = mScratch + "/project/plans/sub/broken.json";
    ASSERT_TRUE(writeBytes(broken, "{\"drawing\": 1}\n"));
    const std::vector<std::string> labels = {(fs::u8path("plans") / "a.json").u8string(),
                                             (fs::u8path("plans") / "sub" / "b.json").u8string(), "site.json"};

    const ChildResult run = orma({"report", mScratch + "/project", "-o", mScratch + "/page.html", "--jobs", "3"});
    EXPECT_EQ(run.exitCode, 2) << describeRun(run);
    EXPECT_EQ(run.out, "wrote " + mScratch + "/page.html: 3 drawings (1 not read)\n");
    const ChildResult notADrawing = orma({"report", broken});
    EXPECT_EQ(notADrawing.exitCode, 2);
    EXPECT_EQ(run.err, notADrawing.err + "orma report: 4 drawings: 12 objects read, 12 hyperlinks checked, 6 broken; "
                                         "1 failed: " + broken + "\n");
    const std::string page = readBytes(mScratch + "/page.html");
    const ReportData data = reportDataOf(page);
    ASSERT_EQ(data.value["drawings"].size(), drawings.size());
    std::size_t at = 0;
    for (std::size_t i = 0; i < drawings.size(); ++i) {
        FailureContext context(drawings[i]);
        const ChildResult alone = orma({"report", drawings[i]});
        ASSERT_EQ(alone.exitCode, 0) << describeRun(alone);
        const ReportData own = reportDataOf(alone.out);
        const nlohmann::json& drawing = data.value["drawings"][i];
        EXPECT_EQ(drawing["name"], labels[i]);
        EXPECT_EQ(drawing["texts"], own.value["drawings"][0]["texts"]);
        ASSERT_EQ(drawing["rows"], own.value["rows"].size());
        for (std::size_t row = 0; row < own.value["rows"].size(); ++row)
            EXPECT_EQ(data.value["rows"][at + row], own.value["rows"][row]) << row;
        at += own.value["rows"].size();
        EXPECT_NE(page.find("<tr><th scope=\"row\">" + labels[i] +
                            "</th><td>4</td><td>3</td><td>4</td><td class=\"bad\">2</td><td>0</td><td>0</td></tr>"),
                  std::string::npos);
    }
    EXPECT_EQ(at, data.value["rows"].size());
    EXPECT_EQ(reportText(data.value, 7, "name"), "b-link") << "the renamed link of b.json";
    EXPECT_NE(page.find("<dd id=\"unread-drawings\">1</dd>"), std::string::npos);
    EXPECT_NE(page.find("<tr><td>" + broken + "</td><td>the document: the field &quot;objects&quot; is missing</td></tr>"),
              std::string::npos);

    // The same page one drawing at a time, and on standard output.
    const ChildResult oneAtATime = orma({"report", mScratch + "/project", "-o", mScratch + "/one.html", "--jobs", "1"});
    EXPECT_EQ(oneAtATime.exitCode, 2) << describeRun(oneAtATime);
    EXPECT_EQ(readBytes(mScratch + "/one.html"), page);
    const ChildResult toOutput = ormaAsWritten({"report", mScratch + "/project"});
    EXPECT_EQ(toOutput.exitCode, 2);
    EXPECT_EQ(toOutput.out, page);
    // Without the file that is no drawing, the page of a project that was read whole.
    const ChildResult clean = orma({"report", drawings[0], drawings[1], drawings[2], "-o", mScratch + "/clean.html"});
    EXPECT_EQ(clean.exitCode, 0) << describeRun(clean);
    EXPECT_EQ(clean.out, "wrote " + mScratch + "/clean.html: 3 drawings\n");
    // A page that is one of the drawings is refused, and the drawing left as it was.
    const ChildResult overDrawing = orma({"report", mScratch + "/project/plans", drawings[2], "-o", drawings[2]});
    EXPECT_EQ(overDrawing.exitCode, 2) << describeRun(overDrawing);
    EXPECT_NE(overDrawing.err.find("orma: -o " + drawings[2] + " is the drawing " + drawings[2] +
                                   "; the report needs a file of its own\n"),
              std::string::npos)
        << overDrawing.err;
    EXPECT_EQ(readBytes(drawings[2]), sample);
}
#endif

}  // namespace
