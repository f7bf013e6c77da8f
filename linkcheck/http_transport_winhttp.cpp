// Requests through WinHTTP, each on a thread of its own from a pool as large as the number of
// requests that may run at once; the calling thread only hands them out and collects what
// they gave. WinHTTP follows no redirect here and takes the system's proxy settings. Its
// timeouts are per step (name look-up, connection, sending, each wait for data), each set to
// the request's time. WinHTTP has no FTP.
#include "http_transport.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include <windows.h>
#include <winhttp.h>

#include "text/wide_text.h"

namespace {

using Clock = std::chrono::steady_clock;

// Owns one WinHTTP handle and closes it on every way out of a scope. Copying is ruled out because
// two owners would close the same handle twice.
class Handle {
public:
    explicit Handle(HINTERNET handle = nullptr) : mHandle(handle) {}
    ~Handle() {
        if (mHandle != nullptr) WinHttpCloseHandle(mHandle);
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    HINTERNET get() const { return mHandle; }
    explicit operator bool() const { return mHandle != nullptr; }

private:
    HINTERNET mHandle;
};

std::string errorText(DWORD error) {
    wchar_t* text = nullptr;
    // WinHTTP's messages are in winhttp.dll, hence the module source besides the system's.
    // FormatMessageW allocates the buffer and stores its address in `text`, which explains the
    // cast and the LocalFree below.
    const DWORD length = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_HMODULE |
                                            FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                        GetModuleHandleW(L"winhttp.dll"), error, 0,
                                        reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    // Without a message the number is given, as in "error 5".
    std::string message = length != 0 ? utf8Text(text, static_cast<int>(length)) : "error " + std::to_string(error);
    LocalFree(text);
    // System messages end in a full stop and a line break: "Access is denied.\r\n" becomes "Access
    // is denied".
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r' || message.back() == '.'))
        message.pop_back();
    return message;
}

// The header `query` of a response, empty when it has none.
std::string header(HINTERNET request, DWORD query) {
    DWORD size = 0;
    // This call is meant to fail: with no buffer it reports the bytes needed. An absent header
    // gives a different error, and the result is then empty.
    WinHttpQueryHeaders(request, query, WINHTTP_HEADER_NAME_BY_INDEX, WINHTTP_NO_OUTPUT_BUFFER, &size,
                        WINHTTP_NO_HEADER_INDEX);
    if (GetLastError() != ERROR_INSUFFICIENT_BUFFER || size == 0) return std::string();
    // The size is in bytes, the string in wide characters. For the value "/a" the first call gives
    // 6 with the terminator, so 6 / 2 + 1 = 4 characters are reserved.
    std::wstring value(size / sizeof(wchar_t) + 1, L'\0');
    if (!WinHttpQueryHeaders(request, query, WINHTTP_HEADER_NAME_BY_INDEX, &value[0], &size, WINHTTP_NO_HEADER_INDEX))
        return std::string();
    // After success `size` leaves out the terminator: 4 bytes for "/a", thus 2 characters.
    return utf8Text(value.c_str(), static_cast<int>(size / sizeof(wchar_t)));
}

// Workers take requests from mQueue and put outcomes in mDone. Both queues, mIdle and mStopping
// are touched under mMutex, while perform() runs without it and reads just mOptions and mSession.
// The workers live until the destructor.
class WinHttpTransport : public HttpTransport {
public:
    WinHttpTransport(const HttpTransportOptions& options, HINTERNET session)
        : mOptions(options), mSession(session) {}

    ~WinHttpTransport() override {
        {
            // Set under the mutex so that a worker about to sleep cannot miss the change.
            std::lock_guard<std::mutex> lock(mMutex);
            mStopping = true;
        }
        mWork.notify_all();
        // A worker inside perform() sees mStopping after its request returns, so joining can take
        // that long. Requests still queued are dropped.
        for (std::thread& worker : mWorkers) worker.join();
        // Closed after the joins, because running requests use the session.
        WinHttpCloseHandle(mSession);
    }

    void start(const HttpRequest& request) override {
        std::lock_guard<std::mutex> lock(mMutex);
        mQueue.push_back(request);
        // A thread is added when no worker is idle and the pool is below its limit. With a full,
        // busy pool the notification wakes no one; a worker finds the request in the queue once
        // its present one is done.
        if (mIdle == 0 && mWorkers.size() < mOptions.maxConcurrency) mWorkers.emplace_back([this] { work(); });
        else mWork.notify_one();
    }

    void wait(double seconds, std::vector<HttpOutcome>& finished) override {
        std::unique_lock<std::mutex> lock(mMutex);
        // The condition is tested before sleeping, so outcomes already there return at once. After
        // a timeout mDone is empty and nothing is appended.
        mDoneChanged.wait_for(lock, std::chrono::duration<double>(seconds), [this] { return !mDone.empty(); });
        for (HttpOutcome& outcome : mDone) finished.push_back(std::move(outcome));
        mDone.clear();
    }

private:
    // Holds the mutex everywhere except around perform().
    void work() {
        std::unique_lock<std::mutex> lock(mMutex);
        for (;;) {
            ++mIdle;
            mWork.wait(lock, [this] { return mStopping || !mQueue.empty(); });
            --mIdle;
            // Stopping goes before queued work.
            if (mStopping) return;
            const HttpRequest request = mQueue.front();
            mQueue.pop_front();
            // Released for the request, so that other workers, start() and wait() can go on
            // meanwhile.
            lock.unlock();
            HttpOutcome outcome = perform(request);
            lock.lock();
            mDone.push_back(std::move(outcome));
            mDoneChanged.notify_all();
        }
    }

    // Blocks until the response headers are in or a step fails. Every path returns an outcome with
    // the request's id, which is how the caller matches it.
    HttpOutcome perform(const HttpRequest& request) const {
        HttpOutcome outcome;
        outcome.id = request.id;
        const Clock::time_point sent = Clock::now();
        // Fills in the outcome for a WinHTTP error and returns a copy. Callers pass GetLastError()
        // straight away, before another call can overwrite it. All uses come before the status is
        // stored, so a failure has status 0.
        auto failed = [&](DWORD error) {
            outcome.seconds = std::chrono::duration<double>(Clock::now() - sent).count();
            outcome.detail = errorText(error);
            switch (error) {
            // WinHTTP reports a failed connection with this one code, so kCannotConnect does not
            // come from here.
            case ERROR_WINHTTP_CANNOT_CONNECT: outcome.failure = HttpFailure::kRefused; break;
            case ERROR_WINHTTP_NAME_NOT_RESOLVED: outcome.failure = HttpFailure::kNameNotFound; break;
            case ERROR_WINHTTP_TIMEOUT: outcome.failure = HttpFailure::kTimedOut; break;
            case ERROR_WINHTTP_SECURE_FAILURE:
            case ERROR_WINHTTP_SECURE_INVALID_CA:
            case ERROR_WINHTTP_SECURE_CERT_CN_INVALID:
            case ERROR_WINHTTP_SECURE_CERT_DATE_INVALID:
            case ERROR_WINHTTP_SECURE_INVALID_CERT:
            case ERROR_WINHTTP_SECURE_CERT_REVOKED: outcome.failure = HttpFailure::kCertificate; break;
            case ERROR_WINHTTP_HEADER_SIZE_OVERFLOW: outcome.failure = HttpFailure::kHeadersTooLarge; break;
            default: outcome.failure = HttpFailure::kOther;
            }
            return outcome;
        };
        // Answered before anything is sent; `seconds` stays 0.
        if (request.url.compare(0, 4, "ftp:") == 0) {
            outcome.failure = HttpFailure::kUnsupported;
            outcome.detail = "not checked online: WinHTTP has no FTP";
            return outcome;
        }
        const std::wstring url = wideText(request.url);
        URL_COMPONENTS parts{};
        parts.dwStructSize = sizeof parts;
        // A length of -1 with a null pointer asks for pointers into `url` instead of copies. The
        // parts are therefore not zero-terminated and are copied below by length.
        parts.dwHostNameLength = parts.dwUrlPathLength = parts.dwExtraInfoLength = static_cast<DWORD>(-1);
        if (!WinHttpCrackUrl(url.c_str(), 0, 0, &parts)) return failed(GetLastError());
        const std::wstring host(parts.lpszHostName, parts.dwHostNameLength);
        std::wstring path(parts.lpszUrlPath, parts.dwUrlPathLength);
        // The extra part is what follows the path, such as the query: "/a" and "?x=1" give
        // "/a?x=1".
        path.append(parts.lpszExtraInfo, parts.dwExtraInfoLength);
        if (path.empty()) path = L"/";

        // Sends nothing yet; it just names host and port. The request handle is declared later and
        // so is closed before this one.
        const Handle connection(WinHttpConnect(mSession, host.c_str(), parts.nPort, 0));
        if (!connection) return failed(GetLastError());
        const DWORD flags = parts.nScheme == INTERNET_SCHEME_HTTPS ? WINHTTP_FLAG_SECURE : 0;
        // Escaping is turned off so that the path goes out as it stands in the address.
        const Handle handle(WinHttpOpenRequest(connection.get(), request.head ? L"HEAD" : L"GET", path.c_str(), nullptr,
                                               WINHTTP_NO_REFERER, WINHTTP_DEFAULT_ACCEPT_TYPES,
                                               flags | WINHTTP_FLAG_ESCAPE_DISABLE));
        if (!handle) return failed(GetLastError());
        const int milliseconds = static_cast<int>(mOptions.timeoutSeconds * 1000);
        WinHttpSetTimeouts(handle.get(), milliseconds, milliseconds, milliseconds, milliseconds);
        // With redirects off, a 3xx response comes back with its own status and Location.
        DWORD redirects = WINHTTP_DISABLE_REDIRECTS;
        WinHttpSetOption(handle.get(), WINHTTP_OPTION_DISABLE_FEATURE, &redirects, sizeof redirects);
        DWORD headerLimit = static_cast<DWORD>(mOptions.maxHeaderBytes);
        WinHttpSetOption(handle.get(), WINHTTP_OPTION_MAX_RESPONSE_HEADER_SIZE, &headerLimit, sizeof headerLimit);
        // The certificate checks named here are relaxed for this request alone, and before it is
        // sent.
        if (mOptions.insecure) {
            DWORD ignore = SECURITY_FLAG_IGNORE_UNKNOWN_CA | SECURITY_FLAG_IGNORE_CERT_DATE_INVALID |
                           SECURITY_FLAG_IGNORE_CERT_CN_INVALID | SECURITY_FLAG_IGNORE_CERT_WRONG_USAGE;
            WinHttpSetOption(handle.get(), WINHTTP_OPTION_SECURITY_FLAGS, &ignore, sizeof ignore);
        }
        if (!WinHttpSendRequest(handle.get(), L"Accept: */*", static_cast<DWORD>(-1), WINHTTP_NO_REQUEST_DATA, 0, 0, 0))
            return failed(GetLastError());
        if (!WinHttpReceiveResponse(handle.get(), nullptr)) return failed(GetLastError());
        // The number flag makes WinHTTP write a DWORD instead of text.
        DWORD status = 0, size = sizeof status;
        if (!WinHttpQueryHeaders(handle.get(), WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                                 WINHTTP_HEADER_NAME_BY_INDEX, &status, &size, WINHTTP_NO_HEADER_INDEX))
            return failed(GetLastError());
        // Checks the limit again on the headers received, measured as UTF-8 bytes.
        if (header(handle.get(), WINHTTP_QUERY_RAW_HEADERS_CRLF).size() > mOptions.maxHeaderBytes)
            return failed(ERROR_WINHTTP_HEADER_SIZE_OVERFLOW);
        outcome.seconds = std::chrono::duration<double>(Clock::now() - sent).count();
        // WinHTTP's timeouts are per step; a whole response that took longer came too late.
        if (outcome.seconds > mOptions.timeoutSeconds) return failed(ERROR_WINHTTP_TIMEOUT);
        // Stored once every check has passed, so a status other than 0 goes with kNone.
        outcome.status = static_cast<int>(status);
        outcome.location = header(handle.get(), WINHTTP_QUERY_LOCATION);
        outcome.retryAfter = header(handle.get(), WINHTTP_QUERY_RETRY_AFTER);
        // The body is not read: closing the request ends it.
        return outcome;
    }

    HttpTransportOptions mOptions;
    HINTERNET mSession;
    std::mutex mMutex;
    // Signals a new request or the stop; mDoneChanged signals a new outcome to wait().
    std::condition_variable mWork;
    std::condition_variable mDoneChanged;
    std::deque<HttpRequest> mQueue;
    std::deque<HttpOutcome> mDone;
    std::vector<std::thread> mWorkers;
    // Workers waiting at mWork, by which start() decides whether to add a thread.
    std::size_t mIdle = 0;
    bool mStopping = false;
};

}  // namespace

// Null, with the reason in `problem`, when the session cannot be opened. The transport takes over
// the session and closes it.
std::unique_ptr<HttpTransport> HttpTransport::create(const HttpTransportOptions& options, std::string& problem) {
    HINTERNET session = WinHttpOpen(wideText(options.userAgent).c_str(), WINHTTP_ACCESS_TYPE_DEFAULT_PROXY,
                                    WINHTTP_NO_PROXY_NAME, WINHTTP_NO_PROXY_BYPASS, 0);
    if (session == nullptr) {
        problem = "WinHTTP cannot start: " + errorText(GetLastError());
        return nullptr;
    }
    const int milliseconds = static_cast<int>(options.timeoutSeconds * 1000);
    WinHttpSetTimeouts(session, milliseconds, milliseconds, milliseconds, milliseconds);
    return std::make_unique<WinHttpTransport>(options, session);
}

bool secondsUntilHttpDate(const std::string& text, double& seconds) {
    SYSTEMTIME when{}, now{};
    if (!WinHttpTimeToSystemTime(wideText(text).c_str(), &when)) return false;
    GetSystemTime(&now);
    FILETIME whenFile{}, nowFile{};
    if (!SystemTimeToFileTime(&when, &whenFile) || !SystemTimeToFileTime(&now, &nowFile)) return false;
    // A FILETIME is a 64-bit count in two halves: high 1 and low 5 make 4294967301.
    auto ticks = [](const FILETIME& time) {
        return (static_cast<unsigned long long>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
    };
    // The ticks are 100 nanoseconds, 1e7 to a second, so a difference of 900000000 is 90 seconds.
    // Converting before subtracting lets a past date come out negative, where unsigned numbers
    // would wrap round.
    const double left = (static_cast<double>(ticks(whenFile)) - static_cast<double>(ticks(nowFile))) / 1e7;
    seconds = left > 0 ? left : 0;
    return true;
}
