// Web addresses checked over the network, kindly: each address is asked once, at most
// `maxConcurrency` requests run at once and `perHost` to one host, a request's time runs from
// when it is sent (not while it waits for its turn), redirects are followed one request at a
// time (at most `maxRedirects`, a loop found), HEAD is asked first and GET, which stops once
// the headers are in, where a server refuses HEAD (400, 403, 405, 501), and a 429 or 503 with
// Retry-After is waited for, at most `retryBudgetSeconds` in all per host, and asked once more.
// Requests are made with libcurl's multi interface natively and with WinHTTP on Windows
// (http_transport.h); both send the same: the method, the User-Agent, "Accept: */*".
// Threads: checkAddresses runs in the calling thread (WinHTTP's requests on threads of their
// own); the progress callback is called from the calling thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

/// Statuses low to high, both included.
struct StatusRange {
    int low = 200;
    int high = 299;
};

/// Reads --accept's "200..299,403": ranges and single statuses, comma-separated, each from 100
/// to 599. False, with `problem`, for anything else.
bool parseAcceptRanges(const std::string& text, std::vector<StatusRange>& ranges, std::string& problem);

struct OnlineOptions {
    std::size_t maxConcurrency = 16;
    std::size_t perHost = 4;
    /// Per request, from when it is sent.
    double timeoutSeconds = 20;
    /// Certificates are not verified.
    bool insecure = false;
    std::vector<StatusRange> accept = {StatusRange{200, 299}};
    int maxRedirects = 10;
    /// How long Retry-After may hold back the requests to one host, in all.
    double retryBudgetSeconds = 60;
    std::string userAgent = "orma-link-check";
    /// The most header bytes one response may send.
    std::size_t maxHeaderBytes = 64 * 1024;
};

enum class OnlineVerdict {
    kWorking,        // a status `accept` holds came back
    kBroken,         // `problem` says why
    kRateLimited,    // 429 once more after the wait, or without Retry-After: a note, not broken
    kNotChecked,     // this platform cannot ask it (ftp under WinHTTP): a note
};

struct OnlineResult {
    OnlineVerdict verdict = OnlineVerdict::kBroken;
    /// Whether a response came; then `status` is its status (for ftp, the server's last reply
    /// code), `finalUrl` the address that gave it, `redirects` how many were followed.
    bool responded = false;
    int status = 0;
    std::string finalUrl;
    int redirects = 0;
    /// The time of the requests made for it, waits for a turn and for Retry-After left out.
    double seconds = 0;
    std::string problem;  // kBroken
    std::string note;     // kRateLimited, kNotChecked
    bool fromCache = false;
};

/// Why the online check cannot start (the request library could not be set up), empty when it
/// can; checkAddresses then gives nothing.
struct OnlineRun {
    std::vector<OnlineResult> results;  // one per address, in order
    std::string failure;
};

/// Checks every one of `addresses` (distinct request addresses, TargetCheck::address) over the
/// network. `progress(done, total)` is told each time an address is done.
OnlineRun checkAddresses(const std::vector<std::string>& addresses, const OnlineOptions& options,
                         const std::function<void(std::size_t, std::size_t)>& progress = nullptr);

/// The reason phrase of an HTTP status ("Not Found"), empty for one it does not know.
const char* statusPhrase(int status);
