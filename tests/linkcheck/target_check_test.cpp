// The classification and check of hyperlink targets without the network: the shared table of
// cases (target_cases.h), checked alone and one into the result of another, the mappings of
// Windows paths to folders, that each path is looked up once and keeps its answer among many,
// and a path too long for the system.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <fstream>
#include <vector>

#include "linkcheck/target_check.h"
#include "target_cases.h"
#include "test_server.h"
#include "testing/failure_context.h"

namespace {

namespace fs = std::filesystem;

// Whether `href` holds only ASCII characters a URI may hold, and starts with a scheme a page
// may link to.
bool isLinkable(const std::string& href) {
    for (const char c : href) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (u <= 0x20 || u >= 0x7F || c == '"' || c == '<' || c == '>' || c == '\\' || c == '`' || c == '{' ||
            c == '}')
            return false;
    }
    std::string lower = href;
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    for (const char* scheme : {"http://", "https://", "ftp://", "mailto:", "file:"})
        if (lower.rfind(scheme, 0) == 0) return true;
    return false;
}

class TargetCheckTest : public ::testing::Test {
protected:
    void SetUp() override {
        base = sharedFolder(std::string("targets_") + ::testing::UnitTest::GetInstance()->current_test_info()->name()).here;
        makeTargetFolder(base);
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(fs::u8path(base), ignored);
    }
    std::string base;
};

// The table with each of what a check gives beyond its verdict asked for or not: the verdict,
// problem and note are the same either way, and what was not asked for is empty.
TEST_F(TargetCheckTest, TheSharedTableOfCases) {
    struct Wanted {
        const char* name;
        bool hrefs;
        bool addresses;
    };
    const Wanted kWanted[] = {
        {"hrefs_and_addresses", true, true},
        {"hrefs_only", true, false},
        {"addresses_only", false, true},
        {"neither", false, false},
    };
    for (const Wanted& wanted : kWanted) {
        TargetCheckOptions options;
        options.baseFolder = base;
        options.hrefs = wanted.hrefs;
        options.addresses = wanted.addresses;
        TargetChecker checker(options);
        for (const TargetCase& c : targetCases()) {
            const FailureContext context(std::string(wanted.name) + ": " + c.name);
            const TargetAnswer& want = expectedAnswer(c);
            const std::string target = fill(c.target, base);
            const TargetCheck got = checker.check(target);
            EXPECT_STREQ(targetKindName(got.kind), targetKindName(c.kind));
            EXPECT_EQ(static_cast<int>(got.verdict), static_cast<int>(want.verdict));
            EXPECT_EQ(got.broken(), want.verdict == TargetVerdict::kBroken);
            EXPECT_EQ(got.problem, fill(want.problem, base));
            EXPECT_EQ(got.note, fill(want.note, base));
            const std::string href = want.href == "=" ? target : fill(want.href, base);
            EXPECT_EQ(got.href, wanted.hrefs ? href : std::string());
            const std::string address = c.kind == TargetKind::kUrl && !got.broken() ? c.address : std::string();
            EXPECT_EQ(got.address, wanted.addresses ? address : std::string());
            if (!got.href.empty()) {
                EXPECT_TRUE(isLinkable(got.href)) << got.href;
            }
        }
    }
}

// What one check of a target gives, for comparing two of them.
std::string answerOf(const TargetCheck& c) {
    return std::string(targetKindName(c.kind)) + " " + std::to_string(static_cast<int>(c.verdict)) + " problem=" +
           c.problem + " note=" + c.note + " href=" + c.href + " address=" + c.address;
}

// Checked one after another into the same result, each case gives what a check of it alone
// gives: nothing of the case before stays, whatever kinds follow each other.
TEST_F(TargetCheckTest, OneResultCheckedIntoCaseAfterCase) {
    TargetCheckOptions options;
    options.baseFolder = base;
    TargetChecker reused(options);
    TargetCheck result;
    std::vector<const TargetCase*> order;
    for (const TargetCase& c : targetCases()) order.push_back(&c);
    for (int pass = 0; pass < 2; ++pass) {
        for (const TargetCase* c : order) {
            const FailureContext context(std::string(pass == 0 ? "in order: " : "reversed: ") + c->name);
            const std::string target = fill(c->target, base);
            reused.check(target, result);
            EXPECT_EQ(answerOf(result), answerOf(TargetChecker(options).check(target)));
        }
        std::reverse(order.begin(), order.end());
    }
}

// Past the first few dozen paths the answers are still each path's own, and still kept: a
// file removed after its check is found again by the same checker.
TEST_F(TargetCheckTest, ManyPathsKeepTheirOwnAnswers) {
    const fs::path many = fs::u8path(base) / "many";
    fs::create_directories(many);
    constexpr int kPaths = 500;
    for (int i = 0; i < kPaths; i += 2) std::ofstream(many / ("sheet-" + std::to_string(i) + ".pdf")) << "%PDF";
    TargetChecker checker(base);
    for (int round = 0; round < 2; ++round) {
        for (int i = 0; i < kPaths; ++i) {
            const std::string name = "many/sheet-" + std::to_string(i) + ".pdf";
            const FailureContext context("round " + std::to_string(round) + ": " + name);
            EXPECT_EQ(checker.check(name).verdict, i % 2 == 0 ? TargetVerdict::kOk : TargetVerdict::kBroken);
        }
        fs::remove_all(many);
    }
    EXPECT_EQ(TargetChecker(base).check("many/sheet-0.pdf").verdict, TargetVerdict::kBroken);
}

#if !defined(_WIN32)
// A relative path whose whole path is longer than the system takes fails as a look-up of the
// whole path does, however short the relative path itself is.
TEST_F(TargetCheckTest, AWholePathTooLongFailsAsTheSystemSays) {
    const std::size_t whole = PATH_MAX + 10;
    ASSERT_GT(base.size() + 1 + PATH_MAX, whole) << "the test needs a base folder of more than ten bytes";
    std::string relative;
    while (base.size() + 1 + relative.size() < whole) relative += std::string(200, 'd') + "/";
    relative.resize(whole - base.size() - 1);
    ASSERT_LT(relative.size(), static_cast<std::size_t>(PATH_MAX));
    const TargetCheck got = TargetChecker(base).check(relative);
    EXPECT_EQ(got.verdict, TargetVerdict::kBroken);
    EXPECT_EQ(got.problem, "cannot be looked up: " + base + "/" + relative + ": File name too long");
}
#endif

struct MappingCase {
    const char* name;
    std::string target;
    TargetVerdict verdict;
    std::string problem;  // {base} and {/} as in the shared table
};

TEST_F(TargetCheckTest, MappingsLeadWindowsPathsToFolders) {
    TargetCheckOptions options;
    options.baseFolder = base;
    for (const char* map : {"P:\\=" "{base}", "\\\\Server\\Share={base}{/}sub", "\\\\server\\share\\deep={base}{/}none",
                            "Q:={base}{/}sub{/}"}) {
        PathMapping mapping;
        std::string problem;
        ASSERT_TRUE(parsePathMapping(fill(map, base), mapping, problem)) << problem;
        options.mappings.push_back(mapping);
    }
    const MappingCase cases[] = {
        {"drive_in_other_case_and_slash", "p:/a b.pdf", TargetVerdict::kOk, ""},
        {"drive_with_backslashes", "P:\\sub\\x.pdf", TargetVerdict::kOk, ""},
        {"drive_missing", "P:\\nothing.pdf", TargetVerdict::kBroken, "not found: {base}{/}nothing.pdf"},
        {"drive_without_separator_in_map", "Q:\\x.pdf", TargetVerdict::kOk, ""},
        {"share_in_any_case", "\\\\SERVER\\share\\x.pdf", TargetVerdict::kOk, ""},
        {"longest_start_wins", "\\\\server\\share\\deep\\x.pdf", TargetVerdict::kBroken,
         "not found: {base}{/}none{/}x.pdf"},
        {"file_url_of_the_share", "file://server/share/x.pdf", TargetVerdict::kOk, ""},
        {"file_url_of_the_drive", "file:///P:/a%20b.pdf", TargetVerdict::kOk, ""},
    };
    TargetChecker checker(options);
    for (const MappingCase& c : cases) {
        const FailureContext context(c.name);
        const TargetCheck got = checker.check(c.target);
        EXPECT_EQ(static_cast<int>(got.verdict), static_cast<int>(c.verdict)) << got.problem << got.note;
        EXPECT_EQ(got.problem, fill(c.problem, base));
        EXPECT_EQ(got.note, "");
    }
    // A share whose name only starts like a mapped one is not that share.
    const TargetCheck other = checker.check("\\\\server\\shared\\x.pdf");
    EXPECT_NE(other.verdict, TargetVerdict::kOk);
}

TEST(PathMapping, RefusesWhatIsNoMapping) {
    struct Refusal {
        const char* text;
        const char* problem;
    };
    const Refusal refusals[] = {
        {"P:\\=/mnt/p", nullptr},  // the control: a mapping
        {"P:\\", "--map P:\\: not PREFIX=DIR (for example 'P:\\=/mnt/projects/')"},
        {"=/mnt/p", "--map =/mnt/p: not PREFIX=DIR (for example 'P:\\=/mnt/projects/')"},
        {"P:\\=", "--map P:\\=: not PREFIX=DIR (for example 'P:\\=/mnt/projects/')"},
        {"plans=/mnt/p", "--map plans=/mnt/p: plans is no start of a Windows drive, network (UNC) or root path"},
    };
    for (const Refusal& r : refusals) {
        const FailureContext context(r.text);
        PathMapping mapping;
        std::string problem;
        EXPECT_EQ(parsePathMapping(r.text, mapping, problem), r.problem == nullptr);
        EXPECT_EQ(problem, r.problem == nullptr ? "" : r.problem);
    }
}

TEST_F(TargetCheckTest, LooksEachPathUpOnce) {
    TargetChecker checker(base);
    const fs::path soon = fs::u8path(base) / "soon-gone.pdf";
    std::ofstream(soon) << "%PDF";
    EXPECT_EQ(checker.check("soon-gone.pdf").verdict, TargetVerdict::kOk);
    fs::remove(soon);
    EXPECT_EQ(checker.check("soon-gone.pdf").verdict, TargetVerdict::kOk);
    // A checker of its own looks again.
    EXPECT_EQ(TargetChecker(base).check("soon-gone.pdf").verdict, TargetVerdict::kBroken);
}

}  // namespace
