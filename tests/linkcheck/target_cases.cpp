/*
 * Lists link targets with the kind and answer expected of each, and supplies what the rows need to
 * hold on a real machine. The rows use placeholders for the test folder: makeTargetFolder creates
 * the files they count on, and fill turns the placeholders into paths and URLs of that same
 * folder. expectedAnswer then picks the answer for the platform the test is built for. The folder
 * must be made before a target is checked, or the rows that expect a file to exist fail.
 */
#include "target_cases.h"

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

constexpr TargetKind kUrl = TargetKind::kUrl, kFile = TargetKind::kFile, kMailto = TargetKind::kMailto,
                     kNone = TargetKind::kNone, kUnknown = TargetKind::kUnknown;
constexpr TargetVerdict kOk = TargetVerdict::kOk, kBroken = TargetVerdict::kBroken,
                        kNotChecked = TargetVerdict::kNotChecked;

// The parameters are in another order than the fields: href comes first because more rows set it
// alone, while the braces take the note before the href. The default "=" is a mark, not an
// address; rows whose link differs from the target spell it out, as "a b.pdf" does with
// {base-url}/a%20b.pdf.
TargetAnswer ok(std::string href = "=", std::string note = "") { return {kOk, "", std::move(note), std::move(href)}; }
TargetAnswer broken(std::string problem) { return {kBroken, std::move(problem), "", ""}; }
// Puts the shared opening in front of the note, so rows give only the reason: "the scheme tel"
// becomes "not checked here: the scheme tel". Windows paths keep the empty href, while file URLs
// pass "=".
TargetAnswer notChecked(std::string note, std::string href = "") {
    return {kNotChecked, "", "not checked here: " + std::move(note), std::move(href)};
}
// Ends the note of each row about a Windows path or a file on another host. The leading space
// joins it to the reason before it.
const std::string kMapHint = " (a --map PREFIX=DIR maps it to a folder)";

}  // namespace

const std::vector<TargetCase>& targetCases() {
    static const std::vector<TargetCase> cases = {
        {"empty", "", kNone, broken("no target")},

        // Web addresses: split by the platform's parser, a host needed; what is not strict
        // RFC 3986 is read as browsers read it, with a note.
        {"https_with_host", "https://example.com/a?b=c#d", kUrl, ok(), "https://example.com/a?b=c"},
        {"scheme_and_host_in_any_case", "FtP://FTP.Example.com/pub", kUrl, ok(), "ftp://ftp.example.com/pub"},
        {"ip_literal_host", "http://[::1]:8080/", kUrl, ok(), "http://[::1]:8080/"},
        {"own_port_left_out", "http://example.com:80/a", kUrl, ok(), "http://example.com/a"},
        {"no_path", "https://example.com", kUrl, ok(), "https://example.com/"},
        {"space_in_path", "https://example.com/my file.pdf", kUrl,
         ok("https://example.com/my%20file.pdf",
            "not strict RFC 3986 (spaces); read as https://example.com/my%20file.pdf"),
         "https://example.com/my%20file.pdf"},
        {"international_host_and_path", "https://\xe4\xbe\x8b\xe3\x81\x88.jp/\xe5\x9b\xb3\xe9\x9d\xa2.pdf", kUrl,
         ok("https://xn--r8jz45g.jp/%E5%9B%B3%E9%9D%A2.pdf",
            "not strict RFC 3986 (characters outside ASCII); read as https://xn--r8jz45g.jp/%E5%9B%B3%E9%9D%A2.pdf"),
         "https://xn--r8jz45g.jp/%E5%9B%B3%E9%9D%A2.pdf"},
        {"escapes_mixed_with_raw_spaces", "https://example.com/a%20b c?q=a b#f g", kUrl,
         ok("https://example.com/a%20b%20c?q=a%20b#f%20g",
            "not strict RFC 3986 (spaces); read as https://example.com/a%20b%20c?q=a%20b#f%20g"),
         "https://example.com/a%20b%20c?q=a%20b"},
        {"percent_that_starts_no_escape", "https://example.com/100%", kUrl,
         ok("https://example.com/100%25",
            "not strict RFC 3986 (a % that starts no escape); read as https://example.com/100%25"),
         "https://example.com/100%25"},
        {"characters_a_uri_does_not_hold", "https://example.com/a\"b<c>", kUrl,
         ok("https://example.com/a%22b%3Cc%3E",
            "not strict RFC 3986 (characters a URI does not hold); read as https://example.com/a%22b%3Cc%3E"),
         "https://example.com/a%22b%3Cc%3E"},
        {"no_authority", "http:/no-host", kUrl, broken("no host")},
        {"empty_host_with_user", "http://user@/x", kUrl, broken("no host")},
        {"nothing_after_the_scheme", "ftp://", kUrl, broken("no host")},
        {"space_in_host", "http://exa mple.com", kUrl, broken("not a valid URL: a bad host name")},
        {"port_out_of_range", "http://example.com:99999/", kUrl, broken("not a valid URL")},
        {"control_character", "http://a\tb/", kUrl, broken("not a valid URL: a control character at character 9")},
        {"leading_space_is_a_path", " https://example.com", kFile, broken("not found: {base}{/} https:{/}{/}example.com")},

        // mailto: one address at least, and every address one.
        {"mailto_escaped_address", "mailto:a%40example.com", kMailto, ok()},
        {"mailto_to_field", "mailto:?to=a@example.com&subject=x", kMailto, ok()},
        {"mailto_second_address_bad", "mailto:a@example.com,bob", kMailto, broken("not an e-mail address: bob")},
        {"mailto_to_field_bad", "mailto:?to=bob", kMailto, broken("not an e-mail address: bob")},
        {"mailto_subject_only", "mailto:?subject=hi", kMailto, broken("no address")},

        // Paths, relative ones from the base folder, with either slash.
        {"relative_path_with_space", "a b.pdf", kFile, ok("{base-url}/a%20b.pdf")},
        {"relative_backslashes", "sub\\x.pdf", kFile, ok("{base-url}/sub/x.pdf")},
        {"relative_slashes", "sub/x.pdf", kFile, ok("{base-url}/sub/x.pdf")},
        {"relative_not_ascii", "\xc3\xa9.pdf", kFile, ok("{base-url}/%C3%A9.pdf")},
        {"relative_missing", "sub/y.pdf", kFile, broken("not found: {base}{/}sub{/}y.pdf")},
        {"through_a_file", "a b.pdf/inner", kFile, broken("not found: {base}{/}a b.pdf{/}inner")},

        // file: URLs, their escapes decoded.
        {"file_url_escaped", "{base-url}/a%20b.pdf", kFile, ok()},
        {"file_url_with_space", "{base-url}/a b.pdf", kFile,
         ok("{base-url}/a%20b.pdf", "not strict RFC 3986 (spaces); read as {base-url}/a%20b.pdf")},
        {"file_url_not_ascii", "{base-url}/\xc3\xa9.pdf", kFile,
         ok("{base-url}/%C3%A9.pdf", "not strict RFC 3986 (characters outside ASCII); read as {base-url}/%C3%A9.pdf")},
        {"file_url_localhost", "file://LOCALHOST{base-url-path}/sub/x.pdf", kFile, ok()},
        {"file_url_missing", "{base-url}/none.pdf", kFile, broken("not found: {base}{/}none.pdf")},
        {"file_url_zero_byte", "{base-url}/a%00b", kFile, broken("not a valid file path (it holds a zero byte)")},
        {"file_url_no_path", "file://", kFile, broken("a file URL needs an absolute path")},
        {"file_url_relative", "file:relative.pdf", kFile, broken("a file URL needs an absolute path")},

        // Windows paths: files on Windows, not checked here elsewhere (and not broken).
        {"drive_path_that_exists", "{drive}\\a b.pdf", kFile, notChecked("a Windows drive path" + kMapHint), "", true,
         ok("file:///{drive-url}/a%20b.pdf")},
        {"drive_path_missing", "c:/plans/x.pdf", kFile, notChecked("a Windows drive path" + kMapHint), "", true,
         broken("not found: c:/plans/x.pdf")},
        {"one_letter_is_a_drive_not_a_scheme", "x:y", kFile, notChecked("a Windows drive path" + kMapHint), "", true,
         broken("not found: x:y")},
        {"unc_path", "\\\\nas\\plans\\x.pdf", kFile, notChecked("a Windows network (UNC) path" + kMapHint), "", true,
         broken("not found: \\\\nas\\plans\\x.pdf")},
        {"root_of_the_drive", "\\no-such-folder-of-orma\\x.pdf", kFile,
         notChecked("a Windows path from the root of its drive" + kMapHint), "", true,
         broken("not found: \\no-such-folder-of-orma\\x.pdf")},
        {"file_url_of_a_drive_that_exists", "file:///{drive-url}/a%20b.pdf", kFile,
         notChecked("a Windows drive path" + kMapHint, "="), "", true, ok()},
        {"file_url_of_another_host", "file://nas/plans/x.pdf", kFile,
         notChecked("a file on the host nas" + kMapHint, "="), "", true, broken("not found: \\\\nas\\plans\\x.pdf")},

        // URLs of other schemes: known for what they are, not checked here.
        {"other_scheme", "tel:+1-555-0100", kUnknown, notChecked("the scheme tel")},
        {"scheme_with_plus", "svn+ssh://host/repo", kUnknown, notChecked("the scheme svn+ssh")},
        {"script_is_no_link", "javascript:alert(1)", kUnknown, notChecked("the scheme javascript")},
        {"a_note_reads_as_a_scheme", "Note: see plan", kUnknown, notChecked("the scheme note")},
    };
    return cases;
}

// Rows without the flag have no Windows answer filled in, so the flag must be tested before
// onWindows is used. The reference points into `c` and lasts only as long as it does.
const TargetAnswer& expectedAnswer(const TargetCase& c) {
#if defined(_WIN32)
    if (c.differsOnWindows) return c.onWindows;
#endif
    return c.answer;
}

std::string fill(std::string text, const std::string& base) {
#if defined(_WIN32)
    const std::string separator = "\\";
    std::string urlPath = "/" + base;  // "/Z:/tmp/x"
    std::string drive = base;
#else
    const std::string separator = "/";
    std::string urlPath = base;
    std::string drive = "Z:" + base;  // where wine shows it
#endif
    for (char& c : urlPath)
        if (c == '\\') c = '/';
    for (char& c : drive)
        if (c == '/') c = '\\';
    std::string driveUrl = drive;
    for (char& c : driveUrl)
        if (c == '\\') c = '/';
    // The order of the entries does not matter: each key includes its closing brace, so {base}
    // does not match inside {base-url}. {base} keeps the separators it came with, because messages
    // show the path as the system writes it.
    const std::pair<const char*, std::string> fills[] = {
        {"{base-url-path}", urlPath}, {"{base-url}", "file://" + urlPath}, {"{drive-url}", driveUrl},
        {"{drive}", drive},           {"{base}", base},                    {"{/}", separator},
    };
    for (const auto& [placeholder, value] : fills) {
        const std::string key = placeholder;
        // Replaces every occurrence, as a row may use {/} several times. The search restarts at
        // the front after each one, so a value must not contain its own placeholder.
        for (std::size_t at; (at = text.find(key)) != std::string::npos;) text.replace(at, key.size(), value);
    }
    return text;
}

// Can be called again for the same folder: existing directories are no error and the files are
// written anew. sub/y.pdf and none.pdf must stay absent, because rows expect them not to be found.
void makeTargetFolder(const std::string& base) {
    const fs::path folder = fs::u8path(base);
    fs::create_directories(folder / "sub");
    std::ofstream(folder / fs::u8path("a b.pdf")) << "%PDF";
    // The name is given in UTF-8 bytes, and u8path says so; on Windows a plain narrow string would
    // be read in the system's code page and make a file of another name.
    std::ofstream(folder / fs::u8path("\xc3\xa9.pdf")) << "%PDF";
    std::ofstream(folder / "sub" / "x.pdf") << "%PDF";
}
