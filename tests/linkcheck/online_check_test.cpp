// The online check against the test's own server on 127.0.0.1: the shared table of server
// answers (online_cases.h), one request per distinct address, the limits on requests at once,
// what a request sends, the cache between runs, and TLS with a certificate nobody vouches for.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "linkcheck/online_check.h"
#include "linkcheck/online_targets.h"
#include "online_cases.h"
#include "test_server.h"
#include "testing/failure_context.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// The methods the server saw for `path`, in order.
std::vector<std::string> methodsSeen(const json& stats, const std::string& path) {
    // The server's statistics keep one array per request, the method at index 0 and the time in
    // seconds at index 1. The path is looked up with find because operator[] on a const json must
    // not be given a key that is absent; a path never asked for gives an empty list.
    std::vector<std::string> methods;
    const auto found = stats["requests"].find(path);
    if (found == stats["requests"].end()) return methods;
    for (const json& request : *found) methods.push_back(request[0].get<std::string>());
    return methods;
}

// Reads in binary so that the bytes compare as they are on disk, without the line end conversion
// of Windows text mode. A file that cannot be opened gives an empty string.
std::string readAll(const std::string& path) {
    std::ifstream in(fs::u8path(path), std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Gives each test a folder of its own, named after the test, for the files it shares with the
// server. The tests start their own servers, so the counts one of them reads hold no requests of
// another.
class OnlineCheck : public ::testing::Test {
protected:
    void SetUp() override {
        folder = sharedFolder(std::string("online_") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    }
    // `here` leads to the files this process opens itself, `forServer` to those handed to openssl
    // and the server.
    SharedFolder folder;
};

// One server answers all rows, so its request lists grow from row to row and the order of the
// table matters. The row for /status/200 must be compared before /moved redirects there, and
// /chain/10 before /chain/11 passes through it; otherwise their lists would hold more than the one
// HEAD expected.
TEST_F(OnlineCheck, TheSharedTableOfServerAnswers) {
    TestServer server(folder, TestServer::Options());
    ASSERT_TRUE(server.ok()) << server.problem();
    const std::string origin = server.url("");
    const int closed = closedPort();
    for (const OnlineCase& c : onlineCases()) {
        const FailureContext context(c.name);
        OnlineOptions options;
        options.timeoutSeconds = c.timeoutSeconds;
        options.userAgent = "orma-test";
        if (!c.accept.empty()) {
            std::string problem;
            ASSERT_TRUE(parseAcceptRanges(c.accept, options.accept, problem)) << problem;
        }
        // Paths of the server get its origin in front; the closed port row has no leading slash
        // and becomes a whole address in fillServer.
        const std::string address = c.path[0] == '/' ? origin + c.path : fillServer(c.path, origin, closed);
        const OnlineRun run = checkAddresses({address}, options);
        // `failure` is about the run as a whole. An address that turns out broken leaves it empty
        // and reports through its own result.
        ASSERT_EQ(run.failure, "");
        ASSERT_EQ(run.results.size(), 1u);
        const OnlineResult& got = run.results[0];
        EXPECT_EQ(static_cast<int>(got.verdict), static_cast<int>(c.verdict));
        EXPECT_EQ(got.responded, c.responded);
        EXPECT_EQ(got.status, c.status);
        // Without a response there is no address it came from, and origin plus an empty path would
        // wrongly expect the bare origin.
        if (c.responded) {
            EXPECT_EQ(got.finalUrl, origin + c.finalPath);
        }
        EXPECT_EQ(got.redirects, c.redirects);
        EXPECT_EQ(got.problem, fillServer(c.problem, origin, closed));
        EXPECT_EQ(got.note, fillServer(c.note, origin, closed));
        EXPECT_FALSE(got.fromCache);
        EXPECT_GE(got.seconds, 0.0);
        if (!c.methods.empty()) {
            EXPECT_EQ(methodsSeen(server.stats(), c.path), c.methods);
        }
    }
    const json stats = server.stats();
    EXPECT_EQ(stats["userAgents"], json::array({"orma-test"}));
    // The retry came after the second the server asked for.
    const json& busy = stats["requests"]["/busy/a"];
    // Stops the test here if a request is lacking, since the next line indexes both. The bound of
    // 0.9 leaves a little slack below the full second.
    ASSERT_EQ(busy.size(), 2u);
    EXPECT_GE(busy[1][1].get<double>() - busy[0][1].get<double>(), 0.9);
}

// The results stay one per address given, 50 + 1 = 51, while `distinct` and `asked` count the two
// different addresses. The server's own lists confirm that the copies were filled in without
// further requests.
TEST_F(OnlineCheck, OneAddressHeldManyTimesIsAskedOnce) {
    TestServer server(folder, TestServer::Options());
    ASSERT_TRUE(server.ok()) << server.problem();
    std::vector<std::string> addresses(50, server.url("/counted/one"));
    addresses.push_back(server.url("/counted/other"));
    const OnlineTargets targets = checkOnlineTargets(addresses, OnlineTargetOptions());
    ASSERT_EQ(targets.failure, "");
    ASSERT_EQ(targets.results.size(), 51u);
    EXPECT_EQ(targets.distinct, 2u);
    EXPECT_EQ(targets.asked, 2u);
    for (const OnlineResult& result : targets.results) EXPECT_EQ(result.status, 200);
    const json stats = server.stats();
    EXPECT_EQ(stats["requests"]["/counted/one"].size(), 1u);
    EXPECT_EQ(stats["requests"]["/counted/other"].size(), 1u);
}

// Six hosts with four requests each would allow 24 at once, so the overall limit of 16 is the one
// that binds, and exactly 16 can be expected. That takes at least seven waves of half a second,
// about 3.5 s.
TEST_F(OnlineCheck, ManyAddressesRunAtOnceWithinTheLimits) {
    // 100 addresses that each take the server half a second, on six ports (six hosts for the
    // limits): one at a time they would take 50 s.
    TestServer::Options serverOptions;
    serverOptions.ports = 6;
    TestServer server(folder, serverOptions);
    ASSERT_TRUE(server.ok()) << server.problem();
    std::vector<std::string> addresses;
    for (int i = 0; i < 100; ++i) addresses.push_back(server.url("/delayed/" + std::to_string(i), i % 6));
    std::size_t reported = 0;
    // Progress must arrive once per address, with `done` rising by one: 1, 2, up to 100. The
    // counter has no lock, so the test relies on these calls not overlapping.
    const OnlineRun run = checkAddresses(addresses, OnlineOptions(), [&](std::size_t done, std::size_t total) {
        EXPECT_EQ(done, reported + 1);
        EXPECT_EQ(total, 100u);
        reported = done;
    });
    ASSERT_EQ(run.failure, "");
    for (const OnlineResult& result : run.results) EXPECT_EQ(result.status, 200) << result.problem;
    EXPECT_EQ(reported, 100u);
    const json stats = server.stats();
    EXPECT_EQ(stats["total"], 100);
    // 16 at once in all (the default), never more than 4 to one host.
    EXPECT_EQ(stats["maxActive"], 16);
    // Only an upper bound, because 16 requests spread over six ports need not bring each port to
    // four.
    for (const auto& [port, most] : stats["maxActivePerPort"].items()) {
        const FailureContext context("port " + port);
        EXPECT_LE(most, 4);
    }
}

// Two hosts with four each make 8, below the overall default of 16, so here the limit per host is
// what holds the run back. With 12 slow addresses waiting on each port, both are expected to reach
// exactly four.
TEST_F(OnlineCheck, AtMostFourToOneHost) {
    TestServer::Options serverOptions;
    serverOptions.ports = 2;
    TestServer server(folder, serverOptions);
    ASSERT_TRUE(server.ok()) << server.problem();
    std::vector<std::string> addresses;
    for (int i = 0; i < 24; ++i) addresses.push_back(server.url("/delayed/" + std::to_string(i), i % 2));
    const OnlineRun run = checkAddresses(addresses, OnlineOptions());
    ASSERT_EQ(run.failure, "");
    const json stats = server.stats();
    EXPECT_EQ(stats["total"], 24);
    EXPECT_EQ(stats["maxActive"], 8);
    for (const auto& [port, most] : stats["maxActivePerPort"].items()) {
        const FailureContext context("port " + port);
        EXPECT_EQ(most, 4);
    }
}

// Two hosts would allow 8 at once, so a peak of 3 can only come from maxConcurrency.
TEST_F(OnlineCheck, FewerAtOnceWhenAskedTo) {
    TestServer::Options serverOptions;
    serverOptions.ports = 2;
    TestServer server(folder, serverOptions);
    ASSERT_TRUE(server.ok()) << server.problem();
    std::vector<std::string> addresses;
    for (int i = 0; i < 12; ++i) addresses.push_back(server.url("/delayed/" + std::to_string(i), i % 2));
    OnlineOptions options;
    options.maxConcurrency = 3;
    const OnlineRun run = checkAddresses(addresses, options);
    ASSERT_EQ(run.failure, "");
    const json stats = server.stats();
    EXPECT_EQ(stats["total"], 12);
    EXPECT_EQ(stats["maxActive"], 3);
}

// Runs the same two addresses three times over one cache file. The first run asks both and stores
// the working one, the second takes that one from the file and asks only the 404 again, and the
// third finds the stored entry too old and asks both.
TEST_F(OnlineCheck, TheCacheKeepsWorkingResultsAndAsksFailuresAgain) {
    TestServer server(folder, TestServer::Options());
    ASSERT_TRUE(server.ok()) << server.problem();
    OnlineTargetOptions options;
    options.cacheFile = folder.here + "/links.cache";
    const std::vector<std::string> addresses = {server.url("/counted/cached"), server.url("/status/404")};

    const OnlineTargets first = checkOnlineTargets(addresses, options);
    ASSERT_EQ(first.failure, "");
    EXPECT_EQ(first.asked, 2u);
    EXPECT_FALSE(first.results[0].fromCache);
    const json cache = json::parse(readAll(options.cacheFile));
    // Only the 200 is written; the 404 leaves no entry, which is why later runs ask it again.
    ASSERT_EQ(cache["results"].size(), 1u) << cache.dump();
    EXPECT_EQ(cache["orma-link-cache"], 1);
    EXPECT_EQ(cache["results"][0]["address"], addresses[0]);
    EXPECT_EQ(cache["results"][0]["status"], 200);

    const OnlineTargets second = checkOnlineTargets(addresses, options);
    ASSERT_EQ(second.failure, "");
    EXPECT_EQ(second.asked, 1u);
    EXPECT_TRUE(second.results[0].fromCache);
    EXPECT_EQ(second.results[0].status, 200);
    EXPECT_EQ(second.results[0].verdict, OnlineVerdict::kWorking);
    EXPECT_FALSE(second.results[1].fromCache);
    EXPECT_EQ(second.results[1].status, 404);

    // Too old to be taken.
    options.maxCacheAgeSeconds = -1;
    // With a limit of -1 even an entry of age zero is too old, so the test need not wait for one
    // to age.
    const OnlineTargets third = checkOnlineTargets(addresses, options);
    EXPECT_EQ(third.asked, 2u);

    const json stats = server.stats();
    // The cached address was asked in the first and third runs, the 404 in all three.
    EXPECT_EQ(stats["requests"]["/counted/cached"].size(), 2u);
    EXPECT_EQ(stats["requests"]["/status/404"].size(), 3u);
}

// Points the cache option at a file with other contents. The run must fail as a whole, return no
// results and leave the bytes unchanged, so that a mistyped path does not cost a user a file. No
// server is needed, as the address leads to a closed port.
TEST_F(OnlineCheck, AFileThatIsNoCacheIsLeftAsItIs) {
    OnlineTargetOptions options;
    options.cacheFile = folder.here + "/notes.txt";
    std::ofstream(fs::u8path(options.cacheFile), std::ios::binary) << "my notes\n";
    const OnlineTargets targets = checkOnlineTargets({"http://127.0.0.1:" + std::to_string(closedPort()) + "/"}, options);
    EXPECT_EQ(targets.failure, options.cacheFile + ": not a link cache of orma (not a JSON object); it is left as it is");
    EXPECT_TRUE(targets.results.empty());
    EXPECT_EQ(readAll(options.cacheFile), "my notes\n");
}

TEST(AcceptRanges, ReadsRangesAndRefusesTheRest) {
    struct Case {
        const char* text;
        std::vector<std::pair<int, int>> ranges;  // empty: refused
    };
    const Case cases[] = {
        {"200..299", {{200, 299}}},  // the control
        {"200..299,403", {{200, 299}, {403, 403}}},
        {"404", {{404, 404}}},
        {"", {}},
        {"200..", {}},
        {"299..200", {}},
        {"2000", {}},
        {"099", {}},
        {"200..299,,403", {}},
        {"abc", {}},
    };
    // A single number reads as a range of one, so 404 becomes low 404 and high 404. In a list one
    // bad part refuses the whole text, as the empty part in "200..299,,403" does.
    for (const Case& c : cases) {
        const FailureContext context(c.text);
        std::vector<StatusRange> ranges;
        std::string problem;
        const bool read = parseAcceptRanges(c.text, ranges, problem);
        EXPECT_EQ(read, !c.ranges.empty());
        if (!read) {
            // The message must name the option, so that a user can tell which argument was
            // refused.
            EXPECT_NE(problem.find("--accept"), std::string::npos);
            continue;
        }
        // The sizes must agree before the loop indexes both lists.
        ASSERT_EQ(ranges.size(), c.ranges.size());
        for (std::size_t i = 0; i < ranges.size(); ++i) {
            EXPECT_EQ(ranges[i].low, c.ranges[i].first);
            EXPECT_EQ(ranges[i].high, c.ranges[i].second);
        }
    }
}

#if !defined(_WIN32)
// TLS against a certificate made for the test by openssl req, which nobody vouches for.
TEST_F(OnlineCheck, ACertificateNobodyVouchesForIsAProblemUnlessInsecure) {
    // Both files go in the folder by its `forServer` path, since openssl writes them and the
    // server then reads them.
    const std::string key = folder.forServer + "/key.pem", certificate = folder.forServer + "/certificate.pem";
    ASSERT_TRUE(runBuildProgram(ORMA_TEST_OPENSSL,
                                {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", key, "-out", certificate,
                                 "-days", "1", "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1"}));
    TestServer::Options serverOptions;
    serverOptions.certificate = certificate;
    serverOptions.key = key;
    serverOptions.maxSeconds = 30;
    TestServer server(folder, serverOptions);
    ASSERT_TRUE(server.ok()) << server.problem();

    OnlineOptions options;
    options.timeoutSeconds = 10;
    const OnlineRun verified = checkAddresses({server.url("/status/200")}, options);
    ASSERT_EQ(verified.results.size(), 1u);
    EXPECT_EQ(verified.results[0].verdict, OnlineVerdict::kBroken);
    // The handshake fails before any HTTP answer, so there is a problem but no response.
    EXPECT_FALSE(verified.results[0].responded);
    EXPECT_EQ(verified.results[0].problem, "the server's certificate is not trusted: self-signed certificate");

    // Nothing but this option changes between the two runs, so the different verdict is its doing.
    options.insecure = true;
    const OnlineRun insecure = checkAddresses({server.url("/status/200")}, options);
    ASSERT_EQ(insecure.results.size(), 1u);
    EXPECT_EQ(insecure.results[0].verdict, OnlineVerdict::kWorking) << insecure.results[0].problem;
    EXPECT_EQ(insecure.results[0].status, 200);
}
#endif

}  // namespace
