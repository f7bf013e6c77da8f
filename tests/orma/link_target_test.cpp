// The classification and check of hyperlink targets: every kind, every problem, what is not
// checked here, and which targets a page may link to, against a scratch folder of files.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>

#include <uriparser/Uri.h>

#include "link_target.h"
#include "testing/failure_context.h"

namespace {

namespace fs = std::filesystem;

// One row of the table: what goes into the checker and all it must answer. A row whose `href` is
// empty expects that no link is offered at all, which also holds for some targets that are not
// broken, such as "tel:+1-555-0100".
struct TargetCase {
    const char* name;
    std::string target;  // "{base}" stands for the scratch folder
    TargetKind kind;
    TargetVerdict verdict;
    std::string reason;  // "{base}" as above
    std::string href;    // "{base}" as above; "=" for the target itself
};

// Short names for the enumerators, so that a row of the table stays readable on one line.
constexpr TargetKind kUrl = TargetKind::kUrl, kFile = TargetKind::kFile, kMailto = TargetKind::kMailto,
                     kNone = TargetKind::kNone, kUnknown = TargetKind::kUnknown;
constexpr TargetVerdict kOk = TargetVerdict::kOk, kBroken = TargetVerdict::kBroken,
                        kNotChecked = TargetVerdict::kNotChecked;

// 5000 characters are more than common file systems take in one name, so the lookup itself fails
// instead of answering that nothing is there. It has to stand above `kCases`, whose initialisers
// copy it: within one source file such objects are initialised in the order they are written.
const std::string kLongName(5000, 'x');

const TargetCase kCases[] = {
    {"empty", "", kNone, kBroken, "no target", ""},
    // URLs of the web and of ftp: parsed, and a host needed.
    {"https_with_host", "https://example.com/a?b=c#d", kUrl, kOk, "", "="},
    {"scheme_in_any_case", "FtP://ftp.example.com/pub", kUrl, kOk, "", "="},
    {"ip_literal_host", "http://[::1]:8080/", kUrl, kOk, "", "="},
    {"no_authority", "http:/no-host", kUrl, kBroken, "no host", ""},
    {"empty_host_with_user", "http://user@/x", kUrl, kBroken, "no host", ""},
    {"bad_percent_escape", "https://example.com/%zz", kUrl, kBroken, "not a valid URL (at character 22)", ""},
    {"space", "https://example.com/a b", kUrl, kBroken, "not a valid URL (at character 22)", ""},
    {"leading_space_is_a_path", " https://example.com", kFile, kBroken, "not found: {base}/ https://example.com", ""},
    // mailto: at least one address, and every address one.
    {"mailto_escaped_address", "mailto:a%40example.com", kMailto, kOk, "", "="},
    {"mailto_second_address_bad", "mailto:a@example.com,bob", kMailto, kBroken, "not an e-mail address: bob", ""},
    {"mailto_to_field_bad", "mailto:?to=bob", kMailto, kBroken, "not an e-mail address: bob", ""},
    {"mailto_subject_only", "mailto:?subject=hi", kMailto, kBroken, "no address", ""},
    // Local paths, relative ones from the base folder.
    {"relative_path_with_space", "a b.pdf", kFile, kOk, "", "file://{base}/a%20b.pdf"},
    {"relative_backslashes", "sub\\x.pdf", kFile, kOk, "", "file://{base}/sub/x.pdf"},
    {"relative_missing", "sub/y.pdf", kFile, kBroken, "not found: {base}/sub/y.pdf", ""},
    {"absolute_folder", "{base}/sub", kFile, kOk, "", "file://{base}/sub"},
    {"through_a_file", "a b.pdf/inner", kFile, kBroken, "not found: {base}/a b.pdf/inner", ""},
    {"name_too_long", kLongName, kFile, kBroken, "cannot be looked up: {base}/" + kLongName + ": File name too long", ""},
    // file: URLs: absolute paths, percent escapes decoded.
    {"file_url_escaped", "file://{base}/a%20b.pdf", kFile, kOk, "", "="},
    {"file_url_localhost", "file://LOCALHOST{base}/sub/x.pdf", kFile, kOk, "", "="},
    {"file_url_missing", "file://{base}/none.pdf", kFile, kBroken, "not found: {base}/none.pdf", ""},
    {"file_url_zero_byte", "file://{base}/a%00b", kFile, kBroken, "not a valid file path (it holds a zero byte)", ""},
    {"file_url_no_path", "file://", kFile, kBroken, "a file URL needs an absolute path", ""},
    // Not checked here, and not broken.
    {"file_url_other_host", "file://nas/plans/x.pdf", kFile, kNotChecked, "a file on the host nas", "="},
    {"file_url_drive", "file:///C:/plans/x.pdf", kFile, kNotChecked, "a Windows drive path", "="},
    {"windows_drive", "c:/plans/x.pdf", kFile, kNotChecked, "a Windows drive path", ""},
    {"one_letter_is_a_drive_not_a_scheme", "x:y", kFile, kNotChecked, "a Windows drive path", ""},
    {"windows_unc", "\\\\nas\\plans\\x.pdf", kFile, kNotChecked, "a Windows network (UNC) path", ""},
    {"windows_root_of_the_drive", "\\plans\\x.pdf", kFile, kNotChecked, "a Windows path from the root of its drive", ""},
    {"other_scheme", "tel:+1-555-0100", kUnknown, kNotChecked, "the scheme tel", ""},
    {"scheme_with_plus", "svn+ssh://host/repo", kUnknown, kNotChecked, "the scheme svn+ssh", ""},
    {"script_is_no_link", "javascript:alert(1)", kUnknown, kNotChecked, "the scheme javascript", ""},
    {"other_scheme_malformed", "data:text/html,<b>", kUnknown, kBroken, "not a valid URL (at character 16)", ""},
};

// Gives each test a fresh folder holding "a b.pdf" and "sub/x.pdf", the two files that the rows
// expecting a found file name. A new row that needs another file needs it made in SetUp() too.
class TargetCheckTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The test's name keeps the folders of the tests in this fixture apart. The seed alone
        // would not, being the same for all tests of one pass.
        base = (fs::temp_directory_path() / ("orma_targets_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                                             "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name()))
                   .string();
        // The same name can come up again in a later run, so whatever a run that died before
        // TearDown() left there is cleared first.
        fs::remove_all(base);
        // Makes the base folder and "sub" in one call. It must come before touch(), since opening
        // a stream for writing creates no folders.
        fs::create_directories(fs::path(base) / "sub");
        touch("a b.pdf");
        touch("sub/x.pdf");
    }
    void TearDown() override {
        // With an error code passed in, remove_all() reports a failed removal there instead of
        // throwing, so a leftover folder does not fail a test.
        std::error_code ignored;
        fs::remove_all(base, ignored);
    }
    // The stream is a temporary, closed at the end of the statement, so the file is complete when
    // this returns.
    void touch(const std::string& name) const { std::ofstream(fs::path(base) / name) << "%PDF"; }
    std::string withBase(std::string text) const {
        for (std::size_t at; (at = text.find("{base}")) != std::string::npos;) text.replace(at, 6, base);
        return text;
    }

    // The scratch folder's path without a slash at its end, so that rows and tests add "/name"
    // themselves. Set by SetUp().
    std::string base;
};

// Whether `href` is a URI of one of the schemes a page may link to.
bool isLinkable(const std::string& href) {
    UriUriA uri;
    const char* error = nullptr;
    // On a failed parse uriparser has already released what it allocated, so returning here
    // without freeing leaks nothing.
    if (uriParseSingleUriA(&uri, href.c_str(), &error) != URI_SUCCESS) return false;
    // `first` and `afterLast` mark a range inside the text of `href`, not a string ended by a
    // zero. A relative reference such as "sub/x.pdf" has no scheme and a null `first`; the empty
    // string used then matches none of the schemes below.
    std::string scheme(uri.scheme.first != nullptr ? std::string(uri.scheme.first, uri.scheme.afterLast) : "");
    uriFreeUriMembersA(&uri);
    for (char& c : scheme) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return scheme == "http" || scheme == "https" || scheme == "ftp" || scheme == "mailto" || scheme == "file";
}

TEST_F(TargetCheckTest, ClassifiesChecksAndLinks) {
    // One checker serves all rows, so an answer it remembers for one path also holds for later
    // rows naming that path.
    TargetChecker checker(base);
    for (const TargetCase& c : kCases) {
        const FailureContext context(c.name);
        const std::string target = withBase(c.target);
        const TargetCheck got = checker.check(target);
        // Comparing names rather than enumerators makes a failure readable, and the std::string
        // makes it a comparison of text, not of pointers.
        EXPECT_EQ(targetKindName(got.kind), std::string(targetKindName(c.kind)));
        EXPECT_EQ(static_cast<int>(got.verdict), static_cast<int>(c.verdict));
        // Ties broken() to the one verdict: a target that is not checked must not count as broken.
        EXPECT_EQ(got.broken(), c.verdict == kBroken);
        EXPECT_EQ(got.reason, withBase(c.reason));
        // "=" means the target after "{base}" was filled in, so it is compared with `target` and
        // not with `c.target`.
        EXPECT_EQ(got.href, c.href == "=" ? target : withBase(c.href));
        if (!got.href.empty()) {
            EXPECT_TRUE(isLinkable(got.href)) << got.href;
        }
    }
}

// Shows the remembered answer by deleting the file between two checks: a second look at the disk
// would give kBroken, so kOk can only come from the first lookup.
TEST_F(TargetCheckTest, LooksEachPathUpOnce) {
    TargetChecker checker(base);
    touch("soon-gone.pdf");
    EXPECT_EQ(checker.check("soon-gone.pdf").verdict, kOk);
    fs::remove(fs::path(base) / "soon-gone.pdf");
    // The same path, also written otherwise, takes the first answer.
    EXPECT_EQ(checker.check("soon-gone.pdf").verdict, kOk);
    // The relative name and the absolute file URL come to the same path under the base, so the
    // memory has to go by the resolved path, not by the text of the target.
    EXPECT_EQ(checker.check("file://" + base + "/soon-gone.pdf").verdict, kOk);
    // A checker of its own looks again.
    EXPECT_EQ(TargetChecker(base).check("soon-gone.pdf").verdict, kBroken);
}

}  // namespace
