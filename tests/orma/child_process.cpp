#include "child_process.h"

#include <cstring>
#include <fstream>
#include <iterator>

#if defined(_WIN32)
#include <windows.h>
#else
#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;
#endif

namespace {

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// "NAME=value" entries: this process's environment with `changes` set over it.
std::vector<std::string> environmentWith(const std::vector<std::pair<std::string, std::string>>& changes) {
    std::vector<std::string> entries;
    auto changed = [&changes](const std::string& entry) {
        for (const auto& change : changes)
            if (entry.compare(0, change.first.size() + 1, change.first + "=") == 0) return true;
        return false;
    };
#if defined(_WIN32)
    char* block = GetEnvironmentStringsA();
    for (const char* entry = block; entry != nullptr && *entry != '\0'; entry += std::strlen(entry) + 1)
        if (!changed(entry)) entries.push_back(entry);
    if (block != nullptr) FreeEnvironmentStringsA(block);
#else
    for (char** entry = environ; *entry != nullptr; ++entry)
        if (!changed(*entry)) entries.push_back(*entry);
#endif
    for (const auto& change : changes) entries.push_back(change.first + "=" + change.second);
    return entries;
}

#if defined(_WIN32)
// One argument as the C runtime's command-line parser reads it back.
std::string quoteArgument(const std::string& argument) {
    if (!argument.empty() && argument.find_first_of(" \t\n\v\"") == std::string::npos) return argument;
    std::string quoted = "\"";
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

// A UTF-8 text as the wide text Windows takes.
std::wstring wide(const std::string& text) {
    if (text.empty()) return std::wstring();
    const int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring out(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), &out[0], length);
    return out;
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

RunningChild::RunningChild(const std::string& program, const std::vector<std::string>& arguments,
                           const std::string& scratchDirectory, const ChildOptions& options)
    : mOutPath(scratchDirectory + "/" + options.tag + ".out"), mErrPath(scratchDirectory + "/" + options.tag + ".err") {
    if (!options.standardOutput.empty() || options.closedPipeOutput) {
        mOutPath = options.standardOutput;
        mCaptureOut = false;
    }
    std::vector<std::string> environment = environmentWith(options.environment);
#if defined(_WIN32)
    std::string commandLine = quoteArgument(program);
    for (const std::string& argument : arguments) commandLine += " " + quoteArgument(argument);
    std::string block;
    for (const std::string& entry : environment) block += entry + '\0';
    block += '\0';
    HANDLE in = inheritableFile("NUL", GENERIC_READ, OPEN_EXISTING);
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
    std::wstring mutableLine = wide(commandLine);
    mutableLine.push_back(L'\0');
    mStarted = in != INVALID_HANDLE_VALUE && out != INVALID_HANDLE_VALUE && err != INVALID_HANDLE_VALUE &&
               CreateProcessW(wide(program).c_str(), &mutableLine[0], nullptr, nullptr, TRUE, 0, &block[0], nullptr,
                              &startup, &process);
    for (HANDLE h : {in, out, err})
        if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
    if (mStarted) {
        CloseHandle(process.hThread);
        mProcess = process.hProcess;
    }
#else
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
    if (options.closedPipeOutput && pipe2(pipeEnds, O_CLOEXEC) == 0) {
        close(pipeEnds[0]);
        posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 1);
        posix_spawn_file_actions_addclose(&actions, pipeEnds[1]);
    } else {
        posix_spawn_file_actions_addopen(&actions, 1, mOutPath.c_str(),
                                         mCaptureOut ? O_WRONLY | O_CREAT | O_TRUNC : O_WRONLY, 0644);
    }
    posix_spawn_file_actions_addopen(&actions, 2, mErrPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = 0;
    mStarted = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data()) == 0;
    posix_spawn_file_actions_destroy(&actions);
    if (pipeEnds[1] >= 0) close(pipeEnds[1]);
    if (mStarted) mPid = pid;
#endif
}

RunningChild::~RunningChild() {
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
        if (waitpid(mPid, &status, 0) == mPid) {
            if (WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
            result.killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
        }
#endif
    }
    if (mCaptureOut) result.out = readFile(mOutPath);
    result.err = readFile(mErrPath);
    return result;
}

ChildResult runChild(const std::string& program, const std::vector<std::string>& arguments,
                     const std::string& scratchDirectory, const ChildOptions& options) {
    return RunningChild(program, arguments, scratchDirectory, options).wait();
}
