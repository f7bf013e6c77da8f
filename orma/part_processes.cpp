/*
 * Runs each part as a child process and hands over what it wrote once it has ended, with one
 * implementation for POSIX and one for Windows. On POSIX, start() forks with three pipes, and
 * waitAny() drains the pipes of all running parts while it waits, so a part never stalls for good
 * on a full pipe. On Windows, start() runs the program again with its streams in temporary files,
 * which waitAny() reads after the process has ended. A part stays in the running list from start()
 * until waitAny() takes it out, and the destructor empties that list.
 */
#include "part_processes.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <thread>

#include "out_of_memory.h"

#if defined(_WIN32)
#include <windows.h>

#include "text/wide_text.h"
#else
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace {

#if defined(_WIN32)
HANDLE gFiguresChannel = INVALID_HANDLE_VALUE;
#else
// Stays -1 in the process that starts parts; start() sets it in the forked child alone, which is
// why inPart() can go by it.
int gFiguresChannel = -1;
#endif

}  // namespace

// hardware_concurrency() may give 0 when the number is not known, which would leave no part to
// run.
std::size_t coresAvailable() {
    const unsigned cores = std::thread::hardware_concurrency();
    return cores == 0 ? 1 : cores;
}

#if !defined(_WIN32)

bool inPart() { return gFiguresChannel >= 0; }

void reportPartFigures(const std::string& figures) {
    if (gFiguresChannel < 0) return;
    const std::string line = figures + "\n";
    std::size_t written = 0;
    // A write may take only some of the bytes, so the rest is offered again from where it stopped.
    // An interrupted write is repeated; after another failure the remainder is dropped without a
    // message.
    while (written < line.size()) {
        const ssize_t n = write(gFiguresChannel, line.data() + written, line.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        written += static_cast<std::size_t>(n);
    }
}

// A forked part inherits its channel as a descriptor, so no text is accepted here.
bool setPartFiguresChannel(const std::string&) { return false; }

// Each part holds three pipes open in orma: at most this many stay well within the usual limit of
// 1024 open files.
std::size_t PartProcesses::maxAtOnce() { return 256; }

namespace {

// The three streams of a part: standard output, standard error, figures.
constexpr int kStreams = 3;

struct Running {
    std::size_t index = 0;
    pid_t pid = -1;
    int fds[kStreams] = {-1, -1, -1};  // the reading ends; -1 once at their end
    EndedPart ended;

    // The stream numbers follow the order of the pipes in start(): 0 is standard output, 1
    // standard error, 2 the figures.
    std::string& data(int stream) {
        return stream == 0 ? ended.out : stream == 1 ? ended.err : ended.figures;
    }
    bool open() const { return fds[0] >= 0 || fds[1] >= 0 || fds[2] >= 0; }
};

// Takes the pair by reference and marks what it closed with -1, so ends never made or already
// closed are passed over.
void closeAll(int (&fds)[2]) {
    for (int& fd : fds)
        if (fd >= 0) {
            close(fd);
            fd = -1;
        }
}

}  // namespace

struct PartProcesses::State {
    RunPart runPart;
    std::vector<std::unique_ptr<Running>> running;
};

PartProcesses::PartProcesses(RunPart runPart, std::vector<std::string>) : m(new State) {
    m->runPart = std::move(runPart);
}

PartProcesses::~PartProcesses() {
    // Parts still running are waited for: none is left behind as a zombie or with a lock.
    EndedPart ended;
    // Each call takes one part out of the list, so the loop ends when none is left; their output
    // is discarded.
    while (waitAny(ended)) {
    }
}

std::size_t PartProcesses::running() const { return m->running.size(); }

bool PartProcesses::start(std::size_t index, const std::string& file, const std::vector<std::string>&,
                          std::string& error) {
    (void)file;
    // The -1 values let a failure halfway be undone: if the second pipe cannot be made, only the
    // first pair is closed.
    int pipes[kStreams][2] = {{-1, -1}, {-1, -1}, {-1, -1}};
    for (auto& pipe : pipes)
        if (::pipe(pipe) != 0) {
            error = std::string("cannot make a pipe: ") + std::strerror(errno);
            for (auto& made : pipes) closeAll(made);
            return false;
        }
    auto running = std::make_unique<Running>();
    running->index = index;
    // Nothing this process holds back may be written twice, once by the part too.
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t pid = fork();
    if (pid < 0) {
        error = std::string("cannot start a process: ") + std::strerror(errno);
        for (auto& made : pipes) closeAll(made);
        return false;
    }
    if (pid == 0) {
        // The part: its streams are the pipes, and the other parts' ends are none of its own.
        for (const auto& other : m->running)
            for (int fd : other->fds)
                if (fd >= 0) close(fd);
        dup2(pipes[0][1], 1);
        dup2(pipes[1][1], 2);
        // This writing end is not closed below with the others: reportPartFigures() needs it until
        // the part exits, and its closing then tells the parent that the figures are complete.
        gFiguresChannel = pipes[2][1];
        close(pipes[0][0]);
        close(pipes[1][0]);
        close(pipes[2][0]);
        close(pipes[0][1]);
        close(pipes[1][1]);
        int code = 2;
        try {
            code = m->runPart(index);
        } catch (const std::bad_alloc&) {
            exitOutOfMemory();
        }
        errno = 0;
        // The flush sends what is still buffered, and ferror also catches a write that failed
        // earlier while the work was printing. Either one turns the exit status into 2, whatever
        // the work returned.
        if (std::fflush(stdout) != 0 || std::ferror(stdout) != 0) {
            std::fprintf(stderr, "orma: cannot write to standard output: %s\n", std::strerror(errno));
            code = 2;
        }
        std::fflush(stderr);
        // Ends without running the exit handlers and static destructors copied from the parent. It
        // flushes nothing either, hence the flushes before it.
        _exit(code);
    }
    running->pid = pid;
    for (int stream = 0; stream < kStreams; ++stream) {
        // The parent must give up its writing ends: a pipe reads as ended only when no process
        // holds one, so waitAny() would otherwise wait forever. It also means that parts forked
        // later inherit only reading ends of this one.
        close(pipes[stream][1]);
        running->fds[stream] = pipes[stream][0];
    }
    m->running.push_back(std::move(running));
    return true;
}

// Each round first looks for a part whose three streams have all ended and collects it; if there
// is none, it polls the open streams, reads what has come and looks again.
bool PartProcesses::waitAny(EndedPart& ended) {
    if (m->running.empty()) return false;
    char buffer[1 << 16];
    for (;;) {
        // A part whose streams have all ended is about to exit, or has.
        for (std::size_t i = 0; i < m->running.size(); ++i) {
            Running& part = *m->running[i];
            if (part.open()) continue;
            int status = 0;
            while (waitpid(part.pid, &status, 0) < 0 && errno == EINTR) {
            }
            ended = std::move(part.ended);
            ended.index = part.index;
            if (WIFEXITED(status)) {
                ended.exitCode = WEXITSTATUS(status);
            } else {
                // A part killed by signal 9, for example, is handed over with exit code 2 and
                // signal 9.
                ended.exitCode = 2;
                ended.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
            }
            m->running.erase(m->running.begin() + static_cast<std::ptrdiff_t>(i));
            return true;
        }
        // Built anew each round because streams close along the way. The two vectors run in step,
        // so polled[i] belongs to owners[i], and they are not empty here: every part left has an
        // open stream.
        std::vector<pollfd> polled;
        std::vector<std::pair<Running*, int>> owners;
        for (const auto& part : m->running)
            for (int stream = 0; stream < kStreams; ++stream)
                if (part->fds[stream] >= 0) {
                    polled.push_back(pollfd{part->fds[stream], POLLIN, 0});
                    owners.emplace_back(part.get(), stream);
                }
        if (poll(polled.data(), static_cast<nfds_t>(polled.size()), -1) < 0) {
            if (errno == EINTR) continue;
            throw std::bad_alloc();  // poll fails only for want of memory here
        }
        for (std::size_t i = 0; i < polled.size(); ++i) {
            // Any event counts, not only POLLIN: a closed pipe may report just a hang-up, and the
            // read below then returns 0 and closes it.
            if (polled[i].revents == 0) continue;
            Running& part = *owners[i].first;
            const int stream = owners[i].second;
            const ssize_t n = read(part.fds[stream], buffer, sizeof buffer);
            if (n > 0) {
                part.data(stream).append(buffer, static_cast<std::size_t>(n));
            } else if (n == 0 || errno != EINTR) {
                // Reached at the end of the stream or on a real error; an interrupted read leaves
                // the stream open for the next round.
                close(part.fds[stream]);
                part.fds[stream] = -1;
            }
        }
    }
}

#else  // Windows

bool inPart() { return gFiguresChannel != INVALID_HANDLE_VALUE; }

void reportPartFigures(const std::string& figures) {
    if (gFiguresChannel == INVALID_HANDLE_VALUE) return;
    const std::string line = figures + "\n";
    DWORD written = 0;
    WriteFile(gFiguresChannel, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
}

// Takes decimal digits only: "264" builds up as 2, 26, 264. An empty text, a sign, a space or more
// than 20 characters gives false and leaves the channel as it was.
bool setPartFiguresChannel(const std::string& channel) {
    if (channel.empty() || channel.size() > 20) return false;
    std::uint64_t value = 0;
    for (const char c : channel) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
    }
    gFiguresChannel = reinterpret_cast<HANDLE>(static_cast<std::uintptr_t>(value));
    return true;
}

// WaitForMultipleObjects waits for at most this many processes.
std::size_t PartProcesses::maxAtOnce() { return MAXIMUM_WAIT_OBJECTS; }

namespace {

constexpr int kStreams = 3;

// One argument as the C runtime's command-line parser reads it back.
std::wstring quoted(const std::wstring& argument) {
    // Backslashes alone need no quotes, as the parser takes them literally unless a quote follows.
    // An empty argument does need them, or it would vanish from the command line.
    if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring::npos) return argument;
    std::wstring out = L"\"";
    std::size_t backslashes = 0;
    for (const wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        // Backslashes are counted until the next character shows what they mean. Before a quote
        // they are doubled and one more escapes the quote, so one backslash and a quote become
        // three and a quote; before anything else they stay as they are.
        if (c == L'"') out.append(backslashes * 2 + 1, L'\\');
        else out.append(backslashes, L'\\');
        backslashes = 0;
        out += c;
    }
    out.append(backslashes * 2, L'\\');
    return out + L"\"";
}

std::string windowsError(const char* what) { return std::string(what) + " (Windows error " + std::to_string(GetLastError()) + ")"; }

// Reads the whole file behind `file` from its start.
void readWhole(HANDLE file, std::string& data) {
    // The inherited handle shares its file position with the part, so it stands where the part
    // stopped writing.
    SetFilePointer(file, 0, nullptr, FILE_BEGIN);
    char buffer[1 << 16];
    DWORD n = 0;
    while (ReadFile(file, buffer, sizeof buffer, &n, nullptr) && n > 0) data.append(buffer, n);
}

// Copied as plain values; the handles have no owner that closes them, which waitAny() does by
// hand.
struct Running {
    std::size_t index = 0;
    HANDLE process = nullptr;
    HANDLE files[kStreams] = {INVALID_HANDLE_VALUE, INVALID_HANDLE_VALUE, INVALID_HANDLE_VALUE};
};

}  // namespace

struct PartProcesses::State {
    std::vector<std::string> arguments;
    std::vector<Running> running;
    std::wstring program;
    std::wstring folder;  // where the parts' streams are kept while they run
    HANDLE nothing = INVALID_HANDLE_VALUE;  // the parts' standard input
    // Numbers the temporary files, so names do not repeat within this process; the process id in
    // the name tells running processes apart.
    unsigned long made = 0;
};

PartProcesses::PartProcesses(RunPart, std::vector<std::string> arguments) : m(new State) {
    m->arguments = std::move(arguments);
    std::wstring program(32768, L'\0');
    // The call returns the length without the terminator, so the resize cuts the buffer to the
    // path itself.
    program.resize(GetModuleFileNameW(nullptr, &program[0], static_cast<DWORD>(program.size())));
    m->program = program;
    std::wstring folder(MAX_PATH + 1, L'\0');
    folder.resize(GetTempPathW(static_cast<DWORD>(folder.size()), &folder[0]));
    m->folder = folder;
    SECURITY_ATTRIBUTES inherited{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    m->nothing = CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherited, OPEN_EXISTING, 0,
                             nullptr);
}

PartProcesses::~PartProcesses() {
    EndedPart ended;
    while (waitAny(ended)) {
    }
    if (m->nothing != INVALID_HANDLE_VALUE) CloseHandle(m->nothing);
}

std::size_t PartProcesses::running() const { return m->running.size(); }

bool PartProcesses::start(std::size_t index, const std::string& file, const std::vector<std::string>& extra,
                          std::string& error) {
    Running part;
    part.index = index;
    SECURITY_ATTRIBUTES inherited{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    const auto closeFiles = [&part] {
        for (HANDLE& handle : part.files)
            if (handle != INVALID_HANDLE_VALUE) {
                CloseHandle(handle);
                handle = INVALID_HANDLE_VALUE;
            }
    };
    for (int stream = 0; stream < kStreams; ++stream) {
        const std::wstring name = m->folder + L"orma-part-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                                  std::to_wstring(m->made++) + L".tmp";
        // CREATE_NEW fails rather than reuse an existing file. With delete-on-close the file goes
        // once the last handle to it is closed, so no path here has to delete it by name.
        part.files[stream] = CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE,
                                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, &inherited, CREATE_NEW,
                                         FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
        if (part.files[stream] == INVALID_HANDLE_VALUE) {
            error = windowsError("cannot make a file for a part's output");
            closeFiles();
            return false;
        }
    }
    // The part's own options go before a "--", after which every argument is a path.
    std::vector<std::string> arguments = m->arguments;
    // The place of the first "--", or the end when there is none: in check -- a.dwg the part's
    // options go in at index 1.
    std::size_t at = 0;
    while (at < arguments.size() && arguments[at] != "--") ++at;
    // An inherited handle has the same value in the child, so its number as text is enough for
    // setPartFiguresChannel() there.
    const std::string figures =
        std::to_string(static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(part.files[2])));
    std::vector<std::string> own = {std::string(kPartFileOption) + "=" + file,
                                    std::string(kPartFiguresOption) + "=" + figures};
    own.insert(own.end(), extra.begin(), extra.end());
    arguments.insert(arguments.begin() + static_cast<std::ptrdiff_t>(at), own.begin(), own.end());
    std::wstring commandLine = quoted(m->program);
    for (const std::string& argument : arguments) commandLine += L" " + quoted(wideText(argument));

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = m->nothing;
    startup.hStdOutput = part.files[0];
    startup.hStdError = part.files[1];
    PROCESS_INFORMATION process{};
    // The TRUE lets the part inherit the handles; the command line is passed as a writable buffer
    // because CreateProcessW may change it.
    const BOOL started = CreateProcessW(m->program.c_str(), &commandLine[0], nullptr, nullptr, TRUE, 0, nullptr,
                                        nullptr, &startup, &process);
    // The next part is to inherit its own files only.
    for (HANDLE handle : part.files) SetHandleInformation(handle, HANDLE_FLAG_INHERIT, 0);
    if (!started) {
        error = windowsError("cannot start a process");
        closeFiles();
        return false;
    }
    CloseHandle(process.hThread);
    part.process = process.hProcess;
    m->running.push_back(part);
    return true;
}

bool PartProcesses::waitAny(EndedPart& ended) {
    if (m->running.empty()) return false;
    std::vector<HANDLE> processes;
    for (const Running& part : m->running) processes.push_back(part.process);
    const DWORD waited = WaitForMultipleObjects(static_cast<DWORD>(processes.size()), processes.data(), FALSE, INFINITE);
    std::size_t i = waited - WAIT_OBJECT_0;
    if (i >= processes.size()) i = 0;  // a failed wait: the first part is waited for alone
    Running part = m->running[i];
    m->running.erase(m->running.begin() + static_cast<std::ptrdiff_t>(i));
    // Returns at once when the wait above succeeded, since the process has already ended.
    WaitForSingleObject(part.process, INFINITE);
    DWORD code = 2;
    GetExitCodeProcess(part.process, &code);
    CloseHandle(part.process);
    ended = EndedPart();
    ended.index = part.index;
    ended.exitCode = static_cast<int>(code);
    // Read only now that the process has ended, so the files hold all it wrote; closing the
    // handles afterwards lets the files go.
    readWhole(part.files[0], ended.out);
    readWhole(part.files[1], ended.err);
    readWhole(part.files[2], ended.figures);
    for (HANDLE handle : part.files) CloseHandle(handle);
    return true;
}

#endif
