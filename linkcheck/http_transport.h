// One request at a time as the online check asks for it, many running at once: libcurl's multi
// interface natively (http_transport_curl.cpp), WinHTTP on threads of its own on Windows
// (http_transport_winhttp.cpp). A transport follows no redirect and waits for nothing: the
// online check decides what to ask next (online_check.cpp). Internal to the link check.
// Threads: one thread calls start() and wait().
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct HttpRequest {
    std::uint64_t id = 0;
    std::string url;  // a request address (TargetCheck::address)
    bool head = true;  // HEAD, or GET stopping after the headers
};

enum class HttpFailure {
    kNone,              // a response came
    kRefused,           // the connection was refused
    kCannotConnect,     // no connection for another reason (`detail`)
    kNameNotFound,      // the host name was not found
    kTimedOut,          // no whole response within the time
    kCertificate,       // the server's certificate was not accepted (`detail`)
    kTls,               // TLS failed otherwise (`detail`)
    kHeadersTooLarge,   // more header bytes than allowed
    kNotFoundOnServer,  // ftp: the file is not there
    kUnsupported,       // this transport cannot ask it (`detail`)
    kOther,             // `detail`
};

struct HttpOutcome {
    std::uint64_t id = 0;
    HttpFailure failure = HttpFailure::kNone;
    std::string detail;
    int status = 0;
    std::string location;    // of a redirect, as sent
    std::string retryAfter;  // as sent
    double seconds = 0;      // from sending to the end
};

struct HttpTransportOptions {
    double timeoutSeconds = 20;
    bool insecure = false;
    std::string userAgent;
    std::size_t maxHeaderBytes = 64 * 1024;
    std::size_t maxConcurrency = 16;
};

class HttpTransport {
public:
    /// A transport, or null with `problem` when the library cannot be set up.
    static std::unique_ptr<HttpTransport> create(const HttpTransportOptions& options, std::string& problem);
    /// Ends the requests that still run.
    virtual ~HttpTransport() = default;

    /// Sends `request` now; at most maxConcurrency at once.
    virtual void start(const HttpRequest& request) = 0;
    /// Waits up to `seconds` for requests to end and appends what they gave to `finished`;
    /// returns sooner when one ends.
    virtual void wait(double seconds, std::vector<HttpOutcome>& finished) = 0;
};

/// A Retry-After that is an HTTP date as seconds from now (0 when it is past); false when it
/// is no date.
bool secondsUntilHttpDate(const std::string& text, double& seconds);
