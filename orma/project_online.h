// The online check of a project's drawings, each distinct web address asked once in all, for
// the commands that check links over a project (check, report): in the project run's first
// pass each drawing's part prints the addresses its check would ask; between the passes orma's
// own process asks them all once (with the cache and its progress line); in the second pass each
// part gives its drawing's links what came of theirs. The parts of POSIX inherit the results;
// those started by CreateProcess read them from a file of the run's own, removed at the end.
// Threads: the main thread only.
#pragma once

#include <string>
#include <unordered_set>
#include <vector>

#include <CLI/CLI.hpp>

#include "link_check.h"
#include "project_run.h"

/// The figures of a project's summary for the commands that check links (check, report): the
/// objects read, the hyperlinks checked and the broken ones.
std::string checkedLinksFigures(const ProjectTotals& totals);

class ProjectOnline {
public:
    ProjectOnline() = default;
    ~ProjectOnline() { removeResults(); }
    ProjectOnline(const ProjectOnline&) = delete;
    ProjectOnline& operator=(const ProjectOnline&) = delete;

    /// Adds the hidden option by which a part started by CreateProcess finds the results.
    void addOption(CLI::App& command);
    /// Sets `shape`'s first pass and what runs between the passes: the addresses gathered, then
    /// asked with the options `settings` give the project's first path. `project` and `settings`
    /// must outlive the run; `json` keeps the progress line off.
    void shapeRun(ProjectShape& shape, const ProjectOptions& project, const LinkCheckSettings& settings, bool json);

    /// In a part of the first pass: prints the addresses `check` would ask, one a line.
    static void printAddresses(const LinkCheck& check);
    /// In a part of the second pass: gives `check`'s links the project's results. False, with
    /// a message for usageError(), when a part started by CreateProcess cannot read them.
    bool apply(LinkCheck& check, std::string& message);
    /// Removes the file of results the run kept for its parts, if any; at the end of the run.
    void removeResults();

private:
    bool ask(const ProjectOptions& project, const LinkCheckSettings& settings, bool json,
             std::vector<std::string>& partArguments);

    std::vector<std::string> mAddresses;  // the project's, each once, in the order first met
    std::unordered_set<std::string> mAddressSeen;
    OnlineResultsByAddress mResults;      // what the project's online check came to
    std::string mResultsFile;             // where they are kept for the parts (Windows)
    std::string mPartResultsFile;         // a part's: where it reads them
};
