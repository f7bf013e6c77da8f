// A hyperlink's name, its target, classified as browsers and the drawing host read it and
// checked on this machine, without any network access.
//
// A name that starts as a URL does ("scheme:" and the rest) is a URL. http, https and ftp URLs
// are split by the platform's URL parser (url_parser.h): spaces, characters outside ASCII,
// percent escapes mixed with raw characters and international host names are read as a browser
// reads them, and such a name gets a note that it is not strict RFC 3986 and the address it
// stands for. A file: URL names a path (its escapes decoded), a mailto: URL addresses. Any other
// name is a path: absolute, or relative to the base folder, with either slash. Windows drive
// and network (UNC) paths are looked up where the file system knows them (on Windows), or
// through a mapping of their start to a folder (PathMapping); elsewhere they are "not checked
// here", which is a note and not broken. A path must exist, as a file, a folder or anything a
// link may open.
// Threads: a TargetChecker belongs to one thread at a time.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

enum class TargetKind { kUrl, kFile, kMailto, kNone, kUnknown };

/// "url", "file", "mailto", "none", "unknown".
const char* targetKindName(TargetKind kind);

enum class TargetVerdict {
    kOk,          // leads somewhere as far as can be seen here: a URL of the right form, a path that exists
    kBroken,      // cannot lead anywhere; `problem` says why
    kNotChecked,  // cannot be checked on this machine; `note` says why
};

struct TargetCheck {
    /// url: an http, https or ftp URL; file: a file: URL or a path; mailto; none: no name;
    /// unknown: a URL of any other scheme.
    TargetKind kind = TargetKind::kNone;
    TargetVerdict verdict = TargetVerdict::kOk;
    /// For kBroken the problem ("no host", "not found: /plans/door.pdf"), else empty.
    std::string problem;
    /// What is worth saying but not broken, else empty: why it is not checked here ("not
    /// checked here: a Windows drive path"), that the name is not strict RFC 3986 and what it
    /// was read as. Several are joined with "; ".
    std::string note;
    /// What a page may link to for this name, empty when nothing: a URL of http, https, ftp,
    /// mailto or file that is not broken, the file: URL of a path that was found. Only ASCII
    /// characters a URI may hold.
    std::string href;
    /// For a kUrl that is not broken: the address a request asks for, the same for every way
    /// of writing it: scheme and host in lower case (an international host in its ASCII form),
    /// the port only when it is not the scheme's own, the path ("/" at least) and the query
    /// with the bytes a request cannot carry percent-escaped, no fragment.
    std::string address;

    bool broken() const { return verdict == TargetVerdict::kBroken; }
};

/// A start of Windows paths looked up in a folder of this machine instead: "P:\" for the drive
/// P, "\\server\share" for a share. Matched without regard to letter case, a slash and a
/// backslash alike, at a folder's boundary; the longest matching start wins.
struct PathMapping {
    std::string windowsStart;
    std::string folder;
};

/// Reads "PREFIX=DIR" as --map takes it (the first "=" ends the prefix). False, with
/// `problem`, for a text without "=" or with an empty side, or a prefix that is no drive, UNC or
/// root path.
bool parsePathMapping(const std::string& text, PathMapping& mapping, std::string& problem);

struct TargetCheckOptions {
    /// Relative paths are looked up in it; absolute, so that problems name full paths.
    std::string baseFolder;
    std::vector<PathMapping> mappings;
    /// What a check gives beyond its verdict, problem and note: TargetCheck::href (what a page
    /// links to) and TargetCheck::address (what a request asks for). Left empty when not
    /// wanted; a note that names what a name was read as names it either way.
    bool hrefs = true;
    bool addresses = true;
};

class LookupFolder;

class TargetChecker {
public:
    explicit TargetChecker(TargetCheckOptions options);
    explicit TargetChecker(std::string baseFolder);
    ~TargetChecker();
    TargetChecker(const TargetChecker&) = delete;
    TargetChecker& operator=(const TargetChecker&) = delete;

    /// Classifies `name` and checks it. Each path is looked up on the file system once; a later
    /// check of the same path takes the answer of the first.
    TargetCheck check(const std::string& name);
    /// The same, into `result`, whose texts keep their storage: for a caller that checks many
    /// names one after another. `name` is none of `result`'s texts.
    void check(const std::string& name, TargetCheck& result);

    const std::string& baseFolder() const { return mOptions.baseFolder; }

private:
    /// check(), with whatever href the name has.
    void classify(const std::string& name, TargetCheck& result);

    struct Lookup {
        bool found = false;
        std::string failure;  // why it could not be looked up, empty when it was
    };
    /// `relativeFrom`: where the relative path joined onto the base folder starts in `path`,
    /// npos for a path that is not one.
    const Lookup& lookUp(const std::string& path, std::size_t relativeFrom = std::string::npos);
    /// The problem of a path that was not found.
    static std::string problemOf(const std::string& path, const Lookup& lookup);
    void checkPath(const std::string& path, TargetCheck& result);
    void checkWindowsPath(const std::string& path, const char* what, TargetCheck& result);
    void checkFileUrl(const std::string& name, TargetCheck& result);
    bool mapped(const std::string& path, std::string& local) const;

    TargetCheckOptions mOptions;
    // The answers by path, each path's bytes in one text and its entry found through an
    // open-addressed table of entry numbers, so that a look-up touches few places and an
    // answer adds no node of its own.
    struct LookupEntry {
        std::size_t hash;
        std::size_t from, size;  // the path in mLookupPaths
        Lookup lookup;
    };
    /// The entry of `path` with the hash `hash`, or null; `slot` is where it is or would go.
    LookupEntry* findLookup(const std::string& path, std::size_t hash, std::size_t& slot);
    std::string mLookupPaths;
    std::vector<LookupEntry> mLookupEntries;
    std::vector<std::uint32_t> mLookupSlots;  // an entry's number + 1, 0 for none; a power of two long
    std::string mJoined;  // a relative path joined onto the base folder, kept for its storage
    std::unique_ptr<LookupFolder> mBase;  // the base folder, opened at its first look-up
};
