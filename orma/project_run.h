// A command over a project: the drawings its paths name (drawing_search.h), each worked on in
// a process of its own (part_processes.h), --jobs of them at once, and their outputs printed in
// the order the drawings were given and found, whatever order they end in.
//
//   orma COMMAND PATH... [--include GLOB ...] [--jobs N] [--json-lines] ...
//
// One drawing file given alone runs as the command always ran, in orma's own process, and
// prints what it always printed; with --json-lines its document is one line that starts with
// its "file". A command that takes handles takes them after one drawing file: the arguments
// after it are handles unless one of them names a file or folder that exists. With several
// paths, or a folder first, every argument is a path and:
// - each drawing's output is the command's output for it, with a "drawing" column in front of
//   its tables and its other lines starting with the drawing's name ("plans/a.json: ..."); with
//   --json or --json-lines, one JSON document per line, {"file": ..., then what the document of
//   one drawing holds}, so that the lines of several runs join;
// - a drawing that cannot be read (not a drawing, damaged, missing) says so on standard error,
//   as the command always did, and nothing on standard output;
// - a summary on standard error ends the run: "orma check: 3 drawings: ...; 1 failed: FILE";
// - the exit status is the worst of the drawings' (0, 1, then 2 for any drawing that failed
//   or path that could not be searched), unless the command says otherwise (replace).
// A progress line on standard error counts the drawings done while standard error is a
// terminal, never with --json or --json-lines. Memory is that of the drawings in work and of
// the outputs of those ended before the one to print next: at most 4 times --jobs drawings are
// started past it.
// Threads: the main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "drawing_search.h"

/// The options of a command over a project, as the command line gives them.
struct ProjectOptions {
    std::vector<std::string> paths;  // drawing files and folders (and after one file, handles)
    DrawingSearch search;
    std::size_t jobs = 0;            // 0: the number of cores
    bool jsonLines = false;
    std::string partFile;            // a part started by CreateProcess: its drawing
    std::string partFigures;         // and where it reports its figures
    bool partFirstPass = false;      // and that it runs in the first pass
};

/// Adds the paths (required, FILE), --include, --jobs and --json-lines, and the hidden options
/// of a part, to `command`; `options` must outlive it.
void addProjectOptions(CLI::App& command, ProjectOptions& options);

/// The drawing a command's work is given, and how its output is made.
struct DrawingPart {
    std::string file;
    /// The HANDLE arguments after a file given alone; none in a project.
    std::vector<std::string> handles;
    /// Part of a project: tables gain the drawing column and other lines start with the
    /// drawing's name (projectLine()).
    bool inProject = false;
    /// The document is one line that starts with "file" (--json-lines, or --json in a project).
    bool jsonLine = false;
    /// The first of two passes (ProjectShape::gather): what the work writes on standard output
    /// is for the project run, not for the user.
    bool firstPass = false;
};

/// `line` as a project prints it for `part`: "DRAWING: line" in a project, else as it is.
std::string projectLine(const DrawingPart& part, const std::string& line);

/// What a drawing's work counts, for the project's summary.
struct DrawingFigures {
    std::int64_t objects = 0;     // objects read, exported or stored
    std::int64_t hyperlinks = 0;  // hyperlinks read, counted, checked or exported
    std::int64_t changed = 0;     // hyperlinks changed
    std::int64_t broken = 0;      // broken targets
    std::int64_t matched = 0;     // hyperlinks a rule matched
    bool saved = false;           // the drawing was saved
};
/// Reports the figures of the drawing being worked on; called once by each drawing's work.
void reportFigures(const DrawingFigures& figures);

/// What a project's drawings came to.
struct ProjectTotals {
    std::size_t drawings = 0;      // drawings worked on (failed ones included)
    DrawingFigures sum;            // their figures added up (`saved`: some drawing was saved)
    std::size_t saved = 0;         // drawings saved
    std::size_t withoutMatch = 0;  // drawings worked on whose rule matched nothing
    std::size_t unsuccessful = 0;  // drawings whose work ended with exit status 1, failed or not
    std::vector<std::string> failed;  // drawings (and paths) that failed, in order
};

/// How a command's drawings make up the project's answer.
struct ProjectShape {
    /// The command's name, for the summary ("orma check: ...").
    const char* command = "";
    /// Whether arguments after one drawing file given alone are handles.
    bool takesHandles = false;
    /// Printed once on standard output before the drawings' outputs (a CSV's header).
    std::string before;
    /// The summary's figures after "N drawings: " ("12 objects, 40 hyperlinks").
    std::function<std::string(const ProjectTotals&)> figures;
    /// Whether a drawing whose work ended with `exitCode` and `figures` failed; by default
    /// when it ended with 2.
    std::function<bool(int exitCode, const DrawingFigures& figures)> failed;
    /// The project's exit status; by default 2 when some drawing failed, else 1 when some
    /// ended with 1, else 0.
    std::function<int(const ProjectTotals&)> exitCode;
    /// Whether the output is JSON (no progress line then).
    bool json = false;
    /// A first pass, for a command whose drawings need something found over all of them (the
    /// online check asks each distinct address once in all): when set, every drawing's work
    /// runs first with DrawingPart::firstPass, and each line it writes on standard output is
    /// given to `gather`, in the drawings' order (what it writes on standard error and its exit
    /// status are left to the second pass, which meets them again). Then `between` runs once,
    /// in orma's own process, before the second pass, the one that prints; it sets the
    /// arguments a part started by CreateProcess is given in the second pass. False from it
    /// ends the run with exit status 2 (it printed why).
    std::function<void(const std::string& line)> gather;
    std::function<bool(std::vector<std::string>& partArguments)> between;
    /// For a command that makes one output of all its drawings (report's one page): when set,
    /// what each drawing's work writes on standard output in the pass that prints is given to
    /// `take` whole, with the drawing, what the work wrote on standard error (printed as
    /// always) and its exit status, in the drawings' order, instead of being printed; the
    /// command writes its output once the run is over.
    std::function<void(const std::string& file, const std::string& out, const std::string& err, int exitCode)> take;
};

/// Runs `work` on the drawings `options` names, as the header says; the exit status.
/// `work` runs in orma's own process for one drawing given alone (or in a part started by
/// CreateProcess), and in a part of its own for each drawing of a project.
int runOverDrawings(const ProjectOptions& options, const ProjectShape& shape,
                    const std::function<int(const DrawingPart& part)>& work);

/// orma's arguments as it was started, without the program's name: what a part started by
/// CreateProcess is given. Set once by main.
void setProgramArguments(const std::vector<std::string>& arguments);
