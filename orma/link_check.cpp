/*
 * Checks where a drawing's hyperlinks lead and words the outcome for tables and summaries. Handles
 * from selectedHandles() go through eachCheckedLink(), which reads each object's links and has a
 * TargetChecker judge them; checkLinks() gathers them in a LinkCheck. Web addresses are a second
 * stage on that LinkCheck: checkOnline() does it in one call, while onlineAddresses(), askOnline()
 * and applyOnlineResults() split it so that the results can be stored or shared in between. The
 * local check must come first, with addresses requested by linkCheckOptionsFor(), because the
 * online stage picks its links by their local verdict and address.
 */
#include "link_check.h"

#include <filesystem>
#include <system_error>

#include <chrono>
#include <cstdio>
#include <limits>
#include <stdexcept>
#include <unordered_set>

#include "drawing/drawing_edit.h"
#include "drawing/handle_text.h"
#include "drawing/opened_object.h"
#include "linkcheck/result_cache.h"
#include "command_options.h"
#include "plural.h"
#include "progress.h"
#include "selection.h"

namespace fs = std::filesystem;

// `ids` is either empty, and each handle is then looked up in the database, or runs parallel to
// `handles` with at least as many entries. An object whose read fails is added to `unread` and the
// loop goes on with the next. onLink() gets the same CheckedLink object each time, overwritten for
// the next link, so a callback that keeps one must copy it.
void eachCheckedLink(OxDbEntityHyperlinkPE& extension, const OxDbDatabase& db, const std::vector<std::uint64_t>& handles,
                     const std::vector<OxDbObjectId>& ids, TargetChecker& checker, Progress* progress,
                     const std::function<void(const CheckedLink&)>& onLink, std::vector<UnreadObject>& unread) {
    // One selection of a single object serves the whole loop; only its id changes.
    Selection one;
    one.singleObject = true;
    one.ids.resize(1);
    HyperlinkListing listing;
    // Filled anew for every link, so that its texts keep their storage from one to the next.
    CheckedLink link;
    for (std::size_t done = 0; done < handles.size(); ++done) {
        if (progress != nullptr) progress->advance(done);
        const std::uint64_t handle = handles[done];
        one.ids[0] = ids.empty() ? db.objectIdForHandle(handle) : ids[done];
        const Orma::ErrorStatus status = readHyperlinks(extension, one, false, false, listing);
        if (status != Orma::eOk) {
            UnreadObject object;
            object.handle = handle;
            // Opened even when erased, so that an erased object can still be named by its class.
            // If it cannot be opened at all, objectClass is left unset and the handle and status
            // still tell of it.
            const OpenedObject open(one.ids[0], OxDb::kForRead, /*openErased=*/true);
            if (open.object() != nullptr) object.objectClass = open.object()->isA()->name();
            object.status = status;
            unread.push_back(std::move(object));
        }
        listing.forEachRow([&](const HyperlinkRowView& row) {
            copyRow(row, link.row);
            checker.check(link.row.name, link.target);
            onLink(link);
        });
    }
}

// Passes no ids, so every handle is looked up. The two counts are kept while the links arrive;
// countVerdicts() makes the same counts anew once online results have changed verdicts, so the two
// must agree on what they count.
LinkCheck checkLinks(OxDbEntityHyperlinkPE& extension, const OxDbDatabase& db, const std::vector<std::uint64_t>& handles,
                     TargetChecker& checker, Progress* progress) {
    LinkCheck check;
    eachCheckedLink(extension, db, handles, {}, checker, progress, [&](const CheckedLink& link) {
        check.links.push_back(link);
        if (link.target.verdict == TargetVerdict::kBroken) ++check.broken;
        if (link.target.verdict == TargetVerdict::kNotChecked) ++check.notChecked;
    }, check.unread);
    return check;
}

// Fills `handles` and `ids` in step, entry for entry, as eachCheckedLink() expects them. Given
// texts are taken in their order, repeats included, and the first that does not resolve ends the
// call with false, leaving the earlier ones in the lists. Without texts, the drawing's live
// entities are selected.
bool selectedHandles(const OxDbDatabase& db, const std::string& file, const std::vector<std::string>& texts,
                     std::vector<std::uint64_t>& handles, std::vector<OxDbObjectId>& ids, std::string& message) {
    handles.clear();
    ids.clear();
    for (const std::string& text : texts) {
        OxDbObjectId id;
        std::uint64_t handle = 0;
        if (!resolveHandle(db, file, text, id, message) || !parseHandle(text, handle)) return false;
        handles.push_back(handle);
        ids.push_back(id);
    }
    if (texts.empty()) {
        for (const OxDbObjectId id : liveEntities(db)) {
            const OpenedObject open(id, OxDb::kForRead);
            // An entity that does not open has no handle to read here, so it is left out of both
            // lists.
            if (open.object() == nullptr) continue;
            handles.push_back(open.object()->handle());
            ids.push_back(id);
        }
    }
    return true;
}

bool selectedHandles(const OxDbDatabase& db, const std::string& file, const std::vector<std::string>& texts,
                     std::vector<std::uint64_t>& handles, std::string& message) {
    std::vector<OxDbObjectId> ids;
    return selectedHandles(db, file, texts, handles, ids, message);
}

std::string checkSummary(const LinkCheck& check) { return checkSummary(check, check.links.size()); }

// `links` is passed apart from `check` so that a caller which did not keep the links in
// check.links can still give their number. With 40 addresses of which 28 were asked, the online
// part ends in " (12 from the cache)"; when all were asked, that part is dropped.
std::string checkSummary(const LinkCheck& check, std::size_t links) {
    std::string summary = plural(links, "hyperlink", "hyperlinks") + " checked: " +
                          (check.broken == 0 ? std::string("none") : std::to_string(check.broken)) + " broken";
    if (check.notChecked != 0) summary += ", " + std::to_string(check.notChecked) + " not checked here";
    if (check.online) {
        summary += "; " + plural(check.addresses, "web address", "web addresses") + " online";
        if (check.asked != check.addresses)
            summary += " (" + std::to_string(check.addresses - check.asked) + " from the cache)";
    }
    if (!check.unread.empty())
        summary += "; the read of " + plural(check.unread.size(), "object", "objects") + " did not complete";
    return summary;
}

// A broken target shows its problem bare; any other shows its note in parentheses, so that a
// remark does not read as a fault, or nothing when it has none.
std::string problemCell(const TargetCheck& target) {
    if (target.broken()) return target.problem;
    return target.note.empty() ? std::string() : "(" + target.note + ")";
}

// Empty for a link that takeResult() never reached. A direct answer of 200 taken from the cache
// reads "200 (cache)".
std::string responseCell(const CheckedLink& link) {
    if (!link.online) return std::string();
    // Without a response, "-" means the address was not checked and "none" that the check got no
    // answer.
    if (!link.response.responded) return link.response.verdict == OnlineVerdict::kNotChecked ? "-" : "none";
    std::string cell = std::to_string(link.response.status);
    if (link.response.redirects > 0)
        cell += " after " + plural(static_cast<std::size_t>(link.response.redirects), "redirect", "redirects") + " to " +
                link.response.finalUrl;
    if (link.response.fromCache) cell += " (cache)";
    return cell;
}

// Finds the absolute folder that relative targets start from: the drawing's own, or `base` when
// given. Only a `base` that is not a folder makes it fail, with the reason in `message`.
bool baseFolderFor(const std::string& file, const std::string& base, std::string& folder, std::string& message) {
    std::error_code error;
    if (base.empty()) {
        // Relative names are the real file's neighbours, wherever a link to it lies.
        std::string real, problem;
        // When the real path cannot be found, the name as given serves instead, so this branch
        // always yields a folder. For /work/a/../b/plan that is /work/b.
        if (!savedFilePath(file, real, problem)) real = file;
        folder = fs::absolute(fs::u8path(real), error).lexically_normal().parent_path().u8string();
        return true;
    }
    if (!fs::is_directory(base, error)) {
        // The error code is unset when the path exists but is something else, such as a plain
        // file, so that case needs words of its own.
        message = "--base " + base + ": " + (error ? error.message() : std::string("not a folder"));
        return false;
    }
    folder = fs::absolute(fs::path(base), error).lexically_normal().string();
    // "plans/" comes back with its slash; a path found from it should not have two.
    if (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    return true;
}

// The options are bound to the fields of `settings` by reference and written when the command line
// is parsed, so `settings` must still exist then. Values not given keep what `settings` held
// before.
void addLinkCheckOptions(CLI::App& app, LinkCheckSettings& settings) {
    CLI::App* command = &app;
    addBaseFolder(app, settings.base);
    command->add_option("--map", settings.maps,
                        "PREFIX=DIR: Windows paths that start with PREFIX (a drive or a share) are looked up in DIR; repeatable");
    CLI::Option* online =
        command->add_flag("--online", settings.online, "Also check http, https and ftp targets over the network");
    // The options of the online check mean nothing without it.
    command->add_option("--max-concurrency", settings.maxConcurrency, "With --online: requests at once (default 16)")
        ->check(countValue(1, 256, "requests"))
        ->needs(online);
    command->add_option("--timeout", settings.timeoutSeconds,
                        "With --online: seconds a request may take from when it is sent (default 20)")
        ->check(secondsValue(0.001, 3600.0))
        ->needs(online);
    command->add_flag("--insecure", settings.insecure, "With --online: do not verify TLS certificates")->needs(online);
    command->add_option("--accept", settings.accept,
                        "With --online: the statuses that count as working (default 200..299), e.g. 200..299,403")
        ->needs(online);
    CLI::Option* cache =
        command->add_option("--cache", settings.cacheFile,
                            "With --online: a file of working results kept between runs and reused while young enough")
            ->needs(online);
    // An age needs --cache, which in turn needs --online, so an age without either is refused
    // during parsing.
    command->add_option("--max-cache-age", settings.maxCacheAge,
                        "With --cache: how old a kept result may be (default 1d; s, m, h, d)")
        ->needs(cache);
}

// Turns the raw option texts into the options of both checks. It stops at the first text that does
// not parse, with `message` set by that text's parser; `targets` and `online` may be half filled
// by then, so they are to be used only after true.
bool linkCheckOptionsFor(const std::string& file, const LinkCheckSettings& settings, TargetCheckOptions& targets,
                         OnlineTargetOptions& online, std::string& message) {
    if (!baseFolderFor(file, settings.base, targets.baseFolder, message)) return false;
    targets.mappings.clear();
    // Only the online check asks for addresses.
    targets.addresses = settings.online;
    for (const std::string& map : settings.maps) {
        PathMapping mapping;
        if (!parsePathMapping(map, mapping, message)) return false;
        targets.mappings.push_back(std::move(mapping));
    }
    // Starts from defaults, so nothing of an earlier call remains and fields not set below have
    // their default values.
    online = OnlineTargetOptions();
    online.online.maxConcurrency = settings.maxConcurrency;
    online.online.timeoutSeconds = settings.timeoutSeconds;
    online.online.insecure = settings.insecure;
    online.online.userAgent = "orma/" ORMA_LINK_CHECK_VERSION " (hyperlink check)";
    if (!parseAcceptRanges(settings.accept, online.online.accept, message)) return false;
    online.cacheFile = settings.cacheFile;
    if (!parseCacheAge(settings.maxCacheAge, online.maxCacheAgeSeconds, message)) return false;
    return true;
}

namespace {

// "orma check: 12 of 40 web addresses" on standard error while the online check runs, redrawn
// at most ten times a second and erased at its end; only on a terminal, never with --json.
class AddressProgress {
public:
    explicit AddressProgress(bool json) : mShown(!json && standardErrorIsTerminal()) {}
    ~AddressProgress() {
        // Overwrites the line with as many blanks as it had characters and returns the cursor to
        // the start, so that what is printed next begins on a clean line. Nothing is erased if
        // nothing was drawn.
        if (mShown && mWidth != 0) std::fprintf(stderr, "\r%s\r", std::string(mWidth, ' ').c_str());
        if (mShown) std::fflush(stderr);
    }
    AddressProgress(const AddressProgress&) = delete;
    AddressProgress& operator=(const AddressProgress&) = delete;

    void draw(std::size_t done, std::size_t total) {
        if (!mShown) return;
        const auto now = std::chrono::steady_clock::now();
        // The last state, done equal to total, is drawn however soon it follows the one before.
        if (done != total && now - mLastDrawn < std::chrono::milliseconds(100)) return;
        mLastDrawn = now;
        const std::string line = "orma: " + std::to_string(done) + " of " + std::to_string(total) + " web addresses asked";
        // Blanks for what a longer previous line would leave standing: after 40 characters, a line
        // of 38 gets 2. The comparison comes first because the unsigned difference would wrap for
        // a longer new line.
        const std::size_t cover = mWidth > line.size() ? mWidth - line.size() : 0;
        std::fprintf(stderr, "\r%s%s", line.c_str(), std::string(cover, ' ').c_str());
        std::fflush(stderr);
        mWidth = line.size();
    }

private:
    bool mShown;
    std::size_t mWidth = 0;
    std::chrono::steady_clock::time_point mLastDrawn{};
};

// Counts from zero rather than adjusting, since an online result can turn a link that was counted
// otherwise into a broken one.
void countVerdicts(LinkCheck& check) {
    check.broken = check.notChecked = 0;
    for (const CheckedLink& link : check.links) {
        if (link.target.verdict == TargetVerdict::kBroken) ++check.broken;
        if (link.target.verdict == TargetVerdict::kNotChecked) ++check.notChecked;
    }
}

}  // namespace

namespace {

// Whether the link takes part in the online stage: a URL with an address that the local check did
// not already find broken. The answer can change once takeResult() has marked the link broken, so
// it must be asked before the result is applied.
bool askedOnline(const CheckedLink& link) {
    return link.target.kind == TargetKind::kUrl && !link.target.broken() && !link.target.address.empty();
}

// What the online check of its address came to, on the link.
void takeResult(CheckedLink& link, const OnlineResult& response) {
    link.online = true;
    link.response = response;
    switch (link.response.verdict) {
    case OnlineVerdict::kWorking: break;
    case OnlineVerdict::kBroken:
        // The online verdict replaces the local one, and the href is cleared so that a broken
        // target offers no link.
        link.target.verdict = TargetVerdict::kBroken;
        link.target.problem = link.response.problem;
        link.target.href.clear();
        break;
    case OnlineVerdict::kRateLimited:
    case OnlineVerdict::kNotChecked:
        // The local verdict stands, so the link does not become broken for want of an answer. The
        // reason joins any earlier note: "a" and "b" become "a; b".
        link.target.note += (link.target.note.empty() ? "" : "; ") + link.response.note;
        break;
    }
}

// Asks `addresses` with the limits and cache of `options`, drawing the progress line (unless
// `json`) while it waits and erasing it before it returns.
OnlineTargets askWithProgress(const std::vector<std::string>& addresses, const OnlineTargetOptions& options,
                              bool json) {
    AddressProgress progress(json);
    return checkOnlineTargets(addresses, options,
                              [&](std::size_t done, std::size_t total) { progress.draw(done, total); });
}

}  // namespace

// Asks for the addresses of all eligible links and writes the results back onto them. On failure
// `message` says why and the links keep their local results.
bool checkOnline(LinkCheck& check, const OnlineTargetOptions& options, bool json, std::string& message) {
    check.online = true;
    std::vector<std::string> addresses;
    // Runs parallel to `addresses`, one entry for each link asked about, so results[i] belongs to
    // asking[i] even when several links share an address. The pointers hold only while check.links
    // is not resized.
    std::vector<CheckedLink*> asking;
    for (CheckedLink& link : check.links) {
        if (!askedOnline(link)) continue;
        addresses.push_back(link.target.address);
        asking.push_back(&link);
    }
    OnlineTargets targets = askWithProgress(addresses, options, json);
    if (!targets.failure.empty()) {
        message = targets.failure;
        return false;
    }
    check.addresses = targets.distinct;
    check.asked = targets.asked;
    for (std::size_t i = 0; i < asking.size(); ++i) takeResult(*asking[i], targets.results[i]);
    countVerdicts(check);
    return true;
}

// Each address once, in the order of its first link: links to A, B, A give A, B.
std::vector<std::string> onlineAddresses(const LinkCheck& check) {
    std::vector<std::string> addresses;
    std::unordered_set<std::string> seen;
    for (const CheckedLink& link : check.links)
        if (askedOnline(link) && seen.insert(link.target.address).second) addresses.push_back(link.target.address);
    return addresses;
}

// The asking alone, without a LinkCheck, so that addresses from several drawings can be asked
// together. `results` is replaced only on success.
bool askOnline(const std::vector<std::string>& addresses, const OnlineTargetOptions& options, bool json,
               std::vector<OnlineResult>& results, std::string& message) {
    OnlineTargets targets = askWithProgress(addresses, options, json);
    if (!targets.failure.empty()) {
        message = targets.failure;
        return false;
    }
    results = std::move(targets.results);
    return true;
}

// The counterpart of checkOnline() for results already at hand. `resultFor` may return null for an
// address it does not know; that link stays as it was and is not counted. The result is copied
// onto the link, so the pointer need only last until the next lookup.
void applyOnlineResults(LinkCheck& check, const std::function<const OnlineResult*(const std::string&)>& resultFor) {
    check.online = true;
    std::unordered_set<std::string> distinct, asked;
    for (CheckedLink& link : check.links) {
        if (!askedOnline(link)) continue;
        const OnlineResult* result = resultFor(link.target.address);
        if (result == nullptr) continue;
        takeResult(link, *result);
        distinct.insert(link.target.address);
        // Three links to two addresses, one of them answered from the cache, give 2 addresses and
        // 1 asked, which checkSummary() words as 1 from the cache.
        if (!result->fromCache) asked.insert(link.target.address);
    }
    check.addresses = distinct.size();
    check.asked = asked.size();
    countVerdicts(check);
}

namespace {

// A text in a field of the results file: backslashes, tabs and line breaks escaped.
void appendField(std::string& line, const std::string& text) {
    // A non-empty line is the sign that a field precedes, so the first field must have text;
    // addresses that pass askedOnline() do.
    if (!line.empty()) line += '\t';
    for (const char c : text) {
        if (c == '\\') line += "\\\\";
        else if (c == '\t') line += "\\t";
        else if (c == '\n') line += "\\n";
        else if (c == '\r') line += "\\r";
        else line += c;
    }
}

// Undoes appendField(). Splitting on a bare tab is enough, since tabs within a text were written
// as a backslash and t. An empty line gives one empty field, and a tab at the end opens an empty
// last one.
std::vector<std::string> fieldsOf(const std::string& line) {
    std::vector<std::string> fields(1);
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (c == '\t') {
            fields.emplace_back();
        } else if (c == '\\' && i + 1 < line.size()) {
            const char e = line[++i];
            // Any other escaped character stands for itself, which covers the doubled backslash.
            fields.back() += e == 't' ? '\t' : e == 'n' ? '\n' : e == 'r' ? '\r' : e;
        } else {
            fields.back() += c;
        }
    }
    return fields;
}

constexpr char kResultsHeader[] = "orma online results 1";

}  // namespace

// Writes the header and then one line of ten fields for each address, the address first. The order
// must match the indexes in loadOnlineResults(). Binary mode keeps line ends a single \n, which
// the loader looks for.
bool saveOnlineResults(const std::string& path, const OnlineResultsByAddress& results) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return false;
    bool good = std::fprintf(file, "%s\n", kResultsHeader) > 0;
    std::string line;
    for (const auto& entry : results) {
        const OnlineResult& r = entry.second;
        line.clear();
        appendField(line, entry.first);
        char seconds[64];
        // 17 significant digits bring a double back unchanged when it is read.
        std::snprintf(seconds, sizeof seconds, "%.17g", r.seconds);
        // The verdict is stored as its number, so renumbering OnlineVerdict changes the meaning of
        // files already written.
        for (const std::string& field :
             {std::to_string(static_cast<int>(r.verdict)), std::string(r.responded ? "1" : "0"), std::to_string(r.status),
              r.finalUrl, std::to_string(r.redirects), std::string(seconds), r.problem, r.note,
              std::string(r.fromCache ? "1" : "0")})
            appendField(line, field);
        line += '\n';
        good = good && std::fwrite(line.data(), 1, line.size(), file) == line.size();
    }
    // fclose() stands first so that the file is closed even after a failed write; it also reports
    // errors of data still buffered until then.
    good = std::fclose(file) == 0 && good;
    return good;
}

// Adds the stored results to `results`, replacing entries of the same address without clearing the
// others. False for a file that does not open, has another header, or holds a line that does not
// parse; entries from the lines before it are then already in the map.
bool loadOnlineResults(const std::string& path, OnlineResultsByAddress& results) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return false;
    std::string text;
    char buffer[1 << 16];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;) text.append(buffer, n);
    std::fclose(file);
    std::size_t from = 0;
    bool first = true;
    for (std::size_t end = text.find('\n'); end != std::string::npos; end = text.find('\n', from)) {
        const std::string line = text.substr(from, end - from);
        from = end + 1;
        if (first) {
            if (line != kResultsHeader) return false;
            first = false;
            continue;
        }
        const std::vector<std::string> f = fieldsOf(line);
        if (f.size() != 10) return false;
        OnlineResult r;
        // stoi() and stod() report text that is no number, or one out of range, by exceptions
        // derived from std::logic_error.
        try {
            r.verdict = static_cast<OnlineVerdict>(std::stoi(f[1]));
            r.responded = f[2] == "1";
            r.status = std::stoi(f[3]);
            r.finalUrl = f[4];
            r.redirects = std::stoi(f[5]);
            r.seconds = std::stod(f[6]);
        } catch (const std::logic_error&) {
            return false;
        }
        r.problem = f[7];
        r.note = f[8];
        r.fromCache = f[9] == "1";
        results[f[0]] = std::move(r);
    }
    // An empty file never passed the header, and a file cut off within a line leaves text after
    // the last \n; both are refused.
    return !first && from == text.size();
}
