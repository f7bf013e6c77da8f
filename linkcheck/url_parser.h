// The platform's URL parser, behind one interface: libcurl's URL API where libcurl is built
// (url_parser_curl.cpp), urlmon's CreateUri and CoInternetCombineUrl with the system's IdnToAscii
// on Windows (url_parser_windows.cpp). The text is taken as browsers take it: spaces and
// characters outside ASCII are allowed; what is not strict about it the caller judges
// (url_text.h). Internal to the link check.
// Threads: any; nothing is kept between calls.
#pragma once

#include <string>

/// A URL with an authority ("scheme://"), split. Texts are as written (escapes kept), except
/// `scheme`, in lower case, and `host`, in its ASCII form (an international name in punycode).
struct UrlParts {
    std::string scheme;
    std::string userInfo;   // without the "@", empty when none
    std::string host;       // without the brackets of an IP literal
    bool hostIsIpLiteral = false;  // written in brackets ("[::1]")
    std::string port;       // digits, empty when none was written (the Windows parser gives the scheme's own then)
    std::string path;       // may be empty
    std::string query;      // without the "?", empty when none
    std::string fragment;   // without the "#", empty when none
};

enum class UrlParse {
    kOk,
    kMalformed,  // the parser refuses it
    kBadHost,    // the host is no name a request can look up (or has no ASCII form)
};

/// Splits `text`, a URL of the scheme http, https or ftp. Its percent signs must each start an
/// escape. std::bad_alloc when memory runs out.
UrlParse parseWebUrl(const std::string& text, UrlParts& parts);

/// Resolves `reference` (a redirect's Location: absolute, or relative to `base`) against the
/// absolute URL `base`. False when the two give no URL.
bool resolveReference(const std::string& base, const std::string& reference, std::string& resolved);
