// Runs a program as a child process and captures what it writes, for tests of command-line
// programs. No shell is involved: arguments reach the program as given. Several children may
// run at once; each is waited for by the thread that started it.
#pragma once

#include <string>
#include <utility>
#include <vector>

struct ChildResult {
    int exitCode = -1;   // -1 when the program could not be started or did not exit normally
    bool killed = false; // ended by SIGKILL (on Windows: by TerminateProcess with code 137)
    std::string out;     // standard output (empty when it went elsewhere)
    std::string err;     // standard error
};

struct ChildOptions {
    /// Variables set for the child only, on top of this process's environment.
    std::vector<std::pair<std::string, std::string>> environment;
    /// Where standard output goes instead of a capture file, for example "/dev/full".
    std::string standardOutput;
    /// POSIX: standard output is a pipe whose reading end is closed before the child starts.
    bool closedPipeOutput = false;
    /// Names the capture files, so that children running at once keep their own.
    std::string tag = "child";
};

class RunningChild {
public:
    /// Starts `program` with `arguments`; its streams are captured through files in
    /// `scratchDirectory` (which must exist).
    RunningChild(const std::string& program, const std::vector<std::string>& arguments,
                 const std::string& scratchDirectory, const ChildOptions& options = ChildOptions());
    ~RunningChild();  // waits when wait() was not called
    RunningChild(const RunningChild&) = delete;
    RunningChild& operator=(const RunningChild&) = delete;

    /// Waits for the child to end; its exit code and streams. Once.
    ChildResult wait();

private:
    std::string mOutPath, mErrPath;
    bool mCaptureOut = true;
    bool mStarted = false;
    bool mWaited = false;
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
