/*
 * Pairs each path of the test's server with the outcome a check of it must give, and fills in what
 * is known only once that server runs. The table is built once and shared by reference, so its
 * rows keep placeholders; a caller passes an address, problem or note through fillServer with the
 * origin and closed port of its own run.
 */
#include "online_cases.h"

namespace {

constexpr OnlineVerdict kWorking = OnlineVerdict::kWorking, kBroken = OnlineVerdict::kBroken,
                        kRateLimited = OnlineVerdict::kRateLimited;
// Seconds. The row slower_than_the_timeout sets 1 instead, and its expected message names that 1
// s, so the two change together.
constexpr double kTime = 10;

}  // namespace

const std::vector<OnlineCase>& onlineCases() {
    // A redirect row reports the last response reached: /chain/11 stops after ten hops at
    // /chain/1, whose own 302 is the status. Rows without a response have status 0 and no final
    // path.
    static const std::vector<OnlineCase> cases = {
        {"ok", "/status/200", kTime, "", kWorking, true, 200, "/status/200", 0, "", "", {"HEAD"}},
        {"not_found", "/status/404", kTime, "", kBroken, true, 404, "/status/404", 0,
         "the server answered 404 Not Found", "", {"HEAD"}},
        {"gone", "/status/410", kTime, "", kBroken, true, 410, "/status/410", 0, "the server answered 410 Gone", "",
         {"HEAD"}},
        {"server_error", "/status/500", kTime, "", kBroken, true, 500, "/status/500", 0,
         "the server answered 500 Internal Server Error", "", {"HEAD"}},
        {"moved_to_a_page_that_works", "/moved", kTime, "", kWorking, true, 200, "/status/200", 1, "", "", {"HEAD"}},
        {"redirect_loop", "/loop/a", kTime, "", kBroken, true, 302, "/loop/b", 1,
         "a redirect loop: {server}/loop/b leads back to {server}/loop/a", "", {"HEAD"}},
        {"ten_redirects_are_followed", "/chain/10", kTime, "", kWorking, true, 200, "/chain/0", 10, "", "", {"HEAD"}},
        {"eleven_are_too_many", "/chain/11", kTime, "", kBroken, true, 302, "/chain/1", 10, "more than 10 redirects",
         "", {"HEAD"}},
        {"head_refused_then_get", "/no-head", kTime, "", kWorking, true, 200, "/no-head", 0, "", "", {"HEAD", "GET"}},
        {"a_refusal_the_check_accepts", "/status/403", kTime, "200..299,403", kWorking, true, 403, "/status/403", 0,
         "", "", {"HEAD", "GET"}},
        {"retry_after_then_ok", "/busy/a", kTime, "", kWorking, true, 200, "/busy/a", 0, "", "", {"HEAD", "HEAD"}},
        {"rate_limited_stays", "/always-busy", kTime, "", kRateLimited, true, 429, "/always-busy", 0, "",
         "rate limited: the server answered 429 Too Many Requests again after the wait it asked for",
         {"HEAD", "HEAD"}},
        {"unavailable_stays", "/unavailable", kTime, "", kBroken, true, 503, "/unavailable", 0,
         "the server answered 503 Service Unavailable", "", {"HEAD", "HEAD"}},
        {"slower_than_the_timeout", "/slow", 1, "", kBroken, false, 0, "", 0, "timed out: no answer within 1 s", "",
         {"HEAD"}},
        {"closed_port", "{closed}", kTime, "", kBroken, false, 0, "", 0, "connection refused", "", {}},
        {"headers_too_large", "/big-headers", kTime, "", kBroken, false, 0, "", 0,
         "the server's headers are too large", "", {"HEAD"}},
    };
    return cases;
}

std::string fillServer(std::string text, const std::string& server, int closedPort) {
    // The 8 is the length of "{server}". Each search starts again from the front, so `server` must
    // not hold the placeholder itself.
    for (std::size_t at; (at = text.find("{server}")) != std::string::npos;) text.replace(at, 8, server);
    if (text == "{closed}") text = "http://127.0.0.1:" + std::to_string(closedPort) + "/";
    return text;
}
