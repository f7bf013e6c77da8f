// The order of an online check's requests: a queue of addresses in their order, each sent when
// the limits allow (at most so many at once, so many to its host, none to a host before the
// time its Retry-After named), and what each response leads to: the address is done, or asked
// again (by GET, at a redirect's target, after a wait). The transport only sends.
#include "linkcheck/online_check.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <map>
#include <set>

#include "http_transport.h"
#include "url_parser.h"
#include "url_text.h"

namespace {

using Clock = std::chrono::steady_clock;

// What a request address's host is for the limits: scheme, host and port.
std::string hostKey(const std::string& address) {
    const std::size_t start = address.find("://");
    if (start == std::string::npos) return address;
    const std::size_t end = address.find('/', start + 3);
    return address.substr(0, end);
}

// One address on its way to a verdict. It is either in mQueue or in mActive, and carries its
// result along through redirects, the change to GET and waits, until done() takes the result out.
struct Task {
    std::size_t index = 0;  // of the address
    std::string url;        // the address asked now
    // Once false it stays false, for the targets of later redirects too.
    bool head = true;
    bool retried = false;   // after a Retry-After
    std::set<std::string> visited;  // the addresses of its redirects so far, the first included
    OnlineResult result;
};

// Shared by the tasks of one hostKey(). The default notBefore is the clock's zero point, so a new
// host is not held back.
struct HostState {
    std::size_t active = 0;
    Clock::time_point notBefore{};
    double waited = 0;  // seconds of Retry-After honoured
};

bool accepted(const std::vector<StatusRange>& ranges, int status) {
    for (const StatusRange& range : ranges)
        if (status >= range.low && status <= range.high) return true;
    return false;
}

// 404 gives "404 Not Found"; a status without a phrase gives the number alone, with no trailing
// space.
std::string statusText(int status) {
    const char* phrase = statusPhrase(status);
    return std::to_string(status) + (*phrase != '\0' ? std::string(" ") + phrase : std::string());
}

std::string secondsText(double seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%g s", seconds);
    return text;
}

// A Retry-After in seconds from now: delay-seconds or an HTTP date; false for neither.
bool retryAfterSeconds(const std::string& text, double& seconds) {
    std::string value = text;
    while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) value.pop_back();
    while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.erase(0, 1);
    // Digits alone are delay-seconds, "120" being two minutes. More than nine digits are not read
    // as a number and go on to the date parser.
    if (!value.empty() && value.size() <= 9 && value.find_first_not_of("0123456789") == std::string::npos) {
        seconds = std::strtod(value.c_str(), nullptr);
        return true;
    }
    return !value.empty() && secondsUntilHttpDate(value, seconds);
}

// The host of a request address.
std::string hostOf(const std::string& address) {
    const std::string key = hostKey(address);
    const std::size_t start = key.find("://");
    return start == std::string::npos ? key : key.substr(start + 3);
}

// What a failure without a response is, in plain words; `address` is the one asked.
std::string failureProblem(const HttpOutcome& outcome, const std::string& address, double timeoutSeconds) {
    switch (outcome.failure) {
    case HttpFailure::kNone: break;
    case HttpFailure::kRefused: return "connection refused";
    case HttpFailure::kCannotConnect: return "could not connect: " + outcome.detail;
    case HttpFailure::kNameNotFound: return "host name not found: " + hostOf(address);
    case HttpFailure::kTimedOut: return "timed out: no answer within " + secondsText(timeoutSeconds);
    case HttpFailure::kCertificate: return "the server's certificate is not trusted: " + outcome.detail;
    case HttpFailure::kTls: return "the secure connection failed: " + outcome.detail;
    case HttpFailure::kHeadersTooLarge: return "the server's headers are too large";
    case HttpFailure::kNotFoundOnServer: return "not found on the server";
    case HttpFailure::kUnsupported: return outcome.detail;
    case HttpFailure::kOther: return "the request failed: " + outcome.detail;
    }
    return std::string();
}

bool isRedirect(int status) { return status == 301 || status == 302 || status == 303 || status == 307 || status == 308; }
// Statuses a server may give to HEAD alone. They lead to one GET, whose answer is then judged as
// it stands because the task's head is false by then.
bool refusesHead(int status) { return status == 400 || status == 403 || status == 405 || status == 501; }

// The request address a redirect's Location leads to; false when it leads to none.
bool redirectTarget(const std::string& from, const std::string& location, std::string& to) {
    std::string resolved;
    // Lone percent signs are escaped before resolving and again before parsing. The result has the
    // form of a request address, so it can be compared with the task's visited addresses and gives
    // a proper hostKey().
    if (!resolveReference(from, escapeLonePercents(location), resolved)) return false;
    UrlParts parts;
    if (parseWebUrl(escapeLonePercents(resolved), parts) != UrlParse::kOk || parts.host.empty()) return false;
    parts.scheme = lowerAscii(parts.scheme);
    // The scheme is compared in lower case; a redirect from the web to ftp or any other scheme
    // leads nowhere that is asked.
    if (parts.scheme != "http" && parts.scheme != "https") return false;
    to = requestAddress(parts);
    return true;
}

// Drives the tasks: run() moves them from mQueue to mActive as it sends them, and answered() takes
// each out again and ends in either done() or again(). It keeps references to its arguments, which
// must outlive it, and run() gives mResults away, so one object serves one run.
class Run {
public:
    Run(const std::vector<std::string>& addresses, const OnlineOptions& options,
        const std::function<void(std::size_t, std::size_t)>& progress, HttpTransport& transport)
        : mOptions(options), mProgress(progress), mTransport(transport), mResults(addresses.size()) {
        for (std::size_t i = 0; i < addresses.size(); ++i) {
            Task task;
            task.index = i;
            task.url = addresses[i];
            // The first address counts as visited, so a redirect back to it is found as a loop.
            task.visited.insert(addresses[i]);
            task.result.finalUrl = addresses[i];
            mQueue.push_back(std::move(task));
        }
    }

    std::vector<OnlineResult> run() {
        // A limit of 0 would start nothing and keep the loop below from ending, so both limits are
        // at least 1.
        const std::size_t limit = std::max<std::size_t>(1, mOptions.maxConcurrency);
        const std::size_t perHost = std::max<std::size_t>(1, mOptions.perHost);
        std::vector<HttpOutcome> finished;
        while (mDone < mResults.size()) {
            // Start what the limits allow, in the queue's order.
            const Clock::time_point now = Clock::now();
            // The earliest time at which a held-back host may be asked again; max() means that
            // none was met in this pass.
            Clock::time_point nextTurn = Clock::time_point::max();
            // Tasks whose host is busy or waiting are stepped over and keep their place, so one
            // slow host does not hold up the others behind it.
            for (auto it = mQueue.begin(); it != mQueue.end() && mActive.size() < limit;) {
                HostState& host = mHosts[hostKey(it->url)];
                if (host.active >= perHost) {
                    ++it;
                    continue;
                }
                if (host.notBefore > now) {
                    nextTurn = std::min(nextTurn, host.notBefore);
                    ++it;
                    continue;
                }
                ++host.active;
                const std::uint64_t id = ++mLastId;
                // Filled before the task is moved into mActive, because the move leaves the queued
                // task's texts unspecified. The id is what leads the outcome back to the task.
                HttpRequest request;
                request.id = id;
                request.url = it->url;
                request.head = it->head;
                mActive.emplace(id, std::move(*it));
                it = mQueue.erase(it);
                mTransport.start(request);
            }
            // Half a second unless a held-back host's turn comes sooner: one due in 0.2 s cuts the
            // wait to 0.2 s. The floor of a millisecond below keeps the loop from spinning when a
            // turn is almost due.
            double waitSeconds = 0.5;
            if (nextTurn != Clock::time_point::max())
                waitSeconds = std::min(waitSeconds, std::chrono::duration<double>(nextTurn - now).count());
            finished.clear();
            mTransport.wait(std::max(waitSeconds, 0.001), finished);
            // An answer may put its task back into the queue; the next round of the loop sends it.
            for (const HttpOutcome& outcome : finished) answered(outcome);
        }
        return std::move(mResults);
    }

private:
    // Must be called once for each address: mDone is what ends run(). The result is moved to its
    // address's index, so results keep the given order whatever order the answers come in.
    void done(Task& task) {
        mResults[task.index] = std::move(task.result);
        ++mDone;
        if (mProgress) mProgress(mDone, mResults.size());
    }

    // The task goes to the end of the queue and passes the host limits anew, under a new id when
    // it is sent.
    void again(Task task) { mQueue.push_back(std::move(task)); }

    void answered(const HttpOutcome& outcome) {
        const auto found = mActive.find(outcome.id);
        // An outcome whose id is not active is ignored, so that no count is lowered twice.
        if (found == mActive.end()) return;
        Task task = std::move(found->second);
        mActive.erase(found);
        // Taken before a redirect changes task.url, so the count is lowered on the same host where
        // run() raised it.
        const std::string key = hostKey(task.url);
        HostState& host = mHosts[key];
        --host.active;
        OnlineResult& result = task.result;
        // Added up over HEAD, GET, redirects and the repeat after a wait; time spent in the queue
        // is not part of it.
        result.seconds += outcome.seconds;
        result.finalUrl = task.url;

        if (outcome.failure == HttpFailure::kUnsupported) {
            result.verdict = OnlineVerdict::kNotChecked;
            result.note = outcome.detail;
            done(task);
            return;
        }
        // A failure without a response ends the address at once; only responses lead to another
        // request.
        if (outcome.failure != HttpFailure::kNone) {
            result.verdict = OnlineVerdict::kBroken;
            result.responded = false;
            result.problem = failureProblem(outcome, task.url, mOptions.timeoutSeconds);
            done(task);
            return;
        }
        result.responded = true;
        result.status = outcome.status;
        // Matches https as well. An ftp reply code can share its number with an HTTP status, so
        // the HTTP rules below are kept from it.
        const bool web = task.url.compare(0, 4, "http") == 0;

        // A redirect status without a Location is not followed and is judged below like any other
        // status.
        if (web && isRedirect(outcome.status) && !outcome.location.empty()) {
            std::string target;
            if (!redirectTarget(task.url, outcome.location, target)) {
                result.verdict = OnlineVerdict::kBroken;
                result.problem = "redirected to an address that cannot be asked: " + outcome.location;
                done(task);
                return;
            }
            // With A leading to B and B back to A, the second answer finds A in the set. This
            // comes before the limit, so a loop is reported as a loop even when the limit is
            // reached too.
            if (task.visited.count(target) != 0) {
                result.verdict = OnlineVerdict::kBroken;
                result.problem = "a redirect loop: " + task.url + " leads back to " + target;
                done(task);
                return;
            }
            // With a limit of 10, ten redirects are followed and the eleventh is the problem; with
            // 0 the first one is.
            if (result.redirects >= mOptions.maxRedirects) {
                result.verdict = OnlineVerdict::kBroken;
                result.problem = "more than " + std::to_string(mOptions.maxRedirects) + " redirects";
                done(task);
                return;
            }
            ++result.redirects;
            task.visited.insert(target);
            task.url = target;
            // The new address may wait for a Retry-After once itself; the host's budget still
            // bounds the sum.
            task.retried = false;
            again(std::move(task));
            return;
        }
        // The same address is asked again by GET, which counts as no redirect and so needs no look
        // at the visited addresses.
        if (web && task.head && refusesHead(outcome.status)) {
            task.head = false;
            again(std::move(task));
            return;
        }
        if (web && (outcome.status == 429 || outcome.status == 503) && !task.retried) {
            double wait = 0;
            // With a budget of 60 s, a wait of 40 s is honoured and a later one of 30 s is not,
            // since 70 is over it. The answer is then judged at once, as it is without a readable
            // Retry-After.
            if (retryAfterSeconds(outcome.retryAfter, wait) && std::isfinite(wait) &&
                host.waited + wait <= mOptions.retryBudgetSeconds) {
                host.waited += wait;
                const Clock::time_point until =
                    Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(wait));
                // The later time wins, so a short wait does not cut a longer one named before. It
                // holds back the whole host, not this address alone.
                host.notBefore = std::max(host.notBefore, until);
                task.retried = true;
                again(std::move(task));
                return;
            }
        }
        // An ftp address that got a response works whatever its code, as failures have left above.
        if (!web) {
            result.verdict = OnlineVerdict::kWorking;
        } else if (accepted(mOptions.accept, outcome.status)) {
            result.verdict = OnlineVerdict::kWorking;
        } else if (outcome.status == 429) {
            result.verdict = OnlineVerdict::kRateLimited;
            result.note = "rate limited: the server answered " + statusText(429) +
                          (task.retried ? " again after the wait it asked for" : "");
        } else {
            result.verdict = OnlineVerdict::kBroken;
            result.problem = "the server answered " + statusText(outcome.status);
            // After a redirect the answer came from an address the user did not write, so the
            // problem names it.
            if (result.redirects > 0) result.problem += " at " + task.url;
        }
        done(task);
    }

    const OnlineOptions& mOptions;
    const std::function<void(std::size_t, std::size_t)>& mProgress;
    HttpTransport& mTransport;
    std::vector<OnlineResult> mResults;
    std::size_t mDone = 0;
    std::deque<Task> mQueue;
    std::map<std::uint64_t, Task> mActive;
    // Entries stay for the whole run, so the seconds waited for a host add up across all its
    // addresses.
    std::map<std::string, HostState> mHosts;
    std::uint64_t mLastId = 0;
};

}  // namespace

// Each comma-separated item must be a status or a range. An empty item fails, and so do an empty
// text and a trailing comma: "200," has start equal to the size after the comma, which still reads
// one empty item. On failure `ranges` may hold the items before the bad one.
bool parseAcceptRanges(const std::string& text, std::vector<StatusRange>& ranges, std::string& problem) {
    ranges.clear();
    auto status = [](const std::string& digits, int& value) {
        // Exactly three digits, so a sign, a space or a leading zero as in "0200" is refused and
        // atoi() cannot overflow.
        if (digits.size() != 3 || digits.find_first_not_of("0123456789") != std::string::npos) return false;
        value = std::atoi(digits.c_str());
        return value >= 100 && value <= 599;
    };
    for (std::size_t start = 0; start <= text.size();) {
        const std::size_t comma = std::min(text.find(',', start), text.size());
        const std::string item = text.substr(start, comma - start);
        const std::size_t dots = item.find("..");
        StatusRange range;
        // A single status is read into both ends, so "403" becomes 403..403. "200..299" is cut
        // around the dots into "200" and "299"; a reversed range is refused.
        const bool ok = dots == std::string::npos
                            ? status(item, range.low) && status(item, range.high)
                            : status(item.substr(0, dots), range.low) && status(item.substr(dots + 2), range.high) &&
                                  range.low <= range.high;
        if (!ok) {
            problem = "--accept " + text + ": \"" + item +
                      "\" is not a status or a range of them from 100 to 599 (for example 200..299,403)";
            return false;
        }
        ranges.push_back(range);
        // Without another comma this goes one past the size and ends the loop.
        start = comma + 1;
    }
    return true;
}

// Gives an empty text rather than null for an unlisted status, which statusText() relies on when
// it reads the first character.
const char* statusPhrase(int status) {
    switch (status) {
    case 200: return "OK";
    case 201: return "Created";
    case 202: return "Accepted";
    case 203: return "Non-Authoritative Information";
    case 204: return "No Content";
    case 206: return "Partial Content";
    case 300: return "Multiple Choices";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 303: return "See Other";
    case 304: return "Not Modified";
    case 307: return "Temporary Redirect";
    case 308: return "Permanent Redirect";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 402: return "Payment Required";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 406: return "Not Acceptable";
    case 407: return "Proxy Authentication Required";
    case 408: return "Request Timeout";
    case 409: return "Conflict";
    case 410: return "Gone";
    case 411: return "Length Required";
    case 412: return "Precondition Failed";
    case 413: return "Content Too Large";
    case 414: return "URI Too Long";
    case 415: return "Unsupported Media Type";
    case 416: return "Range Not Satisfiable";
    case 418: return "I'm a teapot";
    case 421: return "Misdirected Request";
    case 422: return "Unprocessable Content";
    case 425: return "Too Early";
    case 426: return "Upgrade Required";
    case 428: return "Precondition Required";
    case 429: return "Too Many Requests";
    case 431: return "Request Header Fields Too Large";
    case 451: return "Unavailable For Legal Reasons";
    case 500: return "Internal Server Error";
    case 501: return "Not Implemented";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    case 504: return "Gateway Timeout";
    case 505: return "HTTP Version Not Supported";
    case 511: return "Network Authentication Required";
    default: return "";
    }
}

OnlineRun checkAddresses(const std::vector<std::string>& addresses, const OnlineOptions& options,
                         const std::function<void(std::size_t, std::size_t)>& progress) {
    OnlineRun run;
    // Nothing to ask, so no transport is set up and none can fail.
    if (addresses.empty()) return run;
    HttpTransportOptions transportOptions;
    transportOptions.timeoutSeconds = options.timeoutSeconds;
    transportOptions.insecure = options.insecure;
    transportOptions.userAgent = options.userAgent;
    transportOptions.maxHeaderBytes = options.maxHeaderBytes;
    // Raised to 1 as in Run::run(), so the transport and the queue work with the same limit.
    transportOptions.maxConcurrency = std::max<std::size_t>(1, options.maxConcurrency);
    std::unique_ptr<HttpTransport> transport = HttpTransport::create(transportOptions, run.failure);
    // Results stay empty here, and `failure` is what create() was given to fill.
    if (!transport) return run;
    run.results = Run(addresses, options, progress, *transport).run();
    return run;
}
