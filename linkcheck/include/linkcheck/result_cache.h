// The results of earlier online checks, kept in a file between runs so that working addresses
// are not asked again while they are young enough. Only working results are kept: a failure
// is asked again on the next run. The file is one JSON document,
//   {"orma-link-cache": 1, "results": [{"address": "...", "checked": 1700000000 (Unix time),
//     "status": 200, "url": "final address", "redirects": 0, "seconds": 0.12}, ...]}
// written whole or not at all through the drawing library's save (drawing_edit.h).
// Threads: one thread at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>

#include "linkcheck/online_check.h"

/// The largest cache file read.
constexpr std::size_t kMaxCacheFileBytes = 64u << 20;

/// Reads --max-cache-age's "90s", "30m", "12h", "1d", or seconds without a unit. False, with
/// `problem`, for anything else or a negative age.
bool parseCacheAge(const std::string& text, double& seconds, std::string& problem);

class ResultCache {
public:
    /// Reads the cache at `path`; a file that does not exist is an empty cache. False, with
    /// `problem` ("PATH: not a link cache of orma"), for one that cannot be read or is not a
    /// cache this writes; a file that is not one is never written over.
    bool load(const std::string& path, std::string& problem);

    /// The working result of `address` checked no longer than `maxAgeSeconds` before `now`
    /// (Unix time), with fromCache set; false when there is none.
    bool find(const std::string& address, std::int64_t now, double maxAgeSeconds, OnlineResult& result) const;
    /// Keeps `result` of `address`, checked at `now`, when it is working; forgets the address
    /// otherwise.
    void store(const std::string& address, const OnlineResult& result, std::int64_t now);
    /// Drops what is older than `maxAgeSeconds` before `now`.
    void dropOlderThan(std::int64_t now, double maxAgeSeconds);

    /// Writes the cache to `path`. False, with `problem`, when it cannot be saved.
    bool save(const std::string& path, std::string& problem) const;

    std::size_t size() const { return mEntries.size(); }

private:
    struct Entry {
        std::int64_t checked = 0;
        int status = 0;
        std::string url;
        int redirects = 0;
        double seconds = 0;
    };
    std::unordered_map<std::string, Entry> mEntries;
};
