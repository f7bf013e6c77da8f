/*
 * Keeps working link results between runs in a JSON file, held in memory as a table keyed by
 * address. A caller loads the file, asks find for entries young enough, stores new results and
 * saves the whole table again. Only results that responded and were judged working are stored, so
 * find always answers with a working verdict. Ages are in seconds and are measured against the
 * time the caller passes in.
 */
#include "linkcheck/result_cache.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <new>

#include <nlohmann/json.hpp>

#include "drawing/drawing_edit.h"

namespace {

using Document = nlohmann::ordered_json;

constexpr int kCacheVersion = 1;

// Reads the whole file; false with `problem`, and `missing` set when there is no file.
bool readWhole(const std::string& path, std::string& bytes, bool& missing, std::string& problem) {
    missing = false;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        // An absent file is told apart from one that can't be opened, because load takes the first
        // as an empty cache and the second as a failure.
        missing = errno == ENOENT;
        problem = path + ": cannot open: " + std::strerror(errno);
        return false;
    }
    char buffer[65536];
    bool ok = true;
    for (;;) {
        const std::size_t n = std::fread(buffer, 1, sizeof buffer, file);
        bytes.append(buffer, n);
        // Tested after each block, so an oversized file is given up at most one buffer past the
        // limit; a file of exactly the limit passes.
        if (bytes.size() > kMaxCacheFileBytes) {
            problem = path + ": larger than the " + std::to_string(kMaxCacheFileBytes >> 20) + " MiB a link cache may hold";
            ok = false;
            break;
        }
        // A short block means the end or an error, and only ferror tells which. A file that
        // exactly fills its last buffer takes one more read, of 0 bytes.
        if (n < sizeof buffer) {
            if (std::ferror(file)) {
                problem = path + ": cannot read: " + std::strerror(errno);
                ok = false;
            }
            break;
        }
    }
    std::fclose(file);
    return ok;
}

}  // namespace

// Takes off one unit letter and multiplies what is left: "1.5h" gives 1.5 * 3600 = 5400. Without a
// letter the number is seconds. `seconds` is left untouched on failure.
bool parseCacheAge(const std::string& text, double& seconds, std::string& problem) {
    double unit = 1;
    std::string number = text;
    if (!number.empty()) {
        switch (number.back()) {
        case 's': unit = 1; number.pop_back(); break;
        case 'm': unit = 60; number.pop_back(); break;
        case 'h': unit = 3600; number.pop_back(); break;
        case 'd': unit = 86400; number.pop_back(); break;
        default: break;
        }
    }
    char* end = nullptr;
    const double value = number.empty() ? -1 : std::strtod(number.c_str(), &end);
    // strtod alone would also take signs, leading blanks, "inf", "1e5" and hex, so the character
    // test refuses those. The `end` test catches "1.2.3", where it stops at the second dot. A bare
    // "h" leaves no number and fails too.
    if (number.empty() || end != number.c_str() + number.size() || !std::isfinite(value) || value < 0 ||
        number.find_first_not_of("0123456789.") != std::string::npos) {
        problem = "--max-cache-age " + text + ": not an age (seconds, or a number with s, m, h or d: 90s, 30m, 12h, 1d)";
        return false;
    }
    seconds = value * unit;
    return true;
}

// Replaces whatever the table held. A missing file succeeds with an empty table and no problem, as
// on a first run; any other failure returns false with the table empty.
bool ResultCache::load(const std::string& path, std::string& problem) {
    mEntries.clear();
    std::string bytes;
    bool missing = false;
    if (!readWhole(path, bytes, missing, problem)) {
        if (missing) problem.clear();
        return missing;
    }
    const Document document = Document::parse(bytes, nullptr, /*allow_exceptions=*/false);
    // Clears the table as well, since results ahead of the bad one have already been entered: a
    // file is taken whole or not at all.
    const auto bad = [&](const std::string& why) {
        problem = path + ": not a link cache of orma (" + why + "); it is left as it is";
        mEntries.clear();
        return false;
    };
    if (document.is_discarded() || !document.is_object()) return bad("not a JSON object");
    const auto version = document.find("orma-link-cache");
    if (version == document.end() || !version->is_number_integer() || *version != kCacheVersion)
        return bad("no \"orma-link-cache\": 1");
    const auto results = document.find("results");
    if (results == document.end() || !results->is_array()) return bad("no \"results\" array");
    for (const Document& item : *results) {
        if (!item.is_object()) return bad("a result that is not an object");
        const auto address = item.find("address"), checked = item.find("checked"), status = item.find("status"),
                   url = item.find("url"), redirects = item.find("redirects"), seconds = item.find("seconds");
        if (address == item.end() || !address->is_string() || checked == item.end() || !checked->is_number_integer() ||
            status == item.end() || !status->is_number_integer() || url == item.end() || !url->is_string() ||
            redirects == item.end() || !redirects->is_number_integer() || seconds == item.end() ||
            !seconds->is_number())
            return bad("a result without its address, checked, status, url, redirects and seconds");
        Entry entry;
        entry.checked = checked->get<std::int64_t>();
        entry.status = status->get<int>();
        entry.url = url->get<std::string>();
        entry.redirects = redirects->get<int>();
        entry.seconds = seconds->get<double>();
        // If an address comes twice in the file, the later result wins.
        mEntries[address->get<std::string>()] = std::move(entry);
    }
    return true;
}

bool ResultCache::find(const std::string& address, std::int64_t now, double maxAgeSeconds, OnlineResult& result) const {
    const auto found = mEntries.find(address);
    if (found == mEntries.end()) return false;
    const Entry& entry = found->second;
    const double age = static_cast<double>(now - entry.checked);
    // A negative age means the entry is dated after `now`, for instance because the clock was set
    // back, and it isn't used. The limit itself still counts: with 3600, an age of 3600 is a hit
    // and 3601 is not.
    if (age < 0 || age > maxAgeSeconds) return false;
    result = OnlineResult();
    result.verdict = OnlineVerdict::kWorking;
    result.responded = true;
    result.status = entry.status;
    result.finalUrl = entry.url;
    result.redirects = entry.redirects;
    result.seconds = entry.seconds;
    result.fromCache = true;
    return true;
}

void ResultCache::store(const std::string& address, const OnlineResult& result, std::int64_t now) {
    // A link that no longer works also loses its older entry; otherwise find could go on answering
    // that it works.
    if (result.verdict != OnlineVerdict::kWorking || !result.responded) {
        mEntries.erase(address);
        return;
    }
    Entry entry;
    entry.checked = now;
    entry.status = result.status;
    entry.url = result.finalUrl;
    entry.redirects = result.redirects;
    entry.seconds = result.seconds;
    mEntries[address] = std::move(entry);
}

void ResultCache::dropOlderThan(std::int64_t now, double maxAgeSeconds) {
    for (auto it = mEntries.begin(); it != mEntries.end();) {
        const double age = static_cast<double>(now - it->second.checked);
        // The same bounds as in find, so that what is dropped is just what find would refuse at
        // this time. Erasing returns the next entry, hence no increment in that branch.
        if (age < 0 || age > maxAgeSeconds) it = mEntries.erase(it);
        else ++it;
    }
}

bool ResultCache::save(const std::string& path, std::string& problem) const {
    // In the order of the addresses, so that a cache unchanged is written alike.
    std::map<std::string, const Entry*> sorted;
    // The pointers lead into mEntries, which must not change until the text is built.
    for (const auto& [address, entry] : mEntries) sorted.emplace(address, &entry);
    // The frame is written by hand to give each result its own line. The 1 here must stay equal to
    // kCacheVersion, or load will refuse the file.
    std::string text = "{\"orma-link-cache\":1,\"results\":[";
    bool first = true;
    for (const auto& [address, entry] : sorted) {
        Document item = Document::object();
        item["address"] = address;
        item["checked"] = entry->checked;
        item["status"] = entry->status;
        item["url"] = entry->url;
        item["redirects"] = entry->redirects;
        // Kept to the millisecond: 0.12345 becomes 123 / 1000 = 0.123.
        item["seconds"] = std::round(entry->seconds * 1000) / 1000;
        text += first ? "\n" : ",\n";
        first = false;
        // With `replace`, bytes that aren't valid UTF-8 become replacement characters; the default
        // handler would throw.
        text += item.dump(-1, ' ', false, Document::error_handler_t::replace);
    }
    text += "\n]}\n";
    const DrawingFileResult saved = saveTextFile(text, path);
    // Running out of memory is thrown on, not reported as a problem with the file.
    if (saved.status == DrawingFileStatus::kOutOfMemory) throw std::bad_alloc();
    if (!saved.ok()) {
        problem = saved.message;
        return false;
    }
    return true;
}
