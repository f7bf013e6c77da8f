#include "linkcheck/target_check.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <string_view>

#include "local_files.h"
#include "url_parser.h"
#include "url_text.h"

namespace {

bool isAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isAsciiDigit(char c) { return c >= '0' && c <= '9'; }
bool isSeparator(char c) { return c == '/' || c == '\\'; }

// The length of the scheme that `name` starts with (a letter, then letters, digits, "+", "-"
// or ".", then the ":"), 0 when it does not start as a URL does. Only to tell a URL from a path;
// what follows the colon is the parser's.
std::size_t schemeLength(const std::string& name) {
    if (name.empty() || !isAsciiLetter(name[0])) return 0;
    for (std::size_t i = 1; i < name.size(); ++i) {
        const char c = name[i];
        if (c == ':') return i;
        if (!isAsciiLetter(c) && !isAsciiDigit(c) && c != '+' && c != '-' && c != '.') return 0;
    }
    return 0;
}

// A drive letter and its colon, as a Windows path starts: "C:\plans", "c:/plans", "C:plans".
bool isWindowsDrive(const std::string& text) { return text.size() >= 2 && isAsciiLetter(text[0]) && text[1] == ':'; }

// What kind of Windows path `name` is, null when it is none: a drive path, a network (UNC)
// path ("\\server\share"), a path from the root of the drive ("\plans").
const char* windowsPathKind(const std::string& name) {
    if (isWindowsDrive(name)) return "a Windows drive path";
    if (name.size() >= 2 && name[0] == '\\' && isSeparator(name[1])) return "a Windows network (UNC) path";
    if (!name.empty() && name[0] == '\\') return "a Windows path from the root of its drive";
    return nullptr;
}

void broken(TargetCheck& result, std::string problem) {
    result.verdict = TargetVerdict::kBroken;
    result.problem = std::move(problem);
    result.href.clear();
    result.address.clear();
}

void addNote(TargetCheck& result, const std::string& note) {
    if (note.empty()) return;
    if (!result.note.empty()) result.note += "; ";
    result.note += note;
}

void notChecked(TargetCheck& result, const std::string& why) {
    result.verdict = TargetVerdict::kNotChecked;
    addNote(result, "not checked here: " + why);
}

// The note of a name that is not strict RFC 3986, read as `readAs`.
void notStrict(TargetCheck& result, const std::string& faults, const std::string& readAs) {
    if (faults.empty()) return;
    addNote(result, "not strict RFC 3986 (" + faults + "); read as " + readAs);
}

// A control character refuses any URL: no parser reads it the same way.
bool refuseControls(const std::string& name, TargetCheck& result) {
    const std::size_t at = firstControlCharacter(name);
    if (at == std::string::npos) return false;
    broken(result, "not a valid URL: a control character at character " + std::to_string(at + 1));
    return true;
}

// http, https and ftp: split by the platform's parser, a host needed.
void checkWebUrl(const std::string& name, std::size_t schemeEnd, const TargetCheckOptions& options,
                 TargetCheck& result) {
    result.kind = TargetKind::kUrl;
    if (refuseControls(name, result)) return;
    if (name.compare(schemeEnd + 1, 2, "//") != 0) {
        broken(result, "no host");
        return;
    }
    // A plain address has a host a request can look up and is strict, so that its href is the
    // name itself: when its address is not wanted, nothing more is to be said of it.
    if (!options.addresses && isPlainWebUrl(name)) {
        if (options.hrefs) result.href = name;
        return;
    }
    std::string escaped;
    const std::string& text = name.find('%') == std::string::npos ? name : (escaped = escapeLonePercents(name));
    UrlParts parts;
    switch (splitPlainWebUrl(text, parts) ? UrlParse::kOk : parseWebUrl(text, parts)) {
    case UrlParse::kOk: break;
    case UrlParse::kMalformed: broken(result, "not a valid URL"); return;
    case UrlParse::kBadHost: broken(result, "not a valid URL: a bad host name"); return;
    }
    if (parts.host.empty()) {
        broken(result, "no host");
        return;
    }
    // A name a request can look up: letters, digits, hyphens, underscores and dots. An IP
    // literal is the parser's to judge.
    if (!parts.hostIsIpLiteral) {
        for (const char c : parts.host) {
            if (!isAsciiLetter(c) && !isAsciiDigit(c) && c != '-' && c != '_' && c != '.') {
                broken(result, "not a valid URL: a bad host name");
                return;
            }
        }
    }
    parts.scheme = lowerAscii(parts.scheme);
    if (options.addresses) result.address = requestAddress(parts);
    const std::string faults = strictnessFaults(name);
    if (faults.empty()) {
        if (options.hrefs) result.href = name;
        return;
    }
    const std::string readAs = linkAddress(parts);
    notStrict(result, faults, readAs);
    if (options.hrefs) result.href = readAs;
}

bool isMailAddress(const std::string& address) {
    const std::size_t at = address.rfind('@');
    return at != std::string::npos && at > 0 && at + 1 < address.size();
}

// mailto: one address at least, in its path (separated by commas) or in a "to" field of its
// query, and every address one.
void checkMailto(const std::string& name, std::size_t schemeEnd, TargetCheck& result) {
    result.kind = TargetKind::kMailto;
    if (refuseControls(name, result)) return;
    std::string rest = name.substr(schemeEnd + 1);
    rest = rest.substr(0, rest.find('#'));
    const std::size_t question = rest.find('?');
    const std::string path = rest.substr(0, question);
    const std::string query = question == std::string::npos ? std::string() : rest.substr(question + 1);

    std::vector<std::string> addresses;
    for (std::size_t start = 0; !path.empty() && start <= path.size();) {
        const std::size_t comma = std::min(path.find(',', start), path.size());
        addresses.push_back(path.substr(start, comma - start));
        start = comma + 1;
    }
    for (std::size_t start = 0; !query.empty() && start <= query.size();) {
        const std::size_t amp = std::min(query.find('&', start), query.size());
        const std::string field = query.substr(start, amp - start);
        const std::size_t equals = field.find('=');
        if (equals != std::string::npos && lowerAscii(field.substr(0, equals)) == "to") {
            const std::string to = field.substr(equals + 1);
            for (std::size_t s = 0; s <= to.size();) {
                const std::size_t comma = std::min(to.find(',', s), to.size());
                addresses.push_back(to.substr(s, comma - s));
                s = comma + 1;
            }
        }
        start = amp + 1;
    }
    const std::string faults = strictnessFaults(name);
    result.href = faults.empty() ? name : "mailto:" + escapedQuery(escapeLonePercents(name.substr(schemeEnd + 1)));
    bool any = false;
    for (const std::string& written : addresses) {
        if (written.empty()) continue;
        std::string address;
        if (!percentDecoded(written, address) || !isMailAddress(address)) {
            broken(result, "not an e-mail address: " + written);
            return;
        }
        any = true;
    }
    if (!any) {
        broken(result, "no address");
        return;
    }
    notStrict(result, faults, result.href);
}

// Whether `path` starts with `start` (the Windows side of a mapping), letter case and the two
// slashes alike, at a folder's boundary; then `rest` is what follows.
bool startsWithWindowsPath(const std::string& path, const std::string& start, std::string& rest) {
    // A root path's mapping is not a share's, nor the other way round.
    if (path.size() < start.size() || windowsPathKind(path) != windowsPathKind(start)) return false;
    for (std::size_t i = 0; i < start.size(); ++i) {
        const char a = path[i], b = start[i];
        if (isSeparator(a) && isSeparator(b)) continue;
        if (lowerAscii(std::string(1, a)) != lowerAscii(std::string(1, b))) return false;
    }
    const bool boundary = start.empty() || isSeparator(start.back()) || path.size() == start.size() ||
                          isSeparator(path[start.size()]) || (start.size() == 2 && start[1] == ':');
    if (!boundary) return false;
    rest = path.substr(start.size());
    while (!rest.empty() && isSeparator(rest[0])) rest.erase(0, 1);
    return true;
}

}  // namespace

const char* targetKindName(TargetKind kind) {
    switch (kind) {
    case TargetKind::kUrl: return "url";
    case TargetKind::kFile: return "file";
    case TargetKind::kMailto: return "mailto";
    case TargetKind::kNone: return "none";
    case TargetKind::kUnknown: return "unknown";
    }
    return "unknown";
}

bool parsePathMapping(const std::string& text, PathMapping& mapping, std::string& problem) {
    const std::size_t equals = text.find('=');
    if (equals == std::string::npos || equals == 0 || equals + 1 == text.size()) {
        problem = "--map " + text + ": not PREFIX=DIR (for example 'P:\\=/mnt/projects/')";
        return false;
    }
    mapping.windowsStart = text.substr(0, equals);
    mapping.folder = text.substr(equals + 1);
    if (windowsPathKind(mapping.windowsStart) == nullptr) {
        problem = "--map " + text + ": " + mapping.windowsStart +
                  " is no start of a Windows drive, network (UNC) or root path";
        return false;
    }
    return true;
}

TargetChecker::TargetChecker(TargetCheckOptions options) : mOptions(std::move(options)) {}
TargetChecker::TargetChecker(std::string baseFolder) { mOptions.baseFolder = std::move(baseFolder); }
TargetChecker::~TargetChecker() = default;

TargetChecker::LookupEntry* TargetChecker::findLookup(const std::string& path, std::size_t hash, std::size_t& slot) {
    const std::size_t mask = mLookupSlots.size() - 1;
    for (slot = hash & mask;; slot = (slot + 1) & mask) {
        const std::uint32_t number = mLookupSlots[slot];
        if (number == 0) return nullptr;
        LookupEntry& entry = mLookupEntries[number - 1];
        if (entry.hash == hash && entry.size == path.size() &&
            std::memcmp(mLookupPaths.data() + entry.from, path.data(), path.size()) == 0)
            return &entry;
    }
}

const TargetChecker::Lookup& TargetChecker::lookUp(const std::string& path, std::size_t relativeFrom) {
    const std::size_t hash = std::hash<std::string_view>()(std::string_view(path));
    std::size_t slot = 0;
    if (!mLookupSlots.empty())
        if (LookupEntry* found = findLookup(path, hash, slot)) return found->lookup;

    // Looked up before anything is kept, so that a failure keeps nothing.
    Lookup lookup;
    if (relativeFrom != std::string::npos && mBase == nullptr) mBase = std::make_unique<LookupFolder>(mOptions.baseFolder);
    switch (relativeFrom != std::string::npos ? mBase->lookUp(path, relativeFrom, lookup.failure)
                                              : lookUpPath(path, lookup.failure)) {
    case LookupResult::kFound: lookup.found = true, lookup.failure.clear(); break;
    case LookupResult::kNotFound: lookup.failure.clear(); break;
    case LookupResult::kFailed: lookup.failure = "cannot be looked up: " + path + ": " + lookup.failure; break;
    }

    // At most half the slots taken; the table doubles (built beside the old one) before more.
    if ((mLookupEntries.size() + 1) * 2 > mLookupSlots.size()) {
        std::vector<std::uint32_t> slots(std::max<std::size_t>(64, mLookupSlots.size() * 2), 0);
        const std::size_t mask = slots.size() - 1;
        for (std::size_t n = 0; n < mLookupEntries.size(); ++n) {
            std::size_t at = mLookupEntries[n].hash & mask;
            while (slots[at] != 0) at = (at + 1) & mask;
            slots[at] = static_cast<std::uint32_t>(n + 1);
        }
        mLookupSlots.swap(slots);
        findLookup(path, hash, slot);
    }
    const std::size_t from = mLookupPaths.size();
    mLookupPaths.append(path);
    try {
        mLookupEntries.push_back(LookupEntry{hash, from, path.size(), std::move(lookup)});
    } catch (...) {
        mLookupPaths.resize(from);  // no answer is kept for a path that was not kept
        throw;
    }
    mLookupSlots[slot] = static_cast<std::uint32_t>(mLookupEntries.size());
    return mLookupEntries.back().lookup;
}

std::string TargetChecker::problemOf(const std::string& path, const Lookup& lookup) {
    return lookup.failure.empty() ? "not found: " + path : lookup.failure;
}

void TargetChecker::checkPath(const std::string& path, TargetCheck& result) {
    const bool absolute = isAbsolutePath(path);
    if (!absolute) joinPath(mOptions.baseFolder, path, mJoined);
    const std::string& full = absolute ? path : mJoined;
    const Lookup& lookup = lookUp(full, absolute ? std::string::npos : mJoined.size() - path.size());
    if (!lookup.found) {
        // Written into the problem's own storage: most broken targets of a drawing are paths.
        if (lookup.failure.empty()) {
            result.verdict = TargetVerdict::kBroken;
            result.problem.assign("not found: ").append(full);
            result.href.clear();
            result.address.clear();
        } else {
            broken(result, lookup.failure);
        }
        return;
    }
    if (result.href.empty() && mOptions.hrefs) setFileUrl(full, result.href);
}

bool TargetChecker::mapped(const std::string& path, std::string& local) const {
    const PathMapping* best = nullptr;
    std::string bestRest;
    for (const PathMapping& mapping : mOptions.mappings) {
        std::string rest;
        if (startsWithWindowsPath(path, mapping.windowsStart, rest) &&
            (best == nullptr || mapping.windowsStart.size() > best->windowsStart.size())) {
            best = &mapping;
            bestRest = rest;
        }
    }
    if (best == nullptr) return false;
    local = bestRest.empty() ? best->folder : joinedPath(best->folder, bestRest);
    return true;
}

void TargetChecker::checkWindowsPath(const std::string& path, const char* what, TargetCheck& result) {
    std::string local;
    if (mapped(path, local)) {
        checkPath(local, result);
        return;
    }
    if (windowsPathsAreLocal()) {
        const Lookup& lookup = lookUp(path);
        if (!lookup.found) broken(result, problemOf(path, lookup));
        else if (result.href.empty() && mOptions.hrefs) result.href = fileUrlOf(path);
        return;
    }
    notChecked(result, std::string(what) + " (a --map PREFIX=DIR maps it to a folder)");
}

// file: its host and path; a file of this machine (no host, or "localhost") is looked up, a
// drive path or another host's file as a Windows path.
void TargetChecker::checkFileUrl(const std::string& name, TargetCheck& result) {
    result.kind = TargetKind::kFile;
    if (refuseControls(name, result)) return;
    std::string rest = name.substr(5);  // after "file:"
    rest = rest.substr(0, rest.find_first_of("?#"));
    std::string host;
    bool authority = false;
    if (rest.compare(0, 2, "//") == 0) {
        authority = true;
        const std::size_t slash = rest.find('/', 2);
        host = rest.substr(2, slash == std::string::npos ? std::string::npos : slash - 2);
        rest = slash == std::string::npos ? std::string() : rest.substr(slash);
    }
    if (rest.empty() || (!authority && rest[0] != '/')) {
        broken(result, "a file URL needs an absolute path");
        return;
    }
    std::string path;
    if (!percentDecoded(rest, path)) {
        broken(result, "not a valid file path (it holds a zero byte)");
        return;
    }
    const std::string faults = strictnessFaults(name);
    const std::string written = "file://" + host + escapedPath(escapeLonePercents(rest));
    result.href = faults.empty() ? name : written;
    notStrict(result, faults, written);
    host = lowerAscii(host);
    if (!host.empty() && host != "localhost") {
        std::string unc = "\\\\" + host;
        for (const char c : path) unc += c == '/' ? '\\' : c;
        checkWindowsPath(unc, ("a file on the host " + host).c_str(), result);
        return;
    }
    // "/C:/plans/a.pdf" is the drive path "C:/plans/a.pdf".
    if (path.size() >= 3 && isWindowsDrive(path.substr(1)) && (path.size() == 3 || isSeparator(path[3]))) {
        std::string drivePath;
        for (const char c : path.substr(1)) drivePath += c == '/' ? '\\' : c;
        checkWindowsPath(drivePath, "a Windows drive path", result);
        return;
    }
    if (windowsPathsAreLocal()) {
        std::string local;
        for (const char c : path) local += c == '/' ? '\\' : c;
        checkWindowsPath(local, "a Windows path from the root of its drive", result);
        return;
    }
    checkPath(path, result);
}

TargetCheck TargetChecker::check(const std::string& name) {
    TargetCheck result;
    check(name, result);
    return result;
}

void TargetChecker::check(const std::string& name, TargetCheck& result) {
    result.kind = TargetKind::kNone;
    result.verdict = TargetVerdict::kOk;
    result.problem.clear();
    result.note.clear();
    result.href.clear();
    result.address.clear();
    classify(name, result);
    if (!mOptions.hrefs) result.href.clear();
}

void TargetChecker::classify(const std::string& name, TargetCheck& result) {
    if (name.empty()) {
        result.kind = TargetKind::kNone;
        broken(result, "no target");
        return;
    }
    result.kind = TargetKind::kFile;
    if (const char* what = windowsPathKind(name)) {
        checkWindowsPath(name, what, result);
        return;
    }
    const std::size_t schemeEnd = schemeLength(name);
    if (schemeEnd == 0) {
        checkPath(name, result);
        return;
    }
    const std::string scheme = lowerAscii(name.substr(0, schemeEnd));
    if (scheme == "http" || scheme == "https" || scheme == "ftp") checkWebUrl(name, schemeEnd, mOptions, result);
    else if (scheme == "mailto") checkMailto(name, schemeEnd, result);
    else if (scheme == "file") checkFileUrl(name, result);
    else {
        result.kind = TargetKind::kUnknown;
        notChecked(result, "the scheme " + scheme);
    }
}
