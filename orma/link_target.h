// A hyperlink's name, its target, classified and checked without any network access. A name
// that starts as a URL does ("scheme:" and the rest) is parsed as RFC 3986 has it (uriparser)
// and checked for its form: http, https and ftp need a host, mailto an address, and a file: URL
// names a local path. Any other name is a local path, absolute or relative to a base folder,
// and a local path must exist. What cannot be looked up on this machine, Windows drive and UNC
// paths, a file on another host, a URL of a scheme the check does not know, is classified and
// reported as not checked here, which is not broken.
// Threads: a TargetChecker belongs to one thread at a time.
#pragma once

#include <string>
#include <unordered_map>

enum class TargetKind { kUrl, kFile, kMailto, kNone, kUnknown };

/// "url", "file", "mailto", "none", "unknown".
const char* targetKindName(TargetKind kind);

enum class TargetVerdict {
    kOk,          // leads somewhere as far as can be seen here: a URL of the right form, a path that exists
    kBroken,      // cannot lead anywhere; the reason is the problem
    kNotChecked,  // cannot be checked on this machine; the reason says why
};

struct TargetCheck {
    /// url: an http, https or ftp URL; file: a file: URL or a local path; mailto; none: no name;
    /// unknown: a URL of any other scheme.
    TargetKind kind = TargetKind::kNone;
    TargetVerdict verdict = TargetVerdict::kOk;
    /// For kBroken the problem ("no host", "not found: /plans/door.pdf"), for kNotChecked why it
    /// is not checked ("a Windows drive path"), empty for kOk.
    std::string reason;
    /// What a page may link to for this name, empty when nothing: the name itself when it is a
    /// URL of http, https, ftp, mailto or file that is not broken, the file: URL of a local path
    /// that was found. Always a URI as uriparser read or wrote it, so only URI characters.
    std::string href;

    bool broken() const { return verdict == TargetVerdict::kBroken; }
};

class TargetChecker {
public:
    /// Relative local paths are looked up in `baseFolder`, which should be absolute so that
    /// problems name full paths.
    explicit TargetChecker(std::string baseFolder);

    /// Classifies `name` and checks it. Each path is looked up on the file system once; a later
    /// check of the same path takes the answer of the first.
    TargetCheck check(const std::string& name);

    const std::string& baseFolder() const { return mBase; }

private:
    struct Lookup {
        bool found;
        std::string problem;  // when not found
    };
    /// Whether `path` (absolute) exists, as a file, a folder or anything else a link may open.
    const Lookup& lookUp(const std::string& path);
    /// Checks the local `path`: broken when it cannot be found, else given its file: URL as
    /// the href unless `result` has one already.
    void checkLocalPath(const std::string& path, TargetCheck& result);

    std::string mBase;
    std::unordered_map<std::string, Lookup> mLookups;
};
