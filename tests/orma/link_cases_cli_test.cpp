// orma check and orma report on the shared tables of the link check (tests/linkcheck): every
// offline case through `orma check --json`, native and under wine alike, and every server
// answer through `orma check --online --json` against the test's own server on 127.0.0.1;
// with them one address held by many objects, the cache, --map, a drawing reached through a
// symbolic link, and the report's counts against its rows.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "online_cases.h"
#include "orma_runner.h"
#include "report_data.h"
#include "target_cases.h"
#include "test_server.h"
#include "testing/failure_context.h"

namespace {

using nlohmann::json;
namespace fs = std::filesystem;

// A drawing of one line per name, handles 100, 101, ...; each hyperlink has a description, so
// that an empty name is stored too.
std::string drawingOf(const std::vector<std::string>& names) {
    // Starts as an explicit array so that an empty list of names is written as [] and not as null,
    // which is what a default json value would give.
    json objects = json::array();
    for (std::size_t i = 0; i < names.size(); ++i) {
        char handle[16];
        // Handles count in upper-case hexadecimal from 0x100: the tenth name gets 109 and the
        // eleventh 10A.
        std::snprintf(handle, sizeof handle, "%zX", 0x100 + i);
        // A brace list of pairs that begin with a string becomes a JSON object here, hence the
        // members handle, class and extendedData. The groups are spelled json::array so that they
        // stay [code, value] pairs in order: the application's name under 1001, the link's name in
        // the first 1000, then the description between the two 1002 braces.
        objects.push_back({{"handle", handle},
                           {"class", "OxDbLine"},
                           {"extendedData", json::array({json::array({1001, "PE_URL"}), json::array({1000, names[i]}),
                                                         json::array({1002, "{"}), json::array({1000, "text"}),
                                                         json::array({1002, "}"})})}});
    }
    // The application registered here has to be the one that the 1001 group of each object names.
    // The braces around it alone make an array of one string.
    return json({{"drawing", 1}, {"registeredApplications", {"PE_URL"}}, {"objects", objects}}).dump() + "\n";
}

// Serves only as the text added to a failed comparison; any verdict other than kBroken reads as
// "not broken".
const char* verdictProblem(TargetVerdict verdict) { return verdict == TargetVerdict::kBroken ? "broken" : "not broken"; }

// Runs orma as a child process on drawings made by drawingOf and compares its output with tables
// or with what the test server counted. It adds to the base fixture the environment for online
// runs and the way to the links of a JSON answer. The order of names in a drawing matters
// throughout, since link i of the output is matched with name i.
class LinkCasesCli : public OrmaCliTest {
protected:
    // Nothing of the environment sends the test's requests elsewhere.
    ChildOptions direct() const {
        // The variable is set in both spellings because HTTP clients differ in which one they
        // read; with only one set, a proxy of the machine could still take the requests meant for
        // 127.0.0.1.
        ChildOptions options;
        options.environment = {{"no_proxy", "127.0.0.1"}, {"NO_PROXY", "127.0.0.1"}};
        return options;
    }
    // Gives an empty array when the output is not a JSON object, so a run that failed outright
    // shows up in the caller's size check, with the run described, and not as an error while
    // indexing.
    json links(const ChildResult& run) {
        const json doc = document(run);
        return doc.is_object() ? doc["links"] : json::array();
    }
};

// Puts the whole table into one drawing, so a single run answers all cases. The scratch folder is
// filled into the names, passed as --base and filled into the expected messages; the three must
// agree or the paths in the messages would not match.
TEST_F(LinkCasesCli, TheOfflineTableThroughOrmaCheck) {
    makeTargetFolder(mScratch);
    std::vector<std::string> names;
    for (const TargetCase& c : targetCases()) names.push_back(fill(c.target, mScratch));
    const std::string file = writeScratch("cases.json", drawingOf(names));
    const ChildResult run = orma({"check", file, "--json", "--base", mScratch});
    // Exit code 1 means that broken links were found, so this rests on the table having at least
    // one case with that verdict.
    EXPECT_EQ(run.exitCode, 1) << describeRun(run);
    EXPECT_EQ(run.err, "");
    const json got = links(run);
    // Must stop the test on a mismatch: the loop below uses one index for the links, the names and
    // the table.
    ASSERT_EQ(got.size(), targetCases().size()) << describeRun(run);
    std::size_t broken = 0;
    for (std::size_t i = 0; i < got.size(); ++i) {
        const TargetCase& c = targetCases()[i];
        const TargetAnswer& want = expectedAnswer(c);
        const FailureContext context(c.name);
        EXPECT_EQ(got[i]["name"], names[i]);
        EXPECT_EQ(got[i]["kind"], targetKindName(c.kind));
        // An empty text in the table stands for a JSON null in the output. A link with no problem
        // has to carry null there, and an empty string would fail.
        EXPECT_EQ(got[i]["problem"], want.problem.empty() ? json() : json(fill(want.problem, mScratch)))
            << verdictProblem(want.verdict);
        EXPECT_EQ(got[i]["note"], want.note.empty() ? json() : json(fill(want.note, mScratch)));
        EXPECT_FALSE(got[i].contains("response")) << "nothing goes over the network without --online";
        if (want.verdict == TargetVerdict::kBroken) ++broken;
    }
    // The total in the document is held against the verdicts counted from the table, so a link
    // reported rightly but counted wrongly still fails.
    EXPECT_EQ(document(run)["broken"], broken);
}

// Timeout and accepted statuses apply to a whole run, so cases cannot all share one drawing. They
// are grouped by that pair of options, and each group gets its own drawing and run against the
// same server.
TEST_F(LinkCasesCli, TheServerAnswersThroughOrmaCheckOnline) {
    SharedFolder folder = sharedFolder("cli_online");
    TestServer server(folder, TestServer::Options());
    ASSERT_TRUE(server.ok()) << server.problem();
    const std::string origin = server.url("");
    const int closed = closedPort();
    // One run of orma for each set of options the cases need.
    std::map<std::pair<double, std::string>, std::vector<const OnlineCase*>> runs;
    // The groups keep pointers into the table, so onlineCases() has to give a table that outlives
    // this loop, not a fresh copy. Within a group the cases keep their table order, which the
    // comparison by index below depends on.
    for (const OnlineCase& c : onlineCases()) runs[{c.timeoutSeconds, c.accept}].push_back(&c);
    for (const auto& [options, cases] : runs) {
        std::vector<std::string> names;
        // A path that begins with a slash is put behind the server's origin. Other entries are
        // whole addresses or texts, completed by fillServer with the origin and the closed port.
        for (const OnlineCase* c : cases) names.push_back(c->path[0] == '/' ? origin + c->path : fillServer(c->path, origin, closed));
        const std::string file = writeScratch("online.json", drawingOf(names));
        // The timeout is a double and std::to_string writes it with six decimals, so 2 seconds is
        // passed as 2.000000.
        std::vector<std::string> arguments = {"check", file, "--online", "--json", "--timeout",
                                              std::to_string(options.first)};
        // An empty accept text leaves the option out altogether, so that these cases run with the
        // program's own default.
        if (!options.second.empty()) arguments.insert(arguments.end(), {"--accept", options.second});
        const ChildResult run = orma(arguments, direct());
        bool anyBroken = false;
        // The expected exit code is worked out for each group, since a group may hold no broken
        // case and must then end with 0.
        for (const OnlineCase* c : cases) anyBroken = anyBroken || c->verdict == OnlineVerdict::kBroken;
        EXPECT_EQ(run.exitCode, anyBroken ? 1 : 0) << describeRun(run);
        EXPECT_EQ(run.err, "");
        const json got = links(run);
        ASSERT_EQ(got.size(), cases.size()) << describeRun(run);
        for (std::size_t i = 0; i < cases.size(); ++i) {
            const OnlineCase& c = *cases[i];
            const FailureContext context(c.name);
            EXPECT_EQ(got[i]["kind"], "url");
            EXPECT_EQ(got[i]["problem"], c.problem.empty() ? json() : json(fillServer(c.problem, origin, closed)));
            EXPECT_EQ(got[i]["note"], c.note.empty() ? json() : json(fillServer(c.note, origin, closed)));
            ASSERT_TRUE(got[i].contains("response"));
            const json& response = got[i]["response"];
            // Without an answer from the server the member "response" is still there but null.
            // This differs from an offline check, where the member is absent. There are no fields
            // to compare then, so the case ends here.
            if (!c.responded) {
                EXPECT_TRUE(response.is_null()) << response.dump();
                continue;
            }
            ASSERT_TRUE(response.is_object()) << response.dump();
            EXPECT_EQ(response["status"], c.status);
            EXPECT_EQ(response["url"], origin + c.finalPath);
            EXPECT_EQ(response["redirects"], c.redirects);
            // The time taken differs from run to run, so only its type can be checked.
            EXPECT_TRUE(response["seconds"].is_number());
        }
    }
}

// Counts requests at the server, not only in orma's summary, so the two have to agree on a single
// request for fifty links.
TEST_F(LinkCasesCli, AnAddressHeldByFiftyObjectsIsAskedOnce) {
    SharedFolder folder = sharedFolder("cli_fifty");
    TestServer server(folder, TestServer::Options());
    ASSERT_TRUE(server.ok()) << server.problem();
    // Written in several ways that are one address.
    std::vector<std::string> names;
    // Even numbers use the plain address, odd ones an upper-case scheme and a fragment of their
    // own, such as #part1 and #part3. The case of a scheme has no meaning and a fragment is not
    // sent to a server, so all fifty name one resource.
    for (int i = 0; i < 50; ++i)
        names.push_back(i % 2 == 0 ? server.url("/counted/fifty")
                                   : "HTTP://127.0.0.1:" + std::to_string(server.port()) + "/counted/fifty#part" +
                                         std::to_string(i));
    const std::string file = writeScratch("fifty.json", drawingOf(names));
    const ChildResult run = orma({"check", file, "--online"}, direct());
    EXPECT_EQ(run.exitCode, 0) << describeRun(run);
    EXPECT_NE(run.out.find("50 hyperlinks checked: none broken; 1 web address online\n"), std::string::npos) << run.out;
    EXPECT_EQ(server.stats()["requests"]["/counted/fifty"].size(), 1u);
}

// Over a project, each distinct address is asked once in all: an address three drawings hold
// is asked once, and each drawing's links get its answer; the lines are those of each drawing
// checked alone, but for the requests it saved.
TEST_F(LinkCasesCli, AnAddressHeldByManyDrawingsIsAskedOnceInAll) {
    SharedFolder folder = sharedFolder("cli_project");
    TestServer server(folder, TestServer::Options());
    ASSERT_TRUE(server.ok()) << server.problem();
    fs::create_directories(mScratch + "/project/east");
    const std::vector<std::string> files = {mScratch + "/project/a.json", mScratch + "/project/east/b.json",
                                            mScratch + "/project/c.json"};
    // Each drawing holds the shared address, the one answering 404, and one of its own. That makes
    // nine links but five distinct addresses, and three broken links, one in each drawing.
    for (std::size_t i = 0; i < files.size(); ++i)
        ASSERT_TRUE(writeBytes(files[i], drawingOf({server.url("/counted/shared"), server.url("/status/404"),
                                                    server.url("/counted/own-" + std::to_string(i))})));
    const ChildResult run = orma({"check", mScratch + "/project", "--online", "--json-lines", "--jobs", "2"}, direct());
    EXPECT_EQ(run.exitCode, 1) << describeRun(run);
    // The counts have to be taken before the loop below, whose separate runs ask the same server
    // again; after it the shared address would show more than one request.
    const json stats = server.stats();
    EXPECT_EQ(stats["requests"]["/counted/shared"].size(), 1u);
    EXPECT_EQ(stats["requests"]["/status/404"].size(), 1u);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(stats["requests"]["/counted/own-" + std::to_string(i)].size(), 1u) << i;

    std::vector<json> lines;
    std::istringstream in(run.out);
    for (std::string line; std::getline(in, line);) lines.push_back(json::parse(line));
    ASSERT_EQ(lines.size(), 3u) << run.out;
    // The lines are expected in this order whichever of the two jobs finishes first: the files of
    // a folder before those of its subfolder.
    const std::vector<std::string> order = {files[0], files[2], files[1]};  // a.json, c.json, east/
    for (std::size_t i = 0; i < lines.size(); ++i) {
        FailureContext context(order[i]);
        const ChildResult alone = orma({"check", order[i], "--online", "--json"}, direct());
        json expected = {{"file", order[i]}};
        expected.update(document(alone));
        json got = lines[i];
        // The seconds are removed from both documents because two runs do not take equally long. A
        // null response has no such member and is left alone.
        for (json* doc : {&expected, &got})
            for (json& link : (*doc)["links"])
                if (link["response"].is_object()) link["response"].erase("seconds");
        EXPECT_EQ(got, expected);
    }
    EXPECT_NE(run.err.find("orma check: 3 drawings: 9 objects read, 9 hyperlinks checked, 3 broken\n"),
              std::string::npos)
        << run.err;
}

// Runs the same command twice with one cache file. The answer 200 is reused on the second run
// while the 404 is asked again, so a broken address that has been repaired would be noticed.
TEST_F(LinkCasesCli, TheCacheSavesRequestsOnTheNextRun) {
    SharedFolder folder = sharedFolder("cli_cache");
    TestServer server(folder, TestServer::Options());
    ASSERT_TRUE(server.ok()) << server.problem();
    const std::string file = writeScratch("cached.json", drawingOf({server.url("/counted/c"), server.url("/status/404")}));
    const std::string cache = mScratch + "/links.cache";
    const std::vector<std::string> arguments = {"check", file, "--online", "--cache", cache};
    const ChildResult first = orma(arguments, direct());
    EXPECT_EQ(first.exitCode, 1) << describeRun(first);
    EXPECT_NE(first.out.find("2 hyperlinks checked: 1 broken; 2 web addresses online\n"), std::string::npos) << first.out;
    const ChildResult second = orma(arguments, direct());
    EXPECT_NE(second.out.find("; 2 web addresses online (1 from the cache)\n"), std::string::npos) << second.out;
    EXPECT_NE(second.out.find("200 (cache)"), std::string::npos) << second.out;
    // Covers both runs together: one request for the cached address, two for the one that failed.
    const json stats = server.stats();
    EXPECT_EQ(stats["requests"]["/counted/c"].size(), 1u);
    EXPECT_EQ(stats["requests"]["/status/404"].size(), 2u);
}

// A null message marks a row whose options must be accepted; otherwise the message is the whole
// error output, line break included.
struct OptionRefusal {
    const char* name;
    std::vector<std::string> arguments;
    const char* message;
};

TEST_F(LinkCasesCli, BadOptionsAreRefusedNamingThem) {
    const std::string file = writeScratch("one.json", drawingOf({"a.pdf"}));
    const OptionRefusal refusals[] = {
        {"control", {}, nullptr},
        {"online_option_without_online", {"--timeout", "5"}, "orma: check: --timeout needs --online too\n"},
        {"accept", {"--online", "--accept", "200..abc"},
         "orma: --accept 200..abc: \"200..abc\" is not a status or a range of them from 100 to 599 (for example "
         "200..299,403)\n"},
        {"map", {"--map", "plans"}, "orma: --map plans: not PREFIX=DIR (for example 'P:\\=/mnt/projects/')\n"},
        {"cache_age", {"--online", "--cache", "c.cache", "--max-cache-age", "soon"},
         "orma: --max-cache-age soon: not an age (seconds, or a number with s, m, h or d: 90s, 30m, 12h, 1d)\n"},
    };
    // All rows share the same drawing and base arguments. The control row shows that these alone
    // are accepted, so a refusal in another row comes from the options it adds.
    for (const OptionRefusal& r : refusals) {
        const FailureContext context(r.name);
        std::vector<std::string> arguments = {"check", file, "--json"};
        arguments.insert(arguments.end(), r.arguments.begin(), r.arguments.end());
        const ChildResult run = orma(arguments);
        if (r.message == nullptr) {
            EXPECT_EQ(run.exitCode, 1) << describeRun(run);  // a.pdf is not there
            continue;
        }
        // Code 2 sets a refused command line apart from 1, which reports broken links. Standard
        // output must stay empty even with --json.
        EXPECT_EQ(run.exitCode, 2) << describeRun(run);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, r.message);
    }
}

// Prefixes have to match whatever the case of letters and the kind of slash: p:/plans/b.pdf falls
// under P:\, and \\server\share under \\SERVER\share. Both prefixes lead to the scratch folder,
// where only plans/a.pdf exists, so the second link alone is broken.
TEST_F(LinkCasesCli, AMapLeadsWindowsPathsToAFolder) {
    fs::create_directories(fs::u8path(mScratch) / "plans");
    writeScratch("plans/a.pdf", "%PDF");
    const std::string file =
        writeScratch("mapped.json", drawingOf({"P:\\plans\\a.pdf", "p:/plans/b.pdf", "\\\\server\\share\\plans\\a.pdf"}));
    const ChildResult run = orma({"check", file, "--json", "--map", "P:\\=" + mScratch, "--map",
                                  "\\\\SERVER\\share=" + mScratch});
    EXPECT_EQ(run.exitCode, 1) << describeRun(run);
    const json got = links(run);
    ASSERT_EQ(got.size(), 3u);
    // Joins two names and takes the character between them, "/" from a/b or "\" from a\b, so the
    // expected message suits the platform.
    const std::string separator = (fs::path("a") / "b").string().substr(1, 1);
    EXPECT_EQ(got[0]["problem"], nullptr);
    EXPECT_EQ(got[0]["note"], nullptr);
    // The message names the path after mapping, with the platform's separators, not the name as
    // the drawing holds it.
    EXPECT_EQ(got[1]["problem"], "not found: " + mScratch + separator + "plans" + separator + "b.pdf");
    EXPECT_EQ(got[2]["problem"], nullptr);
}

TEST_F(LinkCasesCli, TheReportsCountsAddUpToItsRows) {
    const std::string file = mScratch + "/demo.json";
    ASSERT_EQ(orma({"demo", "--save", file}).exitCode, 0);
    const std::string page = mScratch + "/demo.html";
    const ChildResult run = orma({"report", file, "-o", page});
    EXPECT_EQ(run.exitCode, 0) << describeRun(run);
    const std::string html = readBytes(page);
    const ReportData data = reportDataOf(html);
    const std::size_t rows = data.value["rows"].size();
    // Used as a set: links read from the same object share a key, so its size is the number of
    // objects that have links.
    std::map<std::string, bool> readFrom;
    std::size_t broken = 0;
    for (std::size_t i = 0; i < rows; ++i) {
        readFrom[reportText(data.value, i, "readFrom")] = true;
        if (reportText(data.value, i, "verdict") == "broken") ++broken;
    }
    // The demo: four entities read (two references, a line, a circle), three of them with
    // hyperlinks, five hyperlinks in all; the dictionary's is not among what is read.
    EXPECT_EQ(rows, 5u);
    // Counts objects read, with or without links, so it is one more than the objects with links
    // and cannot be derived from the rows.
    EXPECT_NE(html.find("<dd id=\"objects\">4</dd>"), std::string::npos);
    EXPECT_NE(html.find("<dd id=\"objects-with-links\">" + std::to_string(readFrom.size()) + "</dd>"), std::string::npos);
    EXPECT_EQ(readFrom.size(), 3u);
    EXPECT_NE(html.find("<dd id=\"links\">" + std::to_string(rows) + "</dd>"), std::string::npos);
    EXPECT_NE(html.find("<dd id=\"broken\">" + std::to_string(broken) + "</dd>"), std::string::npos);
}

// A report ends with 0 although one of its links is broken, unlike a check, which ends with 1. The
// redirected address counts as ok because the answer at its end is 200.
TEST_F(LinkCasesCli, TheReportShowsTheResponsesOfAnOnlineCheck) {
    SharedFolder folder = sharedFolder("cli_report");
    TestServer server(folder, TestServer::Options());
    ASSERT_TRUE(server.ok()) << server.problem();
    const std::string file = writeScratch("report.json", drawingOf({server.url("/moved"), server.url("/status/404")}));
    const std::string page = mScratch + "/report.html";
    const ChildResult run = orma({"report", file, "-o", page, "--online"}, direct());
    EXPECT_EQ(run.exitCode, 0) << describeRun(run);
    const std::string html = readBytes(page);
    const ReportData data = reportDataOf(html);
    ASSERT_EQ(data.value["rows"].size(), 2u);
    EXPECT_EQ(reportText(data.value, 0, "response"), "200 after 1 redirect to " + server.url("/status/200"));
    EXPECT_EQ(reportText(data.value, 0, "verdict"), "ok");
    EXPECT_EQ(reportText(data.value, 1, "response"), "404");
    EXPECT_EQ(reportText(data.value, 1, "verdict"), "broken");
    EXPECT_EQ(reportText(data.value, 1, "message"), "the server answered 404 Not Found");
    EXPECT_NE(html.find("<dd id=\"broken\">1</dd>"), std::string::npos);
}

#if !defined(_WIN32)
// Three links hold two distinct addresses, so the progress must end at 2 of 2 and not 3. The
// second run keeps the terminal and adds only --json, which shows that the option alone silences
// the line.
TEST_F(LinkCasesCli, AProgressLineOnATerminalCountsTheAddressesAsked) {
    SharedFolder folder = sharedFolder("cli_progress");
    TestServer server(folder, TestServer::Options());
    ASSERT_TRUE(server.ok()) << server.problem();
    const std::string file = writeScratch(
        "progress.json", drawingOf({server.url("/counted/p1"), server.url("/counted/p2"), server.url("/counted/p1")}));
    ChildOptions onTerminal = direct();
    onTerminal.errorOnTerminal = true;
    const ChildResult shown = runChild(ormaProgram(), {"check", file, "--online"}, mScratch, onTerminal);
    EXPECT_EQ(shown.exitCode, 0) << shown.err;
    EXPECT_NE(shown.err.find("\rorma: 2 of 2 web addresses asked"), std::string::npos) << shown.err;
    // Erased at the end: spaces over it, and back to the start of the line.
    ASSERT_FALSE(shown.err.empty());
    EXPECT_EQ(shown.err.back(), '\r');
    const ChildResult json = runChild(ormaProgram(), {"check", file, "--online", "--json"}, mScratch, onTerminal);
    EXPECT_EQ(json.exitCode, 0);
    EXPECT_EQ(json.err, "") << "never with --json";
}

TEST_F(LinkCasesCli, ADrawingReachedThroughALinkFindsNamesBesideItsRealFile) {
    fs::create_directories(fs::path(mScratch) / "real");
    fs::create_directories(fs::path(mScratch) / "b");
    writeScratch("real/only-in-real.pdf", "%PDF");
    writeScratch("real/r.json", drawingOf({"only-in-real.pdf"}));
    // The link's target is relative to the folder of the link, so from b it leads to real/r.json.
    // The PDF lies only in real, and no --base is given, so the name is found only if the link is
    // followed first.
    fs::create_symlink("../real/r.json", fs::path(mScratch) / "b" / "link.json");
    const ChildResult run = orma({"check", mScratch + "/b/link.json", "--json"});
    EXPECT_EQ(run.exitCode, 0) << describeRun(run);
    EXPECT_EQ(links(run)[0]["problem"], nullptr);
}
#endif

}  // namespace
