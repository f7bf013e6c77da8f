// The check of a drawing's hyperlinks that `orma check` prints and `orma report` shows: each
// selected object is read on its own with the module's single-object read (its own hyperlinks
// at level 0, those of the block definition a reference shows at level 1), every hyperlink is
// attributed to the object that holds it and its target checked, and the objects whose read
// the module could not complete are kept with their status. Reads only; nothing is written.
// Threads: the main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include <CLI/CLI.hpp>

#include "hyperlink_operations.h"
#include "linkcheck/online_targets.h"
#include "linkcheck/target_check.h"
#include "progress.h"

/// One hyperlink as its read gave it, where it lives, and what its target is.
struct CheckedLink {
    HyperlinkRow row;
    TargetCheck target;
    /// Whether its address was checked over the network (a url not broken by its form, with
    /// --online); then `response` is what came of it.
    bool online = false;
    OnlineResult response;
};

/// A selected object whose read did not complete: it cannot be opened, or it is a block
/// reference whose definition cannot be. The hyperlinks the read gave before are checked all
/// the same.
struct UnreadObject {
    std::uint64_t handle = 0;
    std::string objectClass;  // empty when the object cannot be opened at all, erased or not
    Orma::ErrorStatus status = Orma::eOk;
};

struct LinkCheck {
    /// In the order of the selection, and each object's in the order of its read. A deque, so
    /// that a check of a large drawing grows by its links and never moves them.
    std::deque<CheckedLink> links;
    /// In the order of the selection.
    std::vector<UnreadObject> unread;
    std::size_t broken = 0;      // links whose target is broken
    std::size_t notChecked = 0;  // links whose target cannot be checked here
    /// With --online: the distinct addresses, and how many of them were asked (the rest came
    /// from the cache).
    bool online = false;
    std::size_t addresses = 0;
    std::size_t asked = 0;

    /// eOk when every object was read, else the status of the first that was not.
    Orma::ErrorStatus status() const { return unread.empty() ? Orma::eOk : unread.front().status; }
    /// Nothing broken and every object read.
    bool clean() const { return broken == 0 && unread.empty(); }
};

/// Reads the objects of `db` with the `handles` one by one, in order, and checks the target of
/// every hyperlink the reads give, telling `progress` (when not null) how many are done. A
/// handle that names no object is read as the null id (the read fails with the host's status).
/// What the module prints goes where the caller's ModuleMessages sends it.
LinkCheck checkLinks(OxDbEntityHyperlinkPE& extension, const OxDbDatabase& db, const std::vector<std::uint64_t>& handles,
                     TargetChecker& checker, Progress* progress = nullptr);

/// The same check, for output that streams: `onLink` gets each link as it is checked, in the
/// order checkLinks keeps them, lent for the call only (one object is filled anew for each);
/// the objects whose read did not complete are appended to `unread`. Nothing is kept. `ids`,
/// when not empty, holds the ids of the objects of `handles` (selectedHandles gives them), so
/// that they need not be found by handle.
void eachCheckedLink(OxDbEntityHyperlinkPE& extension, const OxDbDatabase& db, const std::vector<std::uint64_t>& handles,
                     const std::vector<OxDbObjectId>& ids, TargetChecker& checker, Progress* progress,
                     const std::function<void(const CheckedLink&)>& onLink, std::vector<UnreadObject>& unread);

/// The handles a check reads: those of `texts` in the order given (a handle given twice is read
/// twice), or, when there are none, those of every entity of `db` that is not erased, in file
/// order. False, with a message for usageError(), for a text that names no object of `db`,
/// loaded from `file`.
bool selectedHandles(const OxDbDatabase& db, const std::string& file, const std::vector<std::string>& texts,
                     std::vector<std::uint64_t>& handles, std::string& message);
/// The same, with the ids of those objects in `ids`, in the same order.
bool selectedHandles(const OxDbDatabase& db, const std::string& file, const std::vector<std::string>& texts,
                     std::vector<std::uint64_t>& handles, std::vector<OxDbObjectId>& ids, std::string& message);

/// "28 hyperlinks checked: 11 broken, 4 not checked here; 5 web addresses online (2 from the
/// cache); the read of 1 object did not complete" (each part after the first only when it is
/// not zero, the online one only with --online).
std::string checkSummary(const LinkCheck& check);
/// The same of a check that streamed its `links` hyperlinks and kept none of them (`check`
/// holds its counts and the objects not read).
std::string checkSummary(const LinkCheck& check, std::size_t links);

/// What the problem column shows for a target: its problem, or its note in parentheses
/// ("(not checked here: why)"), or nothing.
std::string problemCell(const TargetCheck& target);

/// What the response column shows for a link checked online: "200", "200 after 1 redirect to
/// URL", "200 (cache)", "none" when no response came; empty for one not checked online.
std::string responseCell(const CheckedLink& link);

/// The folder relative paths are checked against: `base` made absolute, or, when it is empty,
/// the folder of the drawing's own file (`file` with its symbolic links followed, as a save
/// follows them). False, with a message for usageError(), when `base` is given and is not a
/// folder.
bool baseFolderFor(const std::string& file, const std::string& base, std::string& folder, std::string& message);

/// The options check and report share: where paths are found, and the online check.
struct LinkCheckSettings {
    std::string base;               // empty: the drawing's folder
    std::vector<std::string> maps;  // --map PREFIX=DIR, in order
    bool online = false;
    std::size_t maxConcurrency = 16;
    double timeoutSeconds = 20;
    bool insecure = false;
    std::string accept = "200..299";
    std::string cacheFile;
    std::string maxCacheAge = "1d";
};

/// Adds the options of `settings` to `command`; `settings` must outlive it.
void addLinkCheckOptions(CLI::App& command, LinkCheckSettings& settings);

/// What the settings come to for the drawing `file`: the checker's options and the online
/// check's. False, with a message for usageError(), for a bad option.
bool linkCheckOptionsFor(const std::string& file, const LinkCheckSettings& settings, TargetCheckOptions& targets,
                         OnlineTargetOptions& online, std::string& message);

/// Checks the addresses of `check`'s url links over the network, each distinct one once, and
/// sets what came of them: a link whose address failed is broken, one that is rate limited or
/// cannot be asked here gets a note. A progress line (web addresses done of all) is shown on
/// standard error when it is a terminal, never with `json`. False, with a message for
/// usageError(), when the check could not be made or the cache not read or written.
bool checkOnline(LinkCheck& check, const OnlineTargetOptions& options, bool json, std::string& message);

/// The online check of many drawings in three steps, so that each distinct address is asked
/// once in all: the addresses each drawing's check would ask (onlineAddresses()), all of them
/// asked at once (askOnline()), and each drawing's links given what came of theirs
/// (applyOnlineResults()).
/// The request addresses of `check`'s links that its online check asks, each once, in order.
std::vector<std::string> onlineAddresses(const LinkCheck& check);
/// Asks `addresses` (distinct) as checkOnline() does, with its progress line and the cache:
/// one result each, in order. False, with a message for usageError(), as checkOnline().
bool askOnline(const std::vector<std::string>& addresses, const OnlineTargetOptions& options, bool json,
               std::vector<OnlineResult>& results, std::string& message);
/// Gives the links of `check` that its online check asks the result `resultFor` has for their
/// address (null: none, as for a check that could not be made) and counts them, as
/// checkOnline() does.
void applyOnlineResults(LinkCheck& check, const std::function<const OnlineResult*(const std::string&)>& resultFor);

/// The results of an online check by address, as one process hands them to others.
using OnlineResultsByAddress = std::unordered_map<std::string, OnlineResult>;
/// Writes `results` to the new file `path` (a file of this run's own, not kept), or reads them
/// back from it. False when the file cannot be written or read, or is not such a file.
bool saveOnlineResults(const std::string& path, const OnlineResultsByAddress& results);
bool loadOnlineResults(const std::string& path, OnlineResultsByAddress& results);
