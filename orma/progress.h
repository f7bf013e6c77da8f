// A progress line on standard error while a command works through a large drawing. It is
// shown only for more than kProgressThreshold objects, only when standard error is a terminal
// and never for a command that prints JSON, so that nothing but the command's own output ever
// reaches a file or a pipe. The line is redrawn in place at most about ten times a second and
// erased when the work is done.
// Threads: the main thread only.
#pragma once

#include <chrono>
#include <cstddef>
#include <string>

/// More objects than this show progress.
constexpr std::size_t kProgressThreshold = 100000;

/// Whether standard error is a terminal.
bool standardErrorIsTerminal();

class Progress {
public:
    /// Whether a Progress of `total` objects would be shown.
    static bool wouldShow(std::size_t total, bool json);
    /// `what` names the work ("replace"); `total` is the number of objects. Shows the line at
    /// once, with the number of objects, when it is shown at all.
    Progress(std::string what, std::size_t total, bool json);
    /// Erases the line.
    ~Progress();
    Progress(const Progress&) = delete;
    Progress& operator=(const Progress&) = delete;

    /// `done` of the objects are done: the line says how many; cheap when nothing is drawn.
    void advance(std::size_t done) {
        if (mShown && (done & 0x3FF) == 0) draw(done);
    }
    bool shown() const { return mShown; }

private:
    void draw(std::size_t done);
    std::string mWhat;
    std::size_t mTotal;
    bool mShown;
    std::size_t mWidth = 0;  // of the line drawn last
    std::chrono::steady_clock::time_point mLastDrawn;
};
