// Requests through libcurl's multi interface, all in the calling thread. Each request is its
// own easy handle, added to the multi handle when it is sent, so that its timeout runs from
// then. libcurl follows no redirect here and takes proxies from the environment as it always
// does (http_proxy, https_proxy, no_proxy).
#include "http_transport.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <map>
#include <mutex>
#include <new>

#include <curl/curl.h>

namespace {

using Clock = std::chrono::steady_clock;

// What one running request needs until its outcome is made. libcurl is handed the address of this
// object and of its `error` buffer, so it is held by pointer and must neither move nor be freed
// while the easy handle lives.
struct Transfer {
    HttpRequest request;
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    // Starts empty, so outcome() can tell whether libcurl wrote a message for this transfer.
    char error[CURL_ERROR_SIZE] = {};
    // Counts the bytes of status lines and headers of every response in the transfer; a second
    // response does not reset it.
    std::size_t headerBytes = 0;
    bool headersTooLarge = false;
    // Tells the write error that onBody() causes on purpose from a real one.
    bool stoppedAtBody = false;
    std::string location;
    std::string retryAfter;
    std::size_t maxHeaderBytes = 0;
    Clock::time_point sent;
};

// `line` starts with the header `name` and its colon (in any case): then `value` is the rest.
bool headerValue(const char* line, std::size_t size, const char* name, std::string& value) {
    const std::size_t length = std::strlen(name);
    // The size test comes first because header data from libcurl is not zero-terminated: it keeps
    // line[length] inside the data. On false `value` is left as it was.
    if (size <= length || line[length] != ':' || strncasecmp(line, name, length) != 0) return false;
    // For "Location: /a\r\n" (14 bytes) the name is 8 long, so start is 9 and moves to 10, end
    // moves from 14 to 12, and the value is "/a".
    std::size_t start = length + 1, end = size;
    while (start < end && (line[start] == ' ' || line[start] == '\t')) ++start;
    while (end > start && (line[end - 1] == '\r' || line[end - 1] == '\n' || line[end - 1] == ' ')) --end;
    value.assign(line + start, end - start);
    return true;
}

// libcurl calls this once for each complete header line. Returning anything but the number of
// bytes received makes it end the transfer with an error.
std::size_t onHeader(char* data, std::size_t size, std::size_t count, void* user) {
    auto* transfer = static_cast<Transfer*>(user);
    const std::size_t bytes = size * count;
    transfer->headerBytes += bytes;
    // The limit itself is allowed: with 65536, a total of 65536 bytes goes on and 65537 ends the
    // transfer.
    if (transfer->headerBytes > transfer->maxHeaderBytes) {
        transfer->headersTooLarge = true;
        return 0;  // ends the transfer
    }
    // A status line starts the headers of the next response (after a 100 Continue, say).
    if (bytes >= 5 && std::strncmp(data, "HTTP/", 5) == 0) {
        // Without this a Location or Retry-After of an interim response would be reported with the
        // final one.
        transfer->location.clear();
        transfer->retryAfter.clear();
    }
    // The results are not needed: a line with another name leaves both fields alone, and of a
    // repeated header the last one stands.
    headerValue(data, bytes, "Location", transfer->location);
    headerValue(data, bytes, "Retry-After", transfer->retryAfter);
    return bytes;
}

// The body is not wanted: the first byte of it ends a GET.
std::size_t onBody(char*, std::size_t, std::size_t, void* user) {
    // Returning 0 for a non-empty chunk makes libcurl fail with CURLE_WRITE_ERROR; the flag lets
    // outcome() count that as a response.
    static_cast<Transfer*>(user)->stoppedAtBody = true;
    return 0;
}

// The global set-up runs once per process, however many transports are created. Its result is kept
// so that later create() calls report the same failure.
std::once_flag gGlobalInit;
CURLcode gGlobalInitResult = CURLE_OK;

// Takes over the multi handle. Each request is owned by mTransfers from start() until collect()
// takes it out or the destructor releases it.
class CurlTransport : public HttpTransport {
public:
    CurlTransport(const HttpTransportOptions& options, CURLM* multi) : mOptions(options), mMulti(multi) {}
    ~CurlTransport() override {
        // Easy handles leave the multi handle before they are cleaned up, and the multi handle
        // goes last, the order libcurl asks for.
        for (auto& [easy, transfer] : mTransfers) {
            curl_multi_remove_handle(mMulti, easy);
            release(*transfer);
        }
        curl_multi_cleanup(mMulti);
    }

    void start(const HttpRequest& request) override {
        auto transfer = std::make_unique<Transfer>();
        transfer->request = request;
        transfer->maxHeaderBytes = mOptions.maxHeaderBytes;
        CURL* easy = curl_easy_init();
        if (easy == nullptr) throw std::bad_alloc();
        transfer->easy = easy;
        // FTP is recognised by a lower-case scheme at the start of the address.
        const bool ftp = request.url.compare(0, 4, "ftp:") == 0;
        curl_easy_setopt(easy, CURLOPT_URL, request.url.c_str());
        curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https,ftp");
        curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
        // Keeps libcurl from using signals for its timeouts, which would disturb a program with
        // several threads.
        curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
        // Covers the whole transfer, in milliseconds: 20 seconds become 20000.
        curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(mOptions.timeoutSeconds * 1000));
        curl_easy_setopt(easy, CURLOPT_USERAGENT, mOptions.userAgent.c_str());
        curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, transfer->error);
        curl_easy_setopt(easy, CURLOPT_PRIVATE, transfer.get());
        curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, onHeader);
        curl_easy_setopt(easy, CURLOPT_HEADERDATA, transfer.get());
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, onBody);
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, transfer.get());
        // FTP gets no body even when `head` is false, so asking about a file does not download it.
        if (request.head || ftp) curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
        else curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
        if (mOptions.insecure) {
            curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 0L);
            curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 0L);
        }
        // libcurl keeps the pointer to this list instead of copying it, so the list is freed after
        // the easy handle.
        transfer->headers = curl_slist_append(nullptr, "Accept: */*");
        if (transfer->headers == nullptr) {
            curl_easy_cleanup(easy);
            throw std::bad_alloc();
        }
        curl_easy_setopt(easy, CURLOPT_HTTPHEADER, transfer->headers);
        transfer->sent = Clock::now();
        // On failure the transfer is not yet in mTransfers, so it has to be released here.
        if (curl_multi_add_handle(mMulti, easy) != CURLM_OK) {
            release(*transfer);
            throw std::bad_alloc();
        }
        mTransfers.emplace(easy, std::move(transfer));
    }

    void wait(double seconds, std::vector<HttpOutcome>& finished) override {
        int running = 0;
        // Sets newly added requests going and moves the running ones on without blocking.
        curl_multi_perform(mMulti, &running);
        if (!collect(finished) && running > 0) {
            // Adding 1 keeps a short wait from becoming 0 and spinning: 0.0004 seconds give 1 ms,
            // 0.25 give 251. Activity on a connection also ends the poll, so wait() may return
            // early with nothing finished.
            curl_multi_poll(mMulti, nullptr, 0, static_cast<int>(seconds * 1000) + 1, nullptr);
            curl_multi_perform(mMulti, &running);
            collect(finished);
        } else if (running == 0 && finished.empty()) {
            // Nothing runs: the caller waits for a host's turn.
            curl_multi_poll(mMulti, nullptr, 0, static_cast<int>(seconds * 1000) + 1, nullptr);
        }
    }

private:
    // The handle must not be in the multi handle any more. It is cleaned up before the header list
    // it refers to.
    static void release(Transfer& transfer) {
        curl_easy_cleanup(transfer.easy);
        curl_slist_free_all(transfer.headers);
    }

    // Appends the transfers that ended; whether there were any.
    bool collect(std::vector<HttpOutcome>& finished) {
        bool any = false;
        int left = 0;
        while (CURLMsg* message = curl_multi_info_read(mMulti, &left)) {
            if (message->msg != CURLMSG_DONE) continue;
            // Handle and result are copied out now because the message is no longer valid once the
            // handle is removed from the multi handle.
            CURL* easy = message->easy_handle;
            const CURLcode code = message->data.result;
            auto found = mTransfers.find(easy);
            if (found == mTransfers.end()) continue;
            std::unique_ptr<Transfer> transfer = std::move(found->second);
            mTransfers.erase(found);
            curl_multi_remove_handle(mMulti, easy);
            // The outcome is made before release(), since it still reads the easy handle and the
            // error buffer.
            finished.push_back(outcome(*transfer, code));
            release(*transfer);
            any = true;
        }
        return any;
    }

    HttpOutcome outcome(const Transfer& transfer, CURLcode code) const {
        HttpOutcome outcome;
        outcome.id = transfer.request.id;
        outcome.seconds = std::chrono::duration<double>(Clock::now() - transfer.sent).count();
        // libcurl writes a long here; it stays 0 when no response came.
        long status = 0;
        curl_easy_getinfo(transfer.easy, CURLINFO_RESPONSE_CODE, &status);
        outcome.status = static_cast<int>(status);
        outcome.location = transfer.location;
        outcome.retryAfter = transfer.retryAfter;
        const std::string detail = transfer.error[0] != '\0' ? transfer.error : curl_easy_strerror(code);
        // Any HTTP status counts as a response: a 404 returns with kNone and status 404. A write
        // error passes if onBody() caused it and a status had arrived.
        if (code == CURLE_OK || (code == CURLE_WRITE_ERROR && transfer.stoppedAtBody && status != 0)) return outcome;
        // A failure carries no status, even if a status line came before it.
        outcome.status = 0;
        outcome.detail = detail;
        long osError = 0;
        switch (code) {
        case CURLE_COULDNT_CONNECT:
            // libcurl has one code for all failed connections; the system's error number singles
            // out the refused ones.
            curl_easy_getinfo(transfer.easy, CURLINFO_OS_ERRNO, &osError);
            outcome.failure = osError == ECONNREFUSED ? HttpFailure::kRefused : HttpFailure::kCannotConnect;
            break;
        case CURLE_COULDNT_RESOLVE_HOST: outcome.failure = HttpFailure::kNameNotFound; break;
        case CURLE_OPERATION_TIMEDOUT: outcome.failure = HttpFailure::kTimedOut; break;
        case CURLE_PEER_FAILED_VERIFICATION:
            outcome.failure = HttpFailure::kCertificate;
            // "SSL certificate problem: self-signed certificate": the words after the colon.
            if (const char* colon = std::strstr(transfer.error, "problem: ")) outcome.detail = colon + 9;
            break;
        case CURLE_SSL_CONNECT_ERROR: outcome.failure = HttpFailure::kTls; break;
        case CURLE_REMOTE_FILE_NOT_FOUND: outcome.failure = HttpFailure::kNotFoundOnServer; break;
        case CURLE_WRITE_ERROR:
        case CURLE_RECV_ERROR:
            // onHeader() stopping at the limit also surfaces as a libcurl error, so the flag
            // decides which failure is meant.
            outcome.failure = transfer.headersTooLarge ? HttpFailure::kHeadersTooLarge : HttpFailure::kOther;
            break;
        default: outcome.failure = transfer.headersTooLarge ? HttpFailure::kHeadersTooLarge : HttpFailure::kOther;
        }
        return outcome;
    }

    HttpTransportOptions mOptions;
    CURLM* mMulti;
    // Keyed by easy handle, because that is what libcurl's completion messages name.
    std::map<CURL*, std::unique_ptr<Transfer>> mTransfers;
};

}  // namespace

// Null means that libcurl's global set-up failed; a multi handle that cannot be made throws
// std::bad_alloc instead.
std::unique_ptr<HttpTransport> HttpTransport::create(const HttpTransportOptions& options, std::string& problem) {
    std::call_once(gGlobalInit, [] { gGlobalInitResult = curl_global_init(CURL_GLOBAL_DEFAULT); });
    if (gGlobalInitResult != CURLE_OK) {
        problem = std::string("libcurl cannot start: ") + curl_easy_strerror(gGlobalInitResult);
        return nullptr;
    }
    CURLM* multi = curl_multi_init();
    if (multi == nullptr) throw std::bad_alloc();
    return std::make_unique<CurlTransport>(options, multi);
}

bool secondsUntilHttpDate(const std::string& text, double& seconds) {
    const time_t when = curl_getdate(text.c_str(), nullptr);
    if (when == -1) return false;
    // A date 90 seconds ahead gives 90. One already past gives 0 and still returns true, since it
    // was a date.
    const double left = std::difftime(when, std::time(nullptr));
    seconds = left > 0 ? left : 0;
    return true;
}
