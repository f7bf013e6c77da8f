// The URL parser of libcurl's URL API. Hosts come out in their ASCII form through libcurl's
// international names (libidn2), which read the name in the thread's locale: the conversion
// runs under a UTF-8 locale of its own, since drawings hold UTF-8 whatever the process's locale.
#include "url_parser.h"

#include <clocale>
#include <memory>
#include <new>

#include <curl/curl.h>
#include <locale.h>

namespace {

struct UrlDeleter {
    void operator()(CURLU* url) const { curl_url_cleanup(url); }
};
using Url = std::unique_ptr<CURLU, UrlDeleter>;

Url newUrl() {
    Url url(curl_url());
    if (!url) throw std::bad_alloc();
    return url;
}

// What the flags keep as written: spaces allowed, nothing escaped or unescaped, no dot segment
// removed, so that every platform's parser gives the same parts.
constexpr unsigned kReadAsWritten = CURLU_ALLOW_SPACE | CURLU_PATH_AS_IS;

// The part `what` of `url`, empty when it has none.
std::string partOf(CURLU* url, CURLUPart what, unsigned flags = 0) {
    char* text = nullptr;
    const CURLUcode code = curl_url_get(url, what, &text, flags);
    if (code == CURLUE_OUT_OF_MEMORY) throw std::bad_alloc();
    std::string part = code == CURLUE_OK && text != nullptr ? text : "";
    curl_free(text);
    return part;
}

// The thread runs under a UTF-8 locale while the object lives.
class Utf8Locale {
public:
    Utf8Locale() : mLocale(newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0))) {
        if (mLocale != static_cast<locale_t>(0)) mPrevious = uselocale(mLocale);
    }
    ~Utf8Locale() {
        if (mLocale == static_cast<locale_t>(0)) return;
        uselocale(mPrevious);
        freelocale(mLocale);
    }
    Utf8Locale(const Utf8Locale&) = delete;
    Utf8Locale& operator=(const Utf8Locale&) = delete;

private:
    locale_t mLocale;
    locale_t mPrevious = static_cast<locale_t>(0);
};

bool isAscii(const std::string& text) {
    for (const char c : text)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

}  // namespace

UrlParse parseWebUrl(const std::string& text, UrlParts& parts) {
    parts = UrlParts();
    const Url url = newUrl();
    const CURLUcode code = curl_url_set(url.get(), CURLUPART_URL, text.c_str(), kReadAsWritten);
    if (code == CURLUE_OUT_OF_MEMORY) throw std::bad_alloc();
    if (code == CURLUE_BAD_HOSTNAME || code == CURLUE_BAD_IPV6) return UrlParse::kBadHost;
    if (code == CURLUE_NO_HOST) {
        parts.scheme = partOf(url.get(), CURLUPART_SCHEME);
        return UrlParse::kOk;  // with an empty host, which the caller refuses
    }
    if (code != CURLUE_OK) return UrlParse::kMalformed;
    parts.scheme = partOf(url.get(), CURLUPART_SCHEME);
    const std::string user = partOf(url.get(), CURLUPART_USER);
    const std::string password = partOf(url.get(), CURLUPART_PASSWORD);
    parts.userInfo = password.empty() ? user : user + ":" + password;
    std::string host = partOf(url.get(), CURLUPART_HOST);
    if (!isAscii(host)) {
        const Utf8Locale utf8;
        char* ascii = nullptr;
        const CURLUcode converted = curl_url_get(url.get(), CURLUPART_HOST, &ascii, CURLU_PUNYCODE);
        // libcurl says "out of memory" for a name that has no ASCII form too: a bad host.
        if (converted != CURLUE_OK || ascii == nullptr) {
            curl_free(ascii);
            return UrlParse::kBadHost;
        }
        host = ascii;
        curl_free(ascii);
    }
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']') {
        parts.hostIsIpLiteral = true;
        host = host.substr(1, host.size() - 2);
    }
    parts.host = host;
    parts.port = partOf(url.get(), CURLUPART_PORT);
    parts.path = partOf(url.get(), CURLUPART_PATH);
    parts.query = partOf(url.get(), CURLUPART_QUERY);
    parts.fragment = partOf(url.get(), CURLUPART_FRAGMENT);
    return UrlParse::kOk;
}

bool resolveReference(const std::string& base, const std::string& reference, std::string& resolved) {
    const Url url = newUrl();
    if (curl_url_set(url.get(), CURLUPART_URL, base.c_str(), kReadAsWritten) != CURLUE_OK) return false;
    const CURLUcode code = curl_url_set(url.get(), CURLUPART_URL, reference.c_str(), kReadAsWritten);
    if (code == CURLUE_OUT_OF_MEMORY) throw std::bad_alloc();
    if (code != CURLUE_OK) return false;
    resolved = partOf(url.get(), CURLUPART_URL);
    return !resolved.empty();
}
