/*
 * Runs a command's work on one drawing directly, or on many with a process for each.
 * runOverDrawings() first tells apart a part started again for its drawing, a drawing given alone
 * and a project. For a project, runPass() starts the parts, holds back those that end early and
 * hands them over in drawing order. A part's answer comes back as captured output, an exit status
 * and the text that figuresText() writes and parseFigures() reads, and the totals made of these
 * give the summary and the exit status. setProgramArguments() has to come before a project run,
 * since runPass() passes the stored arguments on.
 */
#include "project_run.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <sstream>

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#endif

#include "command_options.h"
#include "exit_status.h"
#include "part_processes.h"
#include "plural.h"
#include "progress.h"
#include "text/message_text.h"

namespace {

std::vector<std::string> gProgramArguments;

// At most this many drawings are started past the next one to print, for each job.
constexpr std::size_t kWindowPerJob = 4;
// The summary names at most this many failed drawings.
constexpr std::size_t kFailedNamed = 20;

// parseFigures() depends on this order: 12 objects, 40 hyperlinks, 3 changed, 0 broken, 5 matched
// and a saved drawing give "12 40 3 0 5 1". A figure added here has to be read there at the same
// place.
std::string figuresText(const DrawingFigures& f) {
    return std::to_string(f.objects) + " " + std::to_string(f.hyperlinks) + " " + std::to_string(f.changed) + " " +
           std::to_string(f.broken) + " " + std::to_string(f.matched) + " " + (f.saved ? "1" : "0");
}

// False when fewer than six numbers can be read, as for a part that could not be started. `f` may
// be partly filled then, so it is added up only on true.
bool parseFigures(const std::string& text, DrawingFigures& f) {
    std::istringstream in(text);
    int saved = 0;
    if (!(in >> f.objects >> f.hyperlinks >> f.changed >> f.broken >> f.matched >> saved)) return false;
    f.saved = saved != 0;
    return true;
}

// "orma check: 120 of 10000 drawings" on standard error while the drawings are worked on, on a
// terminal only and never for JSON, redrawn at most ten times a second and erased before
// anything else is written to standard error, and at the end.
class DrawingsProgress {
public:
    DrawingsProgress(const char* command, std::size_t total, bool json)
        : mCommand(command), mTotal(total), mShown(!json && standardErrorIsTerminal()) {}
    ~DrawingsProgress() { erase(); }
    DrawingsProgress(const DrawingsProgress&) = delete;
    DrawingsProgress& operator=(const DrawingsProgress&) = delete;

    void draw(std::size_t done) {
        if (!mShown) return;
        const auto now = std::chrono::steady_clock::now();
        // The limit of 100 ms holds only while a line is on the screen: erase() sets the width to
        // 0, so the next call draws at once and brings the line back after a drawing's output.
        if (mWidth != 0 && now - mLastDrawn < std::chrono::milliseconds(100)) return;
        mLastDrawn = now;
        const std::string line = "orma " + mCommand + ": " + std::to_string(done) + " of " + std::to_string(mTotal) +
                                 " drawings";
        const std::size_t cover = mWidth > line.size() ? mWidth - line.size() : 0;
        std::fprintf(stderr, "\r%s%s", line.c_str(), std::string(cover, ' ').c_str());
        std::fflush(stderr);
        mWidth = line.size();
    }
    void erase() {
        if (!mShown || mWidth == 0) return;
        std::fprintf(stderr, "\r%s\r", std::string(mWidth, ' ').c_str());
        std::fflush(stderr);
        mWidth = 0;
    }

private:
    std::string mCommand;
    std::size_t mTotal;
    bool mShown;
    std::size_t mWidth = 0;
    std::chrono::steady_clock::time_point mLastDrawn{};
};

bool defaultFailed(int exitCode, const DrawingFigures&) { return exitCode == kExitUsage; }

// One failure outweighs any number of unsuccessful drawings. The list also holds the paths the
// search had problems with, so such a path alone gives kExitUsage.
int defaultExitCode(const ProjectTotals& totals) {
    if (!totals.failed.empty()) return kExitUsage;
    return totals.unsuccessful > 0 ? kExitUnsuccessful : kExitSuccess;
}

std::string summaryLine(const ProjectShape& shape, const ProjectTotals& totals) {
    std::string line = "orma " + std::string(shape.command) + ": " + plural(totals.drawings, "drawing", "drawings");
    const std::string figures = shape.figures ? shape.figures(totals) : std::string();
    if (!figures.empty()) line += ": " + figures;
    // With 23 failures the count says 23, the first 20 are named and the line ends in " and 3
    // more".
    if (!totals.failed.empty()) {
        line += "; " + std::to_string(totals.failed.size()) + " failed: ";
        for (std::size_t i = 0; i < totals.failed.size() && i < kFailedNamed; ++i)
            line += (i == 0 ? "" : ", ") + printablePath(totals.failed[i]);
        if (totals.failed.size() > kFailedNamed)
            line += " and " + std::to_string(totals.failed.size() - kFailedNamed) + " more";
    }
    return line;
}

// Whether the arguments after the first are handles: none of them names a file or a folder.
bool handlesAfterTheFirst(const std::vector<std::string>& paths) {
    // The first argument is the drawing, so the search starts at 1. In "a.json 2F" the second is a
    // handle while nothing named 2F exists, and a path as soon as something does.
    for (std::size_t i = 1; i < paths.size(); ++i)
        if (pathExists(paths[i])) return false;
    return true;
}

void writeAll(std::FILE* stream, const std::string& bytes) {
    if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), stream);
}

}  // namespace

void setProgramArguments(const std::vector<std::string>& arguments) { gProgramArguments = arguments; }

void addProjectOptions(CLI::App& command, ProjectOptions& options) {
    // Named and described as the one drawing file of the commands that take one, so that a
    // command line without it is refused as theirs is.
    command.add_option("file", options.paths, "The drawing file")->required()->type_name("FILE");
    command.footer("FILE: one drawing file (after it, the handles of a command that takes them), or several drawing "
                   "files and folders of them, each worked on as one file given alone: a project.");
    command.add_option("--include", options.search.include,
                       "Which files of a folder are drawings, by a glob on their names (default: *.json); repeatable")
        ->type_name("GLOB");
    command.add_option("--jobs", options.jobs, "How many drawings are worked on at once (default: the number of cores)")
        ->check(countValue(1, PartProcesses::maxAtOnce(), "jobs"))
        ->type_name("N");
    command.add_flag("--json-lines", options.jsonLines,
                     "Print one JSON document per drawing, each on a line of its own, with its file");
    // How orma started again for one drawing of a project is told its drawing (Windows).
    command.add_option(kPartFileOption, options.partFile)->group("");
    command.add_option(kPartFiguresOption, options.partFigures)->group("");
    command.add_flag(kPartFirstPassOption, options.partFirstPass)->group("");
}

std::string projectLine(const DrawingPart& part, const std::string& line) {
    return part.inProject ? printablePath(part.file) + ": " + line : line;
}

void reportFigures(const DrawingFigures& figures) { reportPartFigures(figuresText(figures)); }

namespace {

// One pass over `drawings`: each worked on in a part of its own, at most `jobs` at once and
// `window` past the next one to hand over; `ended` is given each part as it ends, in order.
void runPass(const std::vector<std::string>& drawings, std::size_t jobs, const std::vector<std::string>& extra,
             const std::function<int(std::size_t index)>& runPart, const std::function<void(EndedPart&)>& ended) {
    PartProcesses parts(runPart, gProgramArguments);
    // With 4 jobs the window is 16: while drawing 0 is in work, those up to 15 may start and end,
    // but 16 has to wait until 0 is handed over. This bounds the outputs held in memory.
    const std::size_t window = jobs * kWindowPerJob;
    std::map<std::size_t, EndedPart> waiting;  // those ended before the next to hand over
    std::size_t next = 0;                      // the next to start
    std::size_t head = 0;                      // the next to hand over
    while (head < drawings.size()) {
        while (parts.running() < jobs && next < drawings.size() && next - head < window) {
            std::string error;
            // A part that cannot be started is entered as one that has ended, with the error as
            // its standard error output. Without an entry `head` would never pass this index and
            // the loop would not end.
            if (!parts.start(next, drawings[next], extra, error)) {
                EndedPart notStarted;
                notStarted.index = next;
                notStarted.exitCode = kExitUsage;
                notStarted.err = "orma: " + printablePath(drawings[next]) + ": " + error + "\n";
                waiting.emplace(next, std::move(notStarted));
            }
            ++next;
        }
        // Takes one ended part per round, and only while the next to hand over is missing, so that
        // a freed place is filled before the next wait.
        if (waiting.count(head) == 0) {
            EndedPart part;
            if (parts.waitAny(part)) waiting.emplace(part.index, std::move(part));
        }
        // If 1, 2 and 3 are waiting when 0 ends, all four are handed over here. The lookup is
        // repeated because erase() makes the iterator invalid and `head` has moved on.
        for (auto it = waiting.find(head); it != waiting.end(); it = waiting.find(head)) {
            ended(it->second);
            waiting.erase(it);
            ++head;
        }
    }
}

}  // namespace

int runOverDrawings(const ProjectOptions& options, const ProjectShape& shape,
                    const std::function<int(const DrawingPart& part)>& work) {
    // This has to come before the paths are looked at: a part also gets the project's own
    // arguments, and their paths would start the whole project again.
    if (!options.partFile.empty()) {
        // orma started again for one drawing of a project (Windows).
        if (!setPartFiguresChannel(options.partFigures))
            return usageError(std::string(kPartFiguresOption) + " " + quotedText(options.partFigures) +
                              ": not a channel of a project run");
        DrawingPart part;
        part.file = options.partFile;
        part.inProject = true;
        part.jsonLine = options.jsonLines || shape.json;
        part.firstPass = options.partFirstPass;
        return work(part);
    }

    const std::vector<std::string>& paths = options.paths;
    // On this way the work makes the whole output itself: `before`, `gather`, `between`, `take`
    // and `exitCode` of the shape are not used, and no summary is printed.
    if (!paths.empty() && !isFolder(paths[0]) && (paths.size() == 1 || (shape.takesHandles && handlesAfterTheFirst(paths)))) {
        DrawingPart part;
        part.file = paths[0];
        part.handles.assign(paths.begin() + 1, paths.end());
        part.jsonLine = options.jsonLines;
        return work(part);
    }

    const FoundDrawings found = findDrawings(paths, options.search);
    for (const std::string& problem : found.problems) std::fprintf(stderr, "orma: %s\n", problem.c_str());
    if (found.tooMany)
        return usageError("more than " + std::to_string(kMaxDrawings) +
                          " drawings in the paths given; nothing done (give fewer paths at a time)");
    ProjectTotals totals;
    totals.failed = found.problemPaths;
    const std::vector<std::string>& drawings = found.drawings;
    if (drawings.empty()) {
        std::fprintf(stderr, "orma %s: no drawing found in the paths given\n", shape.command);
        return totals.failed.empty() ? kExitUnsuccessful : kExitUsage;
    }

    const bool jsonLine = options.jsonLines || shape.json;
    const std::size_t jobs =
        std::min({options.jobs == 0 ? coresAvailable() : options.jobs, PartProcesses::maxAtOnce(), drawings.size()});
    // `firstPass` is captured by value because the returned function outlives the call that makes
    // it. What it captures by reference belongs to runOverDrawings() and lasts through both
    // passes.
    const auto runPart = [&](bool firstPass) {
        return [&, firstPass](std::size_t index) {
            DrawingPart part;
            part.file = drawings[index];
            part.inProject = true;
            part.jsonLine = jsonLine;
            part.firstPass = firstPass;
            return work(part);
        };
    };

    std::vector<std::string> extra;
    if (shape.gather) {
        DrawingsProgress progress(shape.command, drawings.size(), jsonLine);
        std::size_t done = 0;
        // The parts' standard error, exit status and figures are dropped in this pass, so the
        // totals count each drawing once, in the second.
        runPass(drawings, jobs, {kPartFirstPassOption}, runPart(true), [&](EndedPart& part) {
            std::size_t from = 0;
            // "a\r\nb\n" gives the lines "a" and "b". Text after the last newline is not passed
            // on, so the work has to end each line with one. The test end > from keeps an empty
            // line from looking at a character before its start.
            for (std::size_t end = part.out.find('\n'); end != std::string::npos; end = part.out.find('\n', from)) {
                // A part on Windows writes its lines in text mode, each ending in CRLF.
                const std::size_t length = end > from && part.out[end - 1] == '\r' ? end - 1 - from : end - from;
                shape.gather(part.out.substr(from, length));
                from = end + 1;
            }
            progress.draw(++done);
        });
        progress.erase();
        if (shape.between && !shape.between(extra)) return kExitUsage;
    }

#if defined(_WIN32)
    // The parts' output is relayed as they wrote it, their line ends included.
    std::fflush(stdout);
    // Both streams are flushed before their mode changes, so that what was written in text mode is
    // still translated as such.
    std::fflush(stderr);
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
#endif
    writeAll(stdout, shape.before);
    const auto& failed = shape.failed ? shape.failed : defaultFailed;
    DrawingsProgress progress(shape.command, drawings.size(), jsonLine);
    runPass(drawings, jobs, extra, runPart(false), [&](EndedPart& part) {
        const std::string& file = drawings[part.index];
        DrawingFigures figures;
        const bool counted = parseFigures(part.figures, figures);
        progress.erase();
        if (shape.take) {
            shape.take(file, part.out, part.err, part.exitCode);
        } else {
            writeAll(stdout, part.out);
            // Flushed before standard error is written, so that a drawing's messages follow its
            // output where both go to the same place.
            std::fflush(stdout);
        }
        writeAll(stderr, part.err);
        if (part.signal != 0)
            std::fprintf(stderr, "orma: %s: its work was ended by signal %d\n", printablePath(file).c_str(), part.signal);
        ++totals.drawings;
        if (counted) {
            totals.sum.objects += figures.objects;
            totals.sum.hyperlinks += figures.hyperlinks;
            totals.sum.changed += figures.changed;
            totals.sum.broken += figures.broken;
            totals.sum.matched += figures.matched;
            if (figures.saved) ++totals.saved;
            if (figures.matched == 0) ++totals.withoutMatch;
        }
        if (part.exitCode == kExitUnsuccessful) ++totals.unsuccessful;
        // A signal or a status above kExitUsage is a failure whatever the shape's own test says,
        // while kExitUsage itself is left to that test. A drawing counted as unsuccessful just
        // above may be failed here as well.
        if (part.signal != 0 || part.exitCode > kExitUsage || failed(part.exitCode, figures)) totals.failed.push_back(file);
        progress.draw(totals.drawings);
    });
    progress.erase();
    std::fflush(stdout);
    std::fprintf(stderr, "%s\n", summaryLine(shape, totals).c_str());
    return shape.exitCode ? shape.exitCode(totals) : defaultExitCode(totals);
}
