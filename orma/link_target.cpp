#include "link_target.h"

#include <cstring>
#include <filesystem>
#include <memory>
#include <new>
#include <system_error>
#include <vector>

#include <uriparser/Uri.h>

namespace fs = std::filesystem;

namespace {

bool isAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isAsciiDigit(char c) { return c >= '0' && c <= '9'; }

std::string lowerAscii(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// The length of the scheme that `name` starts with (RFC 3986: a letter, then letters, digits,
// "+", "-" or ".", then the ":"), 0 when it does not start as a URL does.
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

std::string textOf(const UriTextRangeA& range) {
    return range.first != nullptr ? std::string(range.first, range.afterLast) : std::string();
}

// `text` with its percent escapes decoded (a "+" stays a "+"); false when that gives a zero
// byte, which no path or address may hold.
bool percentDecoded(std::string text, std::string& decoded) {
    text.push_back('\0');
    const char* end = uriUnescapeInPlaceExA(&text[0], URI_FALSE, URI_BR_DONT_TOUCH);
    text.resize(static_cast<std::size_t>(end - text.data()));
    if (std::memchr(text.data(), '\0', text.size()) != nullptr) return false;
    decoded = std::move(text);
    return true;
}

// A URI parsed by uriparser, freed with it. Memory that runs out while it parses is
// std::bad_alloc, as everywhere in orma, and not a URL that does not parse.
class ParsedUri {
public:
    explicit ParsedUri(const std::string& text) {
        const char* error = nullptr;
        const int result = uriParseSingleUriExA(&mUri, text.data(), text.data() + text.size(), &error);
        if (result == URI_ERROR_MALLOC) throw std::bad_alloc();
        mParsed = result == URI_SUCCESS;
        if (!mParsed) mErrorAt = error != nullptr ? static_cast<std::size_t>(error - text.data()) : 0;
    }
    ~ParsedUri() {
        if (mParsed) uriFreeUriMembersA(&mUri);
    }
    ParsedUri(const ParsedUri&) = delete;
    ParsedUri& operator=(const ParsedUri&) = delete;

    bool parsed() const { return mParsed; }
    /// Where the parse stopped, 0 for the first character.
    std::size_t errorAt() const { return mErrorAt; }
    const UriUriA& uri() const { return mUri; }
    /// Whether the URI has an authority with a host that is not empty (a name or an IP literal).
    bool hasHost() const {
        return mUri.hostText.first != nullptr && mUri.hostText.afterLast != mUri.hostText.first;
    }
    /// The path's text as written, segments and their slashes, without a leading slash.
    std::string pathText() const {
        if (mUri.pathHead == nullptr) return std::string();
        return std::string(mUri.pathHead->text.first, mUri.pathTail->text.afterLast);
    }

private:
    UriUriA mUri{};
    bool mParsed = false;
    std::size_t mErrorAt = 0;
};

std::string notAValidUrl(const ParsedUri& uri) {
    return "not a valid URL (at character " + std::to_string(uri.errorAt() + 1) + ")";
}

// An address of a mailto: URL: something, an "@", then a domain.
bool isMailAddress(const std::string& address) {
    const std::size_t at = address.rfind('@');
    return at != std::string::npos && at > 0 && at + 1 < address.size();
}

void broken(TargetCheck& result, std::string problem) {
    result.verdict = TargetVerdict::kBroken;
    result.reason = std::move(problem);
    result.href.clear();
}

void notChecked(TargetCheck& result, std::string why) {
    result.verdict = TargetVerdict::kNotChecked;
    result.reason = std::move(why);
}

// mailto: needs at least one address, in its path (separated by commas) or in a "to" field,
// and every address must be one.
void checkMailto(const std::string& name, const ParsedUri& uri, TargetCheck& result) {
    std::vector<std::string> addresses;
    const std::string path = uri.pathText();
    std::size_t start = 0;
    while (!path.empty() && start <= path.size()) {
        const std::size_t comma = std::min(path.find(',', start), path.size());
        addresses.push_back(path.substr(start, comma - start));
        start = comma + 1;
    }
    const UriTextRangeA& query = uri.uri().query;
    if (query.first != nullptr) {
        UriQueryListA* fields = nullptr;
        int count = 0;
        const int result =
            uriDissectQueryMallocExA(&fields, &count, query.first, query.afterLast, URI_FALSE, URI_BR_DONT_TOUCH);
        if (result == URI_ERROR_MALLOC) throw std::bad_alloc();
        // The list is freed however copying its addresses out ends.
        const std::unique_ptr<UriQueryListA, void (*)(UriQueryListA*)> owned(fields, uriFreeQueryListA);
        for (const UriQueryListA* field = fields; field != nullptr; field = field->next)
            if (lowerAscii(field->key) == "to" && field->value != nullptr) addresses.emplace_back(field->value);
    }
    result.href = name;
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
    if (!any) broken(result, "no address");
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

TargetChecker::TargetChecker(std::string baseFolder) : mBase(std::move(baseFolder)) {}

const TargetChecker::Lookup& TargetChecker::lookUp(const std::string& path) {
    const auto known = mLookups.find(path);
    if (known != mLookups.end()) return known->second;
    std::error_code error;
    const fs::file_status status = fs::status(path, error);
    Lookup lookup{true, std::string()};
    if (status.type() == fs::file_type::not_found || error == std::errc::no_such_file_or_directory ||
        error == std::errc::not_a_directory) {
        lookup = {false, "not found: " + path};
    } else if (error) {
        lookup = {false, "cannot be looked up: " + path + ": " + error.message()};
    }
    return mLookups.emplace(path, std::move(lookup)).first->second;
}

void TargetChecker::checkLocalPath(const std::string& path, TargetCheck& result) {
    const Lookup& lookup = lookUp(path);
    if (!lookup.found) {
        broken(result, lookup.problem);
        return;
    }
    if (!result.href.empty()) return;
    // The file: URL of the path: "file://", then the path with each character that a URI may
    // not hold escaped, three characters at most for one.
    std::vector<char> uri(3 * path.size() + 8);
    if (uriUnixFilenameToUriStringA(path.c_str(), uri.data()) == URI_SUCCESS) result.href = uri.data();
}

TargetCheck TargetChecker::check(const std::string& name) {
    TargetCheck result;
    if (name.empty()) {
        result.kind = TargetKind::kNone;
        broken(result, "no target");
        return result;
    }
    result.kind = TargetKind::kFile;
    if (isWindowsDrive(name)) {
        notChecked(result, "a Windows drive path");
        return result;
    }
    if (name[0] == '\\') {
        notChecked(result, name.size() > 1 && name[1] == '\\' ? "a Windows network (UNC) path"
                                                               : "a Windows path from the root of its drive");
        return result;
    }

    const std::size_t schemeEnd = schemeLength(name);
    if (schemeEnd == 0) {
        // A local path. Drawings come from Windows hosts as often as not, where a backslash
        // separates folders; on this machine a slash does.
        std::string path = name;
        for (char& c : path)
            if (c == '\\') c = '/';
        checkLocalPath(path[0] == '/' ? path : (fs::path(mBase) / path).string(), result);
        return result;
    }

    const std::string scheme = lowerAscii(name.substr(0, schemeEnd));
    const ParsedUri uri(name);
    if (scheme == "http" || scheme == "https" || scheme == "ftp") {
        result.kind = TargetKind::kUrl;
        if (!uri.parsed()) broken(result, notAValidUrl(uri));
        else if (!uri.hasHost()) broken(result, "no host");
        else result.href = name;
        return result;
    }
    if (scheme == "mailto") {
        result.kind = TargetKind::kMailto;
        if (!uri.parsed()) broken(result, notAValidUrl(uri));
        else checkMailto(name, uri, result);
        return result;
    }
    if (scheme != "file") {
        result.kind = TargetKind::kUnknown;
        if (!uri.parsed()) broken(result, notAValidUrl(uri));
        else notChecked(result, "the scheme " + scheme);
        return result;
    }

    // file: an absolute path, on this machine when the host is empty or "localhost".
    if (!uri.parsed()) {
        broken(result, notAValidUrl(uri));
        return result;
    }
    const std::string host = lowerAscii(textOf(uri.uri().hostText));
    const bool hasAuthority = uri.uri().hostText.first != nullptr;
    if (uri.uri().pathHead == nullptr || (!hasAuthority && !uri.uri().absolutePath)) {
        broken(result, "a file URL needs an absolute path");
        return result;
    }
    result.href = name;
    if (!host.empty() && host != "localhost") {
        notChecked(result, "a file on the host " + host);
        return result;
    }
    std::string path;
    for (const UriPathSegmentA* segment = uri.uri().pathHead; segment != nullptr; segment = segment->next) {
        std::string decoded;
        if (!percentDecoded(textOf(segment->text), decoded)) {
            broken(result, "not a valid file path (it holds a zero byte)");
            return result;
        }
        if (segment == uri.uri().pathHead && isWindowsDrive(decoded)) {
            notChecked(result, "a Windows drive path");
            return result;
        }
        path += "/" + decoded;
    }
    checkLocalPath(path, result);
    return result;
}
