// The processes that work on the drawings of a project, one process per drawing, a few at a
// time: each drawing is read, checked or saved in a process of its own, so that the module's
// process-wide state (its display text, the print sink of its messages) is never shared between
// two drawings, a drawing's lock and memory go with its process, and a drawing that runs out of
// memory or crashes ends only its own run.
//
// On POSIX a part is a fork of orma after the module is loaded: it runs the command's work on
// its drawing and ends. On Windows, which cannot fork, a part is orma started again through
// CreateProcess with the arguments it was given and two hidden options that name the part's
// drawing and the handle it reports its figures to (partArguments()). Either way a part's
// standard output, standard error and figures are kept apart and handed over once it ends.
// Threads: the main thread only; a part is started and waited for by the thread that made the
// PartProcesses.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

/// The option that names a part's drawing, and the one that names where it reports its
/// figures, as a part started by CreateProcess is given them.
constexpr const char* kPartFileOption = "--project-part";
constexpr const char* kPartFiguresOption = "--project-figures";
constexpr const char* kPartFirstPassOption = "--project-first-pass";

/// What a part left when it ended.
struct EndedPart {
    std::size_t index = 0;    // as given to start()
    int exitCode = 2;         // its exit status; 2 when it did not exit by itself
    int signal = 0;           // POSIX: the signal that ended it
    std::string out;          // its standard output, whole
    std::string err;          // its standard error, whole
    std::string figures;      // what it reported with reportPartFigures()
};

class PartProcesses {
public:
    /// POSIX: what a part runs in its own process for the drawing of `index`: its exit status.
    /// On Windows unused: the part is orma started again (partArguments()).
    using RunPart = std::function<int(std::size_t index)>;
    /// `arguments` are orma's own, as it was started (on Windows, the part's command line is
    /// made of them).
    PartProcesses(RunPart runPart, std::vector<std::string> arguments);
    ~PartProcesses();
    PartProcesses(const PartProcesses&) = delete;
    PartProcesses& operator=(const PartProcesses&) = delete;

    /// Starts the part of `index`, whose drawing is `file`. On Windows the part is also given
    /// `extra` arguments. False, with a message, when no process can be started.
    bool start(std::size_t index, const std::string& file, const std::vector<std::string>& extra, std::string& error);
    /// How many parts run.
    std::size_t running() const;
    /// Waits for a running part to end and gives what it left; false when none runs.
    bool waitAny(EndedPart& ended);

    /// At most this many parts at once on this platform.
    static std::size_t maxAtOnce();

private:
    struct State;
    std::unique_ptr<State> m;
};

/// In a part, reports `figures` (one line of text) to the process that started it; nothing
/// elsewhere. Set up by the part's start (POSIX) or by setPartFiguresChannel() (Windows).
void reportPartFigures(const std::string& figures);
/// Whether this process is a part of a project run.
bool inPart();
/// A part started by CreateProcess: the figures go to the handle `channel` (its value, as given
/// with kPartFiguresOption). False for a text that is no such value.
bool setPartFiguresChannel(const std::string& channel);

/// The number of cores, at least 1: the default number of parts at once.
std::size_t coresAvailable();
