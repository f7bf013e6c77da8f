// The search for drawing files: the globs, the order found, what a walk passes over, links and
// loops, files reached twice, and what it cannot take.
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>

#include "drawing_search.h"
#include "testing/failure_context.h"
#include "testing/files.h"

#if !defined(_WIN32)
#include <sys/stat.h>
#endif

namespace {

namespace fs = std::filesystem;

struct GlobCase {
    const char* name;
    const char* glob;
    const char* file;
    bool matches;
};

std::ostream& operator<<(std::ostream& out, const GlobCase& c) {
    return out << c.name << ": " << c.glob << " on " << c.file;
}

const GlobCase kGlobCases[] = {
    {"control_star_suffix", "*.json", "a.json", true},
    {"star_suffix_other_name", "*.json", "a.json.bak", false},
    {"star_matches_nothing", "*.json", ".json", true},
    {"question_one_character", "?.json", "a.json", true},
    {"question_not_two", "?.json", "ab.json", false},
    {"question_one_utf8_character", "?.json", "\xc3\xa9.json", true},
    {"set", "[ab].json", "b.json", true},
    {"set_other", "[ab].json", "c.json", false},
    {"range", "plan-[0-9].json", "plan-7.json", true},
    {"negated_set", "[!a]*", "abc", false},
    {"negated_set_other", "[!a]*", "bc", true},
    {"unclosed_set_is_a_character", "[a", "[a", true},
    {"escaped_star", "\\*.json", "*.json", true},
    {"escaped_star_not_any", "\\*.json", "a.json", false},
    {"stars_back_off", "*a*b*c", "aXbYaZc", true},
    {"stars_fail", "*a*b*c", "aXbYaZ", false},
    {"many_stars_on_a_long_name", "*a*a*a*a*a*a*a*a*b", "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", false},
    {"empty_glob_empty_name", "", "", true},
#if defined(_WIN32)
    {"letter_case_ignored_as_windows_does", "*.JSON", "a.json", true},
#else
    {"letter_case_kept", "*.JSON", "a.json", false},
#endif
};

class Glob : public ::testing::TestWithParam<GlobCase> {};

TEST_P(Glob, MatchesAFileNameAsAShellDoes) {
    const GlobCase& c = GetParam();
    EXPECT_EQ(globMatches(c.glob, c.file), c.matches);
}

INSTANTIATE_TEST_SUITE_P(DrawingSearch, Glob, ::testing::ValuesIn(kGlobCases),
                         [](const ::testing::TestParamInfo<GlobCase>& info) { return std::string(info.param.name); });

class DrawingSearchTest : public ::testing::Test {
protected:
    void SetUp() override {
        const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
        mRoot = (fs::temp_directory_path() / ("orma_search_" + std::string(info->name()))).string();
        fs::remove_all(mRoot);
        fs::create_directories(mRoot);
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(mRoot, ignored);
    }
    std::string at(const std::string& relative) const { return mRoot + "/" + relative; }
    void file(const std::string& relative) {
        fs::create_directories(fs::path(at(relative)).parent_path());
        ASSERT_TRUE(writeBytes(at(relative), "{}"));
    }
    std::vector<std::string> all(const std::vector<std::string>& relatives) const {
        std::vector<std::string> paths;
        for (const std::string& relative : relatives) paths.push_back(at(relative));
        return paths;
    }
    std::string mRoot;
};

// Folders are searched depth first, each folder's names in byte order, files and folders alike;
// hidden names and names the globs do not match are passed over; paths given come in the order
// given, and a file given is taken whatever its name.
TEST_F(DrawingSearchTest, FindsDrawingsInTheOrderGivenAndInByteOrderOfNames) {
    for (const char* name : {"plans/b.json", "plans/a.json", "plans/a/z.json", "plans/C.json", "plans/c.txt",
                             "plans/.hidden.json", "plans/.git/x.json", "plans/sub/deeper/d.json", "other/e.json",
                             "other/notes.md"})
        file(name);
    const FoundDrawings found = findDrawings({at("other"), at("plans"), at("other/notes.md")}, DrawingSearch());
    EXPECT_EQ(found.drawings, all({"other/e.json", "plans/C.json", "plans/a/z.json", "plans/a.json", "plans/b.json",
                                  "plans/sub/deeper/d.json", "other/notes.md"}));
    EXPECT_TRUE(found.problems.empty());

    DrawingSearch texts;
    texts.include = {"*.txt", "*.md"};
    EXPECT_EQ(findDrawings({at("plans"), at("other")}, texts).drawings, all({"plans/c.txt", "other/notes.md"}));
}

// A file reached twice, given twice or through a folder given too, is taken once, where it is
// first met.
TEST_F(DrawingSearchTest, TakesAFileReachedTwiceOnce) {
    file("plans/a.json");
    file("plans/b.json");
    const FoundDrawings found =
        findDrawings({at("plans/b.json"), at("plans"), at("plans/./a.json")}, DrawingSearch());
    EXPECT_EQ(found.drawings, all({"plans/b.json", "plans/a.json"}));
}

// What cannot be taken is a problem naming its path; the rest of the search goes on.
TEST_F(DrawingSearchTest, NamesWhatItCannotTakeAndGoesOn) {
    file("plans/a.json");
    std::string deep = "deep";
    for (std::size_t i = 0; i <= kMaxFolderDepth; ++i) deep += "/d";
    file(deep + "/far.json");
    file("deep/near.json");
    const FoundDrawings found = findDrawings({at("missing"), at("deep"), at("plans")}, DrawingSearch());
    EXPECT_EQ(found.drawings, all({"deep/near.json", "plans/a.json"}));
    ASSERT_EQ(found.problems.size(), 2u);
    EXPECT_EQ(found.problems[0], at("missing") + ": no such file or folder");
    EXPECT_EQ(found.problemPaths[0], at("missing"));
    EXPECT_EQ(found.problems[1],
              at(deep) + ": more than " + std::to_string(kMaxFolderDepth) + " folders below the one given; not searched");
    EXPECT_FALSE(found.tooMany);
}

#if !defined(_WIN32)
// Links to files are followed (and a file reached by a link and by its name taken once); links
// to folders are not, so a link back up makes no loop; a link to nothing, a fifo and a folder
// that cannot be read are problems.
TEST_F(DrawingSearchTest, FollowsLinksToFilesAndNotToFolders) {
    file("plans/a.json");
    file("elsewhere/real.json");
    fs::create_symlink(at("elsewhere/real.json"), at("plans/linked.json"));
    fs::create_symlink(at("plans"), at("plans/loop"));
    fs::create_symlink(at("elsewhere"), at("plans/elsewhere-link"));
    fs::create_symlink(at("no-such-file"), at("plans/dangling.json"));
    ASSERT_EQ(mkfifo(at("plans/fifo.json").c_str(), 0600), 0);
    const FoundDrawings found = findDrawings({at("plans"), at("elsewhere")}, DrawingSearch());
    EXPECT_EQ(found.drawings, all({"plans/a.json", "plans/linked.json"}));
    EXPECT_EQ(found.problems, std::vector<std::string>({at("plans/dangling.json") + ": a symbolic link to nothing; not read",
                                                        at("plans/fifo.json") + ": not a regular file; not read"}));
}
#endif

}  // namespace
