/*
 * Turns a list of files and folders into a list of drawing paths, with a message for each path
 * that could not be used. findDrawings() passes the paths one by one to a single Search, which
 * takes files directly and walks folders, filtering the names found there by the globs. Because
 * that one object serves all paths, a file reached twice is listed once. Reaching kMaxDrawings
 * sets tooMany, which stops the walk at every level.
 */
#include "drawing_search.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <unordered_set>

#include "text/message_text.h"

namespace fs = std::filesystem;

namespace {

// Paths are UTF-8 texts in orma on every platform; the file system's own form may be wide.
fs::path pathOf(const std::string& text) { return fs::u8path(text); }
std::string textOf(const fs::path& path) { return path.u8string(); }

bool sameCharacter(char a, char b) {
#if defined(_WIN32)
    // Folds ASCII letters only, so on Windows *.JSON matches a.json; elsewhere case counts.
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    return lower(a) == lower(b);
#else
    return a == b;
#endif
}

// The length of the UTF-8 character that starts at `at` (1 for a byte that starts none).
std::size_t characterLength(const std::string& text, std::size_t at) {
    const unsigned char lead = static_cast<unsigned char>(text[at]);
    // A stray continuation byte, a cut-off character or a wrong following byte gives 1, so callers
    // always advance and never step past the end. The bytes C3 A9 give 2; C3 alone gives 1.
    std::size_t length = lead < 0xC0 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    if (at + length > text.size()) return 1;
    for (std::size_t i = 1; i < length; ++i)
        if ((static_cast<unsigned char>(text[at + i]) & 0xC0) != 0x80) return 1;
    return length;
}

// Matches the set that starts after the "[" at glob[g] against the character name[n...n+len).
// Sets how far the set reaches in `end` (the index after its "]"); false in `valid` when the
// set has no "]", and the "[" is then a character of its own.
bool setMatches(const std::string& glob, std::size_t g, const std::string& name, std::size_t n, std::size_t length,
                std::size_t& end, bool& valid) {
    std::size_t at = g + 1;
    const bool negated = at < glob.size() && (glob[at] == '!' || glob[at] == '^');
    if (negated) ++at;
    bool matched = false;
    bool first = true;
    const std::string character = name.substr(n, length);
    // A "]" in first place is a member, not the end: []a] matches "]" or "a".
    while (at < glob.size() && (glob[at] != ']' || first)) {
        first = false;
        const std::size_t low = at;
        const std::size_t lowLength = characterLength(glob, at);
        at += lowLength;
        // A "-" right before the "]" is no range but a member of its own, as in [a-].
        if (at + 1 < glob.size() && glob[at] == '-' && glob[at + 1] != ']') {
            const std::size_t highLength = characterLength(glob, at + 1);
            const std::string lowText = glob.substr(low, lowLength), highText = glob.substr(at + 1, highLength);
            // std::string compares bytes as unsigned values, and for valid UTF-8 that order is the
            // order of the code points, so ranges work beyond ASCII too.
            if (lowText <= character && character <= highText) matched = true;
            at += 1 + highLength;
        } else if (glob.compare(low, lowLength, character) == 0 ||
                   (lowLength == 1 && length == 1 && sameCharacter(glob[low], character[0]))) {
            matched = true;
        }
    }
    // Running off the glob means there was no "]"; `end` is then of no use.
    valid = at < glob.size();
    end = at + 1;
    return matched != negated;
}

// Whether the one element of `glob` at `g` (a character, "?", a set, an escaped character)
// matches the character of `name` at `n`; `next` is where the glob goes on after it.
bool elementMatches(const std::string& glob, std::size_t g, const std::string& name, std::size_t n,
                    std::size_t& next) {
    const std::size_t length = characterLength(name, n);
    const char c = glob[g];
    if (c == '?') {
        next = g + 1;
        return true;
    }
    if (c == '[') {
        std::size_t end = 0;
        bool valid = false;
        const bool matched = setMatches(glob, g, name, n, length, end, valid);
        if (valid) {
            next = end;
            return matched;
        }
    }
    // Also reached by a "[" without its "]", which is compared as itself. A backslash escapes the
    // character after it; as the last character of the glob it stands for itself.
    if (c == '\\' && g + 1 < glob.size()) ++g;
    const std::size_t own = characterLength(glob, g);
    next = g + own;
    if (own == 1 && length == 1) return sameCharacter(glob[g], name[n]);
    return own == length && glob.compare(g, own, name, n, length) == 0;
}

// Matches with the last "*" met as the one place to go back to, which is enough for globs and
// keeps the time linear in the name for each star.
bool globMatchesFrom(const std::string& glob, const std::string& name) {
    std::size_t g = 0, n = 0;
    // For *.json against a.b.json, the star first covers nothing and is widened on each mismatch.
    // The dot at index 1 matches but "b" is not "j", so the try restarts at 2, then at 3, where
    // .json fits to the end.
    std::size_t starGlob = std::string::npos, starName = 0;
    while (n < name.size()) {
        if (g < glob.size() && glob[g] == '*') {
            while (g < glob.size() && glob[g] == '*') ++g;
            starGlob = g;
            starName = n;
            continue;
        }
        std::size_t next = 0;
        if (g < glob.size() && elementMatches(glob, g, name, n, next)) {
            g = next;
            n += characterLength(name, n);
            continue;
        }
        if (starGlob == std::string::npos) return false;
        starName += characterLength(name, starName);
        n = starName;
        g = starGlob;
    }
    while (g < glob.size() && glob[g] == '*') ++g;
    // The name is used up, so whatever is left of the glob may only be stars, which match nothing:
    // a* matches a.
    return g == glob.size();
}

class Search {
public:
    Search(const DrawingSearch& search, FoundDrawings& found) : mFound(found) {
        mGlobs = search.include.empty() ? std::vector<std::string>{"*.json"} : search.include;
    }

    void given(const std::string& path) {
        std::error_code error;
        const fs::file_status status = fs::status(pathOf(path), error);
        // Tested before `error`, since a missing path can set that as well and would get the
        // vaguer message.
        if (status.type() == fs::file_type::not_found)
            return problem(path, "no such file or folder");
        if (error) return problem(path, "cannot be read: " + error.message());
        if (status.type() == fs::file_type::directory) return walk(path, 0);
        // A file named outright is not held against the globs.
        take(path, status);
    }

private:
    bool matches(const std::string& name) const {
        for (const std::string& glob : mGlobs)
            if (globMatches(glob, name)) return true;
        return false;
    }

    void problem(const std::string& path, const std::string& what) {
        // Both lists grow together, so the same index gives a message and its path.
        mFound.problems.push_back(printablePath(path) + ": " + what);
        mFound.problemPaths.push_back(path);
    }

    void take(const std::string& path, const fs::file_status& status) {
        if (status.type() != fs::file_type::regular)
            return problem(path, status.type() == fs::file_type::not_found
                                     ? "a symbolic link to nothing; not read"
                                     : "not a regular file; not read");
        if (mFound.tooMany) return;
        std::error_code error;
        const fs::path canonical = fs::canonical(pathOf(path), error);
        // The canonical path makes a link and its target, or two spellings of one path, the same
        // file; the spelling met first is the one listed. When no canonical path can be had, the
        // given text stands in for it.
        if (!mSeen.insert(error ? path : textOf(canonical)).second) return;
        // Comes after the duplicate test, so that meeting a listed file again at the limit does
        // not count as too many.
        if (mFound.drawings.size() == kMaxDrawings) {
            mFound.tooMany = true;
            return;
        }
        mFound.drawings.push_back(path);
    }

    static std::string joined(const std::string& folder, const std::string& name) {
        if (!folder.empty() && (folder.back() == '/'
#if defined(_WIN32)
                                || folder.back() == '\\'
#endif
                                ))
            return folder + name;
        return folder + "/" + name;
    }

    void walk(const std::string& folder, std::size_t depth) {
        if (mFound.tooMany) return;
        // The given folder has depth 0, so kMaxFolderDepth levels below it are still searched.
        if (depth > kMaxFolderDepth)
            return problem(folder, "more than " + std::to_string(kMaxFolderDepth) +
                                       " folders below the one given; not searched");
        struct Entry {
            std::string name;
            fs::file_status status;  // links followed
            bool link;
        };
        std::vector<Entry> entries;
        std::error_code error;
        fs::directory_iterator it(pathOf(folder), error);
        if (error) return problem(folder, "cannot read the folder: " + error.message());
        for (const fs::directory_iterator end; it != end; it.increment(error)) {
            if (error) break;
            const std::string name = textOf(it->path().filename());
            // Leaves out dot files and dot folders met in a walk; a path given directly does not
            // pass through here.
            if (name.empty() || name[0] == '.') continue;
            std::error_code statusError;
            const bool link = it->is_symlink(statusError);
            // An error here drops no entry: the status is then no regular file, and take() reports
            // it if the name matches.
            const fs::file_status status = it->status(statusError);
            entries.push_back(Entry{name, status, link});
        }
        // Looked at again here because a failed step can also end the loop. A folder read only in
        // part yields its problem and none of its entries.
        if (error) return problem(folder, "cannot read the folder: " + error.message());
        // Directory iteration has no set order; sorting by name makes the result repeatable, and
        // with it which files fall within the limit.
        std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.name < b.name; });
        for (const Entry& entry : entries) {
            const std::string path = joined(folder, entry.name);
            if (entry.status.type() == fs::file_type::directory) {
                // Linked folders are passed over, so a link back to a parent cannot make the walk
                // go round in circles.
                if (!entry.link) walk(path, depth + 1);
            } else if (matches(entry.name)) {
                take(path, entry.status);
            }
            if (mFound.tooMany) return;
        }
    }

    FoundDrawings& mFound;
    std::vector<std::string> mGlobs;
    std::unordered_set<std::string> mSeen;
};

}  // namespace

bool globMatches(const std::string& glob, const std::string& name) { return globMatchesFrom(glob, name); }

FoundDrawings findDrawings(const std::vector<std::string>& paths, const DrawingSearch& search) {
    FoundDrawings found;
    Search walk(search, found);
    for (const std::string& path : paths) {
        walk.given(path);
        if (found.tooMany) break;
    }
    return found;
}

bool isFolder(const std::string& path) {
    std::error_code error;
    return fs::is_directory(pathOf(path), error);
}

bool pathExists(const std::string& path) {
    std::error_code error;
    // Does not follow links, so a link to nothing still counts as existing. A path that cannot be
    // examined counts as absent.
    return fs::symlink_status(pathOf(path), error).type() != fs::file_type::not_found && !error;
}
