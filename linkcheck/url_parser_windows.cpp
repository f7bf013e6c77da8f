// The URL parser of urlmon (CreateUri, CoInternetCombineUrl), with the system's IdnToAscii for
// international host names. CreateUri is asked to keep the text as written; it still escapes a
// few characters itself (a space as %20), which gives the same address as escaping them later.
#include "url_parser.h"

#include <new>
#include <vector>

#include <windows.h>
#include <urlmon.h>
#include <shlwapi.h>

#include "text/wide_text.h"

namespace {

// An IUri, released with it.
class UriHandle {
public:
    UriHandle() = default;
    ~UriHandle() {
        if (mUri != nullptr) mUri->Release();
    }
    UriHandle(const UriHandle&) = delete;
    UriHandle& operator=(const UriHandle&) = delete;
    IUri** put() { return &mUri; }
    IUri* get() const { return mUri; }

    /// The property `what` as UTF-8, empty when the URI has none.
    std::string property(Uri_PROPERTY what) const {
        BSTR text = nullptr;
        const HRESULT result = mUri->GetPropertyBSTR(what, &text, 0);
        if (result == E_OUTOFMEMORY) throw std::bad_alloc();
        std::string value = result == S_OK && text != nullptr ? utf8Text(text, static_cast<int>(SysStringLen(text))) : "";
        SysFreeString(text);
        return value;
    }

private:
    IUri* mUri = nullptr;
};

constexpr DWORD kAsWritten = Uri_CREATE_NO_CANONICALIZE | Uri_CREATE_NO_DECODE_EXTRA_INFO;

bool isAscii(const std::string& text) {
    for (const char c : text)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

// `host` in its ASCII form; false when it has none.
bool asciiHost(const std::string& host, std::string& ascii) {
    if (isAscii(host)) {
        ascii = host;
        return true;
    }
    const std::wstring wide = wideText(host);
    const int length = IdnToAscii(0, wide.c_str(), static_cast<int>(wide.size()), nullptr, 0);
    if (length <= 0) return false;
    std::vector<wchar_t> out(static_cast<std::size_t>(length));
    if (IdnToAscii(0, wide.c_str(), static_cast<int>(wide.size()), out.data(), length) != length) return false;
    ascii = utf8Text(out.data(), length);
    return true;
}

// The text after the first character, where `text` starts with `mark` ("?" of a query).
std::string without(const std::string& text, char mark) {
    return !text.empty() && text[0] == mark ? text.substr(1) : text;
}

}  // namespace

UrlParse parseWebUrl(const std::string& text, UrlParts& parts) {
    parts = UrlParts();
    UriHandle uri;
    const HRESULT result = CreateUri(wideText(text).c_str(), kAsWritten, 0, uri.put());
    if (result == E_OUTOFMEMORY) throw std::bad_alloc();
    if (result != S_OK) return UrlParse::kMalformed;
    parts.scheme = uri.property(Uri_PROPERTY_SCHEME_NAME);
    parts.userInfo = uri.property(Uri_PROPERTY_USER_INFO);
    DWORD hostType = Uri_HOST_UNKNOWN;
    uri.get()->GetHostType(&hostType);
    parts.hostIsIpLiteral = hostType == Uri_HOST_IPV6;
    if (!asciiHost(uri.property(Uri_PROPERTY_HOST), parts.host)) return UrlParse::kBadHost;
    DWORD port = 0;
    if (uri.get()->GetPort(&port) == S_OK) parts.port = std::to_string(port);
    parts.path = uri.property(Uri_PROPERTY_PATH);
    parts.query = without(uri.property(Uri_PROPERTY_QUERY), '?');
    parts.fragment = without(uri.property(Uri_PROPERTY_FRAGMENT), '#');
    return UrlParse::kOk;
}

bool resolveReference(const std::string& base, const std::string& reference, std::string& resolved) {
    std::vector<wchar_t> out(4096);
    DWORD length = 0;
    const std::wstring wideBase = wideText(base), wideReference = wideText(reference);
    HRESULT result = CoInternetCombineUrl(wideBase.c_str(), wideReference.c_str(), URL_DONT_SIMPLIFY, out.data(),
                                          static_cast<DWORD>(out.size()), &length, 0);
    if (result == E_POINTER && length > out.size() && length < (1u << 20)) {
        out.resize(length + 1);
        result = CoInternetCombineUrl(wideBase.c_str(), wideReference.c_str(), URL_DONT_SIMPLIFY, out.data(),
                                      static_cast<DWORD>(out.size()), &length, 0);
    }
    if (result != S_OK) return false;
    resolved = utf8Text(out.data());
    return !resolved.empty();
}
