/*
 * Asks the web addresses of a whole project once, between the two passes of its run, and gives the
 * answers to the links of each drawing. shapeRun() hooks this into the run: gathered addresses
 * pile up without repeats, then ask() queries them and fills the results by address. apply() looks
 * them up in a part, from inherited memory or, on Windows, from a file named in the part's
 * arguments.
 */
#include "project_online.h"

#include <cstdio>
#include <filesystem>
#if defined(_WIN32)
#include <windows.h>
#endif

#include "exit_status.h"
#include "plural.h"

namespace {

// How a part started by CreateProcess finds the online results of its project.
constexpr const char* kResultsOption = "--project-online-results";

}  // namespace

std::string checkedLinksFigures(const ProjectTotals& totals) {
    return plural(static_cast<std::size_t>(totals.sum.objects), "object", "objects") + " read, " +
           plural(static_cast<std::size_t>(totals.sum.hyperlinks), "hyperlink", "hyperlinks") + " checked, " +
           std::to_string(totals.sum.broken) + " broken";
}

// Clearing the name makes a second call do nothing, so the destructor may follow an explicit call.
void ProjectOnline::removeResults() {
    if (!mResultsFile.empty()) std::remove(mResultsFile.c_str());
    mResultsFile.clear();
}

// The empty group keeps the option out of the help text. Parsing writes into this object, so it
// must still exist then.
void ProjectOnline::addOption(CLI::App& command) { command.add_option(kResultsOption, mPartResultsFile)->group(""); }

void ProjectOnline::shapeRun(ProjectShape& shape, const ProjectOptions& project, const LinkCheckSettings& settings,
                             bool json) {
    // Both functions keep a pointer to this object, so it must outlive the shape's use as well.
    shape.gather = [this](const std::string& address) {
        if (mAddressSeen.insert(address).second) mAddresses.push_back(address);
    };
    shape.between = [this, &project, &settings, json](std::vector<std::string>& partArguments) {
        return ask(project, settings, json, partArguments);
    };
}

void ProjectOnline::printAddresses(const LinkCheck& check) {
    for (const std::string& address : onlineAddresses(check)) std::printf("%s\n", address.c_str());
}

bool ProjectOnline::ask(const ProjectOptions& project, const LinkCheckSettings& settings, bool json,
                        std::vector<std::string>& partArguments) {
    TargetCheckOptions targetOptions;
    OnlineTargetOptions onlineOptions;
    std::string message;
    if (!linkCheckOptionsFor(project.paths.front(), settings, targetOptions, onlineOptions, message)) {
        usageError(message);
        return false;
    }
    std::vector<OnlineResult> results;
    if (!askOnline(mAddresses, onlineOptions, json || project.jsonLines, results, message)) {
        usageError(message);
        return false;
    }
    // Paired by position: results[i] must be the answer for mAddresses[i].
    for (std::size_t i = 0; i < mAddresses.size(); ++i) mResults[mAddresses[i]] = std::move(results[i]);
#if defined(_WIN32)
    std::error_code error;
    const std::filesystem::path folder = std::filesystem::temp_directory_path(error);
    // The name is stored before the file is saved, so removeResults() also clears up after a save
    // that failed halfway.
    mResultsFile = (folder / ("orma-online-" + std::to_string(GetCurrentProcessId()) + ".txt")).u8string();
    if (error || !saveOnlineResults(mResultsFile, mResults)) {
        usageError("cannot keep the online check's results for the drawings in " + mResultsFile);
        return false;
    }
    partArguments.push_back(std::string(kResultsOption) + "=" + mResultsFile);
#else
    (void)partArguments;
#endif
    return true;
}

bool ProjectOnline::apply(LinkCheck& check, std::string& message) {
    // The file is read only when the option named one and no results are held yet; a forked part
    // has them already.
    if (!mPartResultsFile.empty() && mResults.empty() && !loadOnlineResults(mPartResultsFile, mResults)) {
        message = mPartResultsFile + ": not the online check's results of this run";
        return false;
    }
    applyOnlineResults(check, [this](const std::string& address) -> const OnlineResult* {
        const auto found = mResults.find(address);
        // An address without a result gives null; otherwise the pointer leads into mResults, which
        // must not change while it is used.
        return found == mResults.end() ? nullptr : &found->second;
    });
    return true;
}
