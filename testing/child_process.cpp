/*
 * Starts one child with its three standard streams redirected, then gathers how it ended and what
 * it wrote. The constructor builds the environment, sets up the stream targets and spawns; a
 * failed start is only recorded in mStarted and surfaces later as exit code -1. wait() blocks
 * until the child has ended and only then reads the capture files. Standard error on a terminal
 * takes another path: a thread collects the text while the child runs, and wait() joins it.
 */
#include "testing/child_process.h"

#include <cstring>

#include "testing/files.h"

#if defined(_WIN32)
#include <windows.h>

#include "text/wide_text.h"
#else
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;
#endif

namespace {

bool startsWith(const std::string& text, const std::string& start) { return text.compare(0, start.size(), start) == 0; }

// "NAME=value" entries: this process's environment without the variables `options` leaves out,
// with its variables set over it.
std::vector<std::string> environmentFor(const ChildOptions& options) {
    auto passedOn = [&options](const std::string& entry) {
        // The "=" makes this match a whole name: setting PATH drops the inherited PATH=... but
        // keeps PATHEXT=.... The prefixes below carry no "=", so LC_ drops LC_ALL and LC_TIME
        // alike.
        for (const auto& change : options.environment)
            if (startsWith(entry, change.first + "=")) return false;
        for (const std::string& start : options.withoutInherited)
            if (startsWith(entry, start)) return false;
        return true;
    };
    std::vector<std::string> entries;
#if defined(_WIN32)
    char* block = GetEnvironmentStringsA();
    // The block is a run of NUL-terminated strings ended by an empty one, so each step goes one
    // past the terminator.
    for (const char* entry = block; entry != nullptr && *entry != '\0'; entry += std::strlen(entry) + 1)
        if (passedOn(entry)) entries.push_back(entry);
    if (block != nullptr) FreeEnvironmentStringsA(block);
#else
    for (char** entry = environ; *entry != nullptr; ++entry)
        if (passedOn(*entry)) entries.push_back(*entry);
#endif
    // Added after the filter, so a variable set here survives even when withoutInherited covers
    // its name.
    for (const auto& change : options.environment) entries.push_back(change.first + "=" + change.second);
    return entries;
}

#if defined(_WIN32)
// One argument as the C runtime's command-line parser reads it back.
std::string quoteArgument(const std::string& argument) {
    // An empty argument still needs its quotes, or it would vanish from the command line.
    if (!argument.empty() && argument.find_first_of(" \t\n\v\"") == std::string::npos) return argument;
    std::string quoted = "\"";
    // Backslashes are held back because their meaning depends on what follows: before a quote they
    // are doubled, elsewhere they stay as they are. In a\"b the one backslash becomes three, two
    // for itself and one for the quote.
    std::size_t backslashes = 0;
    for (const char c : argument) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        if (c == '"') quoted.append(backslashes * 2 + 1, '\\');
        else quoted.append(backslashes, '\\');
        backslashes = 0;
        quoted += c;
    }
    quoted.append(backslashes * 2, '\\');
    return quoted + "\"";
}

HANDLE inheritableFile(const std::string& path, DWORD access, DWORD disposition) {
    SECURITY_ATTRIBUTES attributes{};
    attributes.nLength = sizeof attributes;
    attributes.bInheritHandle = TRUE;
    return CreateFileA(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, &attributes, disposition,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
}
#endif

}  // namespace

#if defined(_WIN32)
struct RunningChild::Terminal {};
#else
// A pseudo-terminal and the thread that gathers what appears on it. The terminal's slave end is
// held open here until the child is gone, so that reading the master never ends early; once
// every slave end is closed, reading the master fails and the thread ends.
struct RunningChild::Terminal {
    int master = -1;
    int slave = -1;
    std::string slaveName;
    std::string shown;
    std::thread reader;

    bool open() {
        master = posix_openpt(O_RDWR | O_NOCTTY);
        if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return false;
        slaveName = ptsname(master);
        slave = ::open(slaveName.c_str(), O_RDWR | O_NOCTTY);
        if (slave < 0) return false;
        reader = std::thread([this] {
            char buffer[4096];
            for (;;) {
                // Draining while the child runs keeps it from blocking on a full terminal buffer.
                const ssize_t got = read(master, buffer, sizeof buffer);
                if (got < 0 && errno == EINTR) continue;
                if (got <= 0) break;  // EIO once every slave end is closed
                shown.append(buffer, static_cast<std::size_t>(got));
            }
        });
        return true;
    }
    // What was shown on the terminal, once the child is gone.
    std::string close() {
        // The order matters: while this slave end is open the master reports no end, and the join
        // would hang. After the join no other thread touches `shown`, so it needs no lock. A
        // second call, as from the destructor, finds nothing to close or join and returns the same
        // text.
        if (slave >= 0) ::close(slave);
        slave = -1;
        if (reader.joinable()) reader.join();
        return shown;
    }
    ~Terminal() {
        close();
        if (master >= 0) ::close(master);
    }
};
#endif

RunningChild::RunningChild(const std::string& program, const std::vector<std::string>& arguments,
                           const std::string& scratchDirectory, const ChildOptions& options)
    : mOutPath(scratchDirectory + "/" + options.tag + ".out"), mErrPath(scratchDirectory + "/" + options.tag + ".err") {
    // With capture off, wait() leaves `out` empty instead of reading the target.
    if (!options.standardOutput.empty() || options.closedPipeOutput) {
        mOutPath = options.standardOutput;
        mCaptureOut = false;
    }
    std::vector<std::string> environment = environmentFor(options);
#if defined(_WIN32)
    std::string commandLine = quoteArgument(program);
    for (const std::string& argument : arguments) commandLine += " " + quoteArgument(argument);
    std::string block;
    for (const std::string& entry : environment) block += entry + '\0';
    block += '\0';
    HANDLE in = inheritableFile("NUL", GENERIC_READ, OPEN_EXISTING);
    // A target named by the caller must already exist and is not truncated; a capture file is made
    // afresh.
    HANDLE out = inheritableFile(mOutPath, GENERIC_WRITE, mCaptureOut ? CREATE_ALWAYS : OPEN_EXISTING);
    HANDLE err = inheritableFile(mErrPath, GENERIC_WRITE, CREATE_ALWAYS);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = in;
    startup.hStdOutput = out;
    startup.hStdError = err;
    PROCESS_INFORMATION process{};
    // The arguments are UTF-8; the wide form reaches the child whatever this program's code page.
    // The environment block stays in the code page (no CREATE_UNICODE_ENVIRONMENT).
    std::wstring mutableLine = wideText(commandLine);
    mutableLine.push_back(L'\0');
    mStarted = in != INVALID_HANDLE_VALUE && out != INVALID_HANDLE_VALUE && err != INVALID_HANDLE_VALUE &&
               CreateProcessW(wideText(program).c_str(), &mutableLine[0], nullptr, nullptr, TRUE, 0, &block[0], nullptr,
                              &startup, &process);
    for (HANDLE h : {in, out, err})
        if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
    if (mStarted) {
        CloseHandle(process.hThread);
        mProcess = process.hProcess;
    }
#else
    if (options.errorOnTerminal) {
        mTerminal = std::make_unique<Terminal>();
        // mStarted stays false here, so wait() skips the process and still closes the terminal.
        if (!mTerminal->open()) return;
    }
    // argv and envp only borrow the strings of program, arguments and environment, which must stay
    // unchanged until posix_spawn returns.
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (std::string& entry : environment) envp.push_back(&entry[0]);
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    int pipeEnds[2] = {-1, -1};
    // Close-on-exec keeps both ends out of other children started meanwhile; a stray reading end
    // would stop writes from failing. The dup2 copy on descriptor 1 does not carry the flag, so
    // the child keeps it.
    if (options.closedPipeOutput && pipe2(pipeEnds, O_CLOEXEC) == 0) {
        close(pipeEnds[0]);
        posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 1);
        posix_spawn_file_actions_addclose(&actions, pipeEnds[1]);
    } else {
        posix_spawn_file_actions_addopen(&actions, 1, mOutPath.c_str(),
                                         mCaptureOut ? O_WRONLY | O_CREAT | O_TRUNC : O_WRONLY, 0644);
    }
    if (mTerminal != nullptr)
        posix_spawn_file_actions_addopen(&actions, 2, mTerminal->slaveName.c_str(), O_RDWR | O_NOCTTY, 0);
    else
        posix_spawn_file_actions_addopen(&actions, 2, mErrPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = 0;
    mStarted = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data()) == 0;
    posix_spawn_file_actions_destroy(&actions);
    if (pipeEnds[1] >= 0) close(pipeEnds[1]);
    if (mStarted) mPid = pid;
#endif
}

RunningChild::~RunningChild() {
    // Must come before mTerminal is destroyed: its reader thread ends only once the child has let
    // go of the terminal.
    if (!mWaited) wait();
}

ChildResult RunningChild::wait() {
    ChildResult result;
    if (mWaited) return result;
    mWaited = true;
    if (mStarted) {
#if defined(_WIN32)
        WaitForSingleObject(mProcess, INFINITE);
        DWORD code = 0;
        if (GetExitCodeProcess(mProcess, &code)) {
            result.exitCode = static_cast<int>(code);
            result.killed = code == 137;
        }
        CloseHandle(mProcess);
#else
        int status = 0;
        pid_t waited;
        // A signal handler in this process can interrupt the wait, which says nothing about the
        // child.
        do waited = waitpid(mPid, &status, 0);
        while (waited < 0 && errno == EINTR);
        // A child ended by signal 9 keeps exitCode -1 and gets signal 9 and killed true; if
        // waitpid failed, all three stay at their defaults.
        if (waited == mPid) {
            if (WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
            if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
            result.killed = result.signal == SIGKILL;
        }
#endif
    }
    if (mCaptureOut) result.out = readBytes(mOutPath);
#if !defined(_WIN32)
    if (mTerminal != nullptr) {
        result.err = mTerminal->close();
        return result;
    }
#endif
    result.err = readBytes(mErrPath);
    return result;
}

ChildResult runChild(const std::string& program, const std::vector<std::string>& arguments,
                     const std::string& scratchDirectory, const ChildOptions& options) {
    return RunningChild(program, arguments, scratchDirectory, options).wait();
}

std::string describeRun(const ChildResult& run) {
    // The signal is tested first because exitCode is then just -1.
    const std::string ending = run.signal != 0 ? "ended by signal " + std::to_string(run.signal)
                                               : "exit code " + std::to_string(run.exitCode);
    return ending + "\n--- stdout:\n" + run.out + "--- stderr:\n" + run.err;
}
