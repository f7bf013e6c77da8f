/*
 * Turns a list of addresses, repeats included, into one result per address in the same order.
 * Repeats share one slot, fresh cache entries fill what slots they can, and the rest go to
 * checkAddresses in a single call. The cache is loaded before and saved after that call; a failure
 * in any of these steps returns early with `failure` set and `results` empty.
 */
#include "linkcheck/online_targets.h"

#include <ctime>
#include <unordered_map>

#include "linkcheck/result_cache.h"

OnlineTargets checkOnlineTargets(const std::vector<std::string>& addresses, const OnlineTargetOptions& options,
                                 const std::function<void(std::size_t, std::size_t)>& progress) {
    OnlineTargets targets;
    ResultCache cache;
    const std::int64_t now = static_cast<std::int64_t>(std::time(nullptr));
    if (!options.cacheFile.empty() && !cache.load(options.cacheFile, targets.failure)) return targets;

    // Each distinct address once, in the order it first comes.
    std::unordered_map<std::string, std::size_t> slot;
    std::vector<std::string> distinct;
    std::vector<OnlineResult> answers;
    std::vector<std::size_t> toAsk;  // slots
    for (const std::string& address : addresses) {
        // For a, b, a, c the slots are a=0, b=1, c=2: a repeat inserts nothing and keeps its first
        // slot.
        if (slot.emplace(address, distinct.size()).second) {
            distinct.push_back(address);
            answers.emplace_back();
            if (!cache.find(address, now, options.maxCacheAgeSeconds, answers.back())) toAsk.push_back(distinct.size() - 1);
        }
    }
    targets.distinct = distinct.size();
    targets.asked = toAsk.size();

    std::vector<std::string> asked;
    asked.reserve(toAsk.size());
    for (const std::size_t i : toAsk) asked.push_back(distinct[i]);
    OnlineRun run = checkAddresses(asked, options.online, progress);
    if (!run.failure.empty()) {
        targets.failure = run.failure;
        return targets;
    }
    // With b cached, toAsk is {0, 2}, so run.results[1] belongs in answers[2].
    for (std::size_t k = 0; k < toAsk.size(); ++k) answers[toAsk[k]] = std::move(run.results[k]);

    if (!options.cacheFile.empty()) {
        // The clock is read again, so that ages count from the end of the run.
        const std::int64_t done = static_cast<std::int64_t>(std::time(nullptr));
        cache.dropOlderThan(done, options.maxCacheAgeSeconds);
        for (const std::size_t i : toAsk) cache.store(distinct[i], answers[i], done);
        if (!cache.save(options.cacheFile, targets.failure)) return targets;
    }
    targets.results.reserve(addresses.size());
    for (const std::string& address : addresses) targets.results.push_back(answers[slot[address]]);
    return targets;
}
