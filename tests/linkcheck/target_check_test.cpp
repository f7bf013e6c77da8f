// The classification and check of hyperlink targets without the network: the shared table of
// cases (target_cases.h), the mappings of Windows paths to folders, and that each path is
// looked up once.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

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

TEST_F(TargetCheckTest, TheSharedTableOfCases) {
    TargetChecker checker(base);
    for (const TargetCase& c : targetCases()) {
        const FailureContext context(c.name);
        const TargetAnswer& want = expectedAnswer(c);
        const std::string target = fill(c.target, base);
        const TargetCheck got = checker.check(target);
        EXPECT_STREQ(targetKindName(got.kind), targetKindName(c.kind));
        EXPECT_EQ(static_cast<int>(got.verdict), static_cast<int>(want.verdict));
        EXPECT_EQ(got.broken(), want.verdict == TargetVerdict::kBroken);
        EXPECT_EQ(got.problem, fill(want.problem, base));
        EXPECT_EQ(got.note, fill(want.note, base));
        EXPECT_EQ(got.href, want.href == "=" ? target : fill(want.href, base));
        EXPECT_EQ(got.address, c.kind == TargetKind::kUrl && !got.broken() ? c.address : std::string());
        if (!got.href.empty()) {
            EXPECT_TRUE(isLinkable(got.href)) << got.href;
        }
    }
}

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
