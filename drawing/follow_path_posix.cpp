/*
 * Resolves a path one component at a time with lstat(), so that each symbolic link is judged
 * before it is followed. In followPath(), `at` holds the part already resolved and `rest` the
 * components still to come. A plain component moves from `rest` to `at`, while a link is replaced
 * by the components of its target at the front of `rest`. The walk ends at the last component, at
 * the first one that is missing or no folder, or at a refusal or failure.
 */
#include "follow_path.h"

#include <cerrno>
#include <cstring>
#include <deque>
#include <vector>

#include <unistd.h>
#if defined(__linux__)
#include <sys/vfs.h>
#endif

#include "text/message_text.h"

namespace {

constexpr int kMaxLinksFollowed = 40;  // as the kernel's own limit
#if defined(__linux__)
constexpr long kProcessFileSystem = 0x9fa0;  // PROC_SUPER_MAGIC
#endif

// A path as a list of components, from the root or from the working folder.
struct Components {
    bool absolute = false;
    std::vector<std::string> names;

    // With no names left this gives "/" for an absolute path and "." for a relative one, so the
    // result can always be passed to a system call.
    std::string text() const {
        std::string out = absolute ? "/" : "";
        for (std::size_t i = 0; i < names.size(); ++i) out += (i > 0 ? "/" : "") + names[i];
        return out.empty() ? "." : out;
    }
    std::string with(const std::string& name) const {
        // Joining to text() here would give "//name" at the root and "./name" in the working
        // folder.
        if (names.empty()) return absolute ? "/" + name : name;
        return text() + "/" + name;
    }
    void up() {
        // Dropping the last name is right only because followPath() never puts a link into names.
        // At the root ".." changes nothing; a relative path with nothing left to drop collects
        // "..", so "a/../.." becomes "..".
        if (!names.empty() && names.back() != "..") names.pop_back();
        else if (!absolute) names.push_back("..");
    }
};

// Puts the components in front of those already in `out`: "x/y" before {z} gives {x, y, z}. Empty
// components are dropped, so "a//b/" gives a and b.
void splitInto(const std::string& text, std::deque<std::string>& out) {
    std::deque<std::string> parts;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t slash = text.find('/', start);
        if (slash == std::string::npos) slash = text.size();
        if (slash > start) parts.push_back(text.substr(start, slash - start));
        start = slash + 1;
    }
    out.insert(out.begin(), parts.begin(), parts.end());
}

bool readLink(const std::string& path, std::string& target) {
    std::vector<char> buffer(256);
    for (;;) {
        const ssize_t length = readlink(path.c_str(), buffer.data(), buffer.size());
        if (length < 0) return false;
        // readlink() cuts a long target without an error, so a result that fills the buffer may be
        // incomplete and is read again with twice the room: 256, then 512 bytes.
        if (static_cast<std::size_t>(length) < buffer.size()) {
            target.assign(buffer.data(), static_cast<std::size_t>(length));
            return true;
        }
        buffer.resize(buffer.size() * 2);
    }
}

bool onProcessFileSystem(const std::string& folder) {
#if defined(__linux__)
    struct statfs facts {};
    return statfs(folder.c_str(), &facts) == 0 && static_cast<long>(facts.f_type) == kProcessFileSystem;
#else
    (void)folder;
    return false;
#endif
}

// Whether the rule of protected links lets this process follow the link `link` in `folder`.
bool mayFollow(const struct stat& folder, const struct stat& link) {
    // Both bits are needed: a folder of mode 1777 counts as shared, one of mode 0755 does not.
    const bool shared = (folder.st_mode & S_ISVTX) != 0 && (folder.st_mode & S_IWOTH) != 0;
    return !shared || link.st_uid == geteuid() || link.st_uid == folder.st_uid;
}

}  // namespace

std::string joinFolderAndName(const std::string& folder, const std::string& name) {
    return folder == "/" ? "/" + name : folder + "/" + name;
}

FollowResult followPath(const std::string& path, FollowedPath& followed, std::string& problem) {
    followed = FollowedPath();
    if (path.empty()) return FollowResult::kFollowed;  // names no file
    Components at;
    at.absolute = !path.empty() && path[0] == '/';
    std::deque<std::string> rest;
    splitInto(path, rest);
    int links = 0;
    // Stays true while the components of a final link are walked, so the file they end at is
    // reported as reached through a link.
    bool lastThroughLink = false;
    while (!rest.empty()) {
        const std::string name = rest.front();
        rest.pop_front();
        const bool last = rest.empty();
        if (name == ".") continue;
        if (name == "..") {
            at.up();
            if (last) lastThroughLink = false;
            continue;
        }
        const std::string candidate = at.with(name);
        struct stat facts {};
        if (lstat(candidate.c_str(), &facts) != 0) {
            const int error = errno;
            if (error == ENOENT || error == ENOTDIR) {
                // Only the last name is absent, so its folder is there and a save can create the
                // file. Otherwise the rest of the path is appended unresolved: with no /a/b,
                // "/a/b/c" keeps its path and reports "/a/b" as missing.
                if (last && error == ENOENT) {
                    followed.path = candidate;
                    followed.throughLink = lastThroughLink;
                    return FollowResult::kFollowed;
                }
                followed.path = candidate;
                for (const std::string& more : rest) followed.path += "/" + more;
                followed.folderMissing = true;
                followed.missing = candidate;
                followed.throughLink = lastThroughLink;
                return FollowResult::kFollowed;
            }
            problem = "cannot look at " + printablePath(candidate) + ": " + std::strerror(error);
            return FollowResult::kFailed;
        }
        if (!S_ISLNK(facts.st_mode)) {
            if (!last && !S_ISDIR(facts.st_mode)) {
                followed.path = candidate;
                for (const std::string& more : rest) followed.path += "/" + more;
                followed.folderMissing = true;
                followed.missing = candidate;
                followed.missingIsNoFolder = true;
                return FollowResult::kFollowed;
            }
            at.names.push_back(name);
            if (last) {
                followed.path = at.text();
                followed.exists = true;
                followed.throughLink = lastThroughLink;
                followed.facts = facts;
                return FollowResult::kFollowed;
            }
            continue;
        }
        // The link's name is not added to `at`, so this is the folder that holds the link. Its
        // mode and owner decide whether the link may be followed.
        const std::string folder = at.text();
        struct stat folderFacts {};
        if (stat(folder.c_str(), &folderFacts) != 0) {
            problem = "cannot look at " + printablePath(folder) + ": " + std::strerror(errno);
            return FollowResult::kFailed;
        }
        if (!mayFollow(folderFacts, facts)) {
            problem = "not followed: a symbolic link in a sticky folder owned by another user";
            if (candidate != path) problem += " (" + printablePath(candidate) + ")";
            return FollowResult::kNotFollowed;
        }
        std::string target;
        // Links are counted over the whole walk, so a cycle ends at the 41st. readLink() is not
        // called then and errno says nothing, which is why ELOOP is given explicitly.
        if (++links > kMaxLinksFollowed || !readLink(candidate, target)) {
            problem = "cannot follow the symbolic link " + printablePath(candidate) + ": " +
                      std::strerror(links > kMaxLinksFollowed ? ELOOP : errno);
            return FollowResult::kFailed;
        }
        if (target.empty()) {
            problem = "cannot follow the symbolic link " + printablePath(candidate) + ": " + std::strerror(ENOENT);
            return FollowResult::kFailed;
        }
        // A link of the process file system that names no path stands for what it opens.
        if (target[0] != '/' && onProcessFileSystem(folder)) {
            // A target that exists as a relative path is followed like any other link. Only one
            // that names nothing is kept as the link itself, and stat() then describes what it
            // opens.
            struct stat beyond {};
            if (lstat(at.with(target).c_str(), &beyond) != 0 && errno == ENOENT) {
                if (!last) {
                    problem = "cannot look at " + printablePath(path) + ": " + std::strerror(ENOTDIR);
                    return FollowResult::kFailed;
                }
                followed.path = candidate;
                followed.throughLink = true;
                followed.exists = stat(candidate.c_str(), &followed.facts) == 0;
                return FollowResult::kFollowed;
            }
        }
        // An absolute target starts again from the root. A relative one goes on from the link's
        // folder: /a/l pointing to "../b" leads to /b.
        if (target[0] == '/') {
            at.absolute = true;
            at.names.clear();
        }
        splitInto(target, rest);
        // The components of the link stand where the link was: the last of them is the last.
        if (last) lastThroughLink = true;
    }
    // The path ended in a folder ("dir/", ".", "a/..").
    followed.path = at.text();
    // Paths whose last step was "." or ".." end here, and so does "/", which has no components at
    // all.
    if (lstat(followed.path.c_str(), &followed.facts) != 0) {
        problem = "cannot look at " + printablePath(followed.path) + ": " + std::strerror(errno);
        return FollowResult::kFailed;
    }
    followed.exists = true;
    followed.throughLink = lastThroughLink;
    return FollowResult::kFollowed;
}
