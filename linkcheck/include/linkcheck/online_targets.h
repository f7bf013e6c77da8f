// The online check of a drawing's web targets: the addresses of many hyperlinks, each distinct
// one asked once, with the working results of earlier runs taken from a cache while they are
// young enough and this run's working results kept in it.
// Threads: as checkAddresses (online_check.h).
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "linkcheck/online_check.h"

struct OnlineTargetOptions {
    OnlineOptions online;
    /// The cache file, empty for none.
    std::string cacheFile;
    double maxCacheAgeSeconds = 86400;
};

struct OnlineTargets {
    /// One per address given, in order; addresses given more than once share one answer.
    std::vector<OnlineResult> results;
    std::size_t distinct = 0;  // addresses asked or taken from the cache
    std::size_t asked = 0;     // of them asked over the network
    /// Why the check could not be made, or the cache not read or written: a message for the
    /// user, empty when all went well. When it is set, `results` is empty.
    std::string failure;
};

/// Checks `addresses` (request addresses, TargetCheck::address). `progress(done, total)` counts
/// the distinct addresses asked over the network.
OnlineTargets checkOnlineTargets(const std::vector<std::string>& addresses, const OnlineTargetOptions& options,
                                 const std::function<void(std::size_t, std::size_t)>& progress = nullptr);
