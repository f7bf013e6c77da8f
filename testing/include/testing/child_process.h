// Runs a program as a child process and captures what it writes, for tests of whole programs.
// No shell is involved: arguments reach the program as given. The child's standard input is
// empty; its standard output and standard error go to capture files in a scratch folder the
// caller owns, or where the options say. Several children may run at once, each with its own
// `tag`; each is waited for by the thread that started it. POSIX and Windows.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

struct ChildResult {
    int exitCode = -1;    // -1 when the program could not be started or did not exit normally
    int signal = 0;       // POSIX: the signal that ended the program; 0 when it exited
    bool killed = false;  // ended by SIGKILL (on Windows: by TerminateProcess with code 137)
    std::string out;      // standard output (empty when it went elsewhere)
    std::string err;      // standard error; with errorOnTerminal, everything shown on the terminal
};

struct ChildOptions {
    /// Variables set for the child only, on top of what it inherits.
    std::vector<std::pair<std::string, std::string>> environment;
    /// Variables of this process whose names start with one of these are not passed on.
    std::vector<std::string> withoutInherited;
    /// Where standard output goes instead of a capture file, for example "/dev/full".
    std::string standardOutput;
    /// POSIX: standard output is a pipe whose reading end is closed before the child starts.
    bool closedPipeOutput = false;
#if !defined(_WIN32)
    /// Standard error is a new pseudo-terminal of its own, as a person watching would see it;
    /// `err` is then everything the child wrote there.
    bool errorOnTerminal = false;
#endif
    /// Names the capture files, so that children running at once keep their own.
    std::string tag = "child";
};

class RunningChild {
public:
    /// Starts `program` (a path; no search) with `arguments`; its streams are captured through
    /// files in `scratchDirectory`, which must exist.
    RunningChild(const std::string& program, const std::vector<std::string>& arguments,
                 const std::string& scratchDirectory, const ChildOptions& options = ChildOptions());
    ~RunningChild();  // waits when wait() was not called
    RunningChild(const RunningChild&) = delete;
    RunningChild& operator=(const RunningChild&) = delete;

    /// Waits for the child to end; its exit code and streams. Once: a second call gives an
    /// empty result.
    ChildResult wait();

private:
    struct Terminal;
    std::string mOutPath, mErrPath;
    bool mCaptureOut = true;
    bool mStarted = false;
    bool mWaited = false;
    std::unique_ptr<Terminal> mTerminal;  // with errorOnTerminal only
#if defined(_WIN32)
    void* mProcess = nullptr;
#else
    int mPid = -1;
#endif
};

/// Starts `program` with `arguments`, waits for it, and returns its exit code and the two
/// streams, captured through files in `scratchDirectory` (which must exist).
ChildResult runChild(const std::string& program, const std::vector<std::string>& arguments,
                     const std::string& scratchDirectory, const ChildOptions& options = ChildOptions());

/// A run as a failure message shows it: how it ended, then both streams.
std::string describeRun(const ChildResult& run);
