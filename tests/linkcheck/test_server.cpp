/*
 * Starts the link server as a child process and talks to it over loopback sockets, with one set of
 * socket and process helpers for Windows and one for POSIX. The constructor passes the server a
 * port file and polls it until the expected number of ports is there; url(), stats() and the
 * destructor's stop request then use those ports. Functions that open a socket call networkUp()
 * first, because Winsock must be started before other socket calls. What startProgram() starts
 * goes to waitProgram() once, which reaps the child or closes its handle.
 */
#include "test_server.h"

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <thread>

#if defined(_WIN32)
#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>
#else
#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
extern char** environ;
#endif

#include <filesystem>

namespace fs = std::filesystem;

namespace {

#if defined(_WIN32)
using Socket = SOCKET;
const Socket kNoSocket = INVALID_SOCKET;
void closeSocket(Socket s) { closesocket(s); }
struct WinsockUp {
    WinsockUp() {
        WSADATA data;
        WSAStartup(MAKEWORD(2, 2), &data);
    }
};
void networkUp() { static WinsockUp up; }
std::wstring wide(const std::string& text) {
    // UTF-8 never needs more UTF-16 units than bytes, so size + 1 has room for the terminator too.
    // The count returned includes that terminator: "é.pdf" is 6 bytes, n is 6 and 5 units stay. A
    // failed conversion gives an empty string.
    std::wstring out(text.size() + 1, L'\0');
    const int n = MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, &out[0], static_cast<int>(out.size()));
    out.resize(n > 0 ? n - 1 : 0);
    return out;
}
#else
using Socket = int;
const Socket kNoSocket = -1;
void closeSocket(Socket s) { close(s); }
void networkUp() {}
#endif

sockaddr_in loopback(int port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<unsigned short>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

#if defined(_WIN32)
/// One argument of a Windows command line, in double quotes.
std::string quoted(const std::string& argument) {
    std::string out = "\"";
    for (const char c : argument) {
        if (c == '"') out += '\\';
        out += c;
    }
    return out + "\"";
}
#endif

// Starts a program of the build machine; its process (a HANDLE, or the pid).
bool startProgram(const std::string& program, const std::vector<std::string>& arguments, void*& process, int& pid) {
#if defined(_WIN32)
    // wine runs a program of the build machine that CreateProcess is given by its path.
    std::string line = quoted(program);
    for (const std::string& argument : arguments) line += " " + quoted(argument);
    // CreateProcessW may write into its command line, so it needs a buffer of its own.
    std::wstring mutableLine = wide(line);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    if (!CreateProcessW(wide(program).c_str(), &mutableLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &info))
        return false;
    CloseHandle(info.hThread);
    process = info.hProcess;
    (void)pid;
    return true;
#else
    // The pointers borrow the callers' strings, which outlive the call; the list must end in a
    // null pointer.
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    (void)process;
    // posix_spawn returns an error number, not -1, so only 0 means started.
    return posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) == 0;
#endif
}

// Waits for the program to end, at most `seconds`; whether it exited 0 (under wine, whether it ended).
bool waitProgram(void* process, int pid, double seconds) {
#if defined(_WIN32)
    (void)pid;
    if (process == nullptr) return false;
    const bool ended = WaitForSingleObject(process, static_cast<DWORD>(seconds * 1000)) == WAIT_OBJECT_0;
    // Closed after a timeout as well, so the handle is spent once this returns.
    CloseHandle(process);
    return ended;
#else
    (void)process;
    // waitpid and kill take -1 as "any child" and "every process", so an unset pid must not reach
    // them.
    if (pid <= 0) return false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
        int status = 0;
        // WNOHANG gives 0 while the child runs, which leads to the deadline check and another
        // round.
        const pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid) return WIFEXITED(status) && WEXITSTATUS(status) == 0;
        if (done < 0) return false;
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            // Reaps the killed child, which would otherwise stay as a zombie.
            waitpid(pid, &status, 0);
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
#endif
}

}  // namespace

SharedFolder sharedFolder(const std::string& name) {
    SharedFolder folder;
    folder.forServer = std::string(ORMA_TEST_SCRATCH) + "/" + name;
#if defined(_WIN32)
    // wine's drive Z: is the build machine's root.
    folder.here = "Z:" + folder.forServer;
    for (char& c : folder.here)
        if (c == '/') c = '\\';
#else
    folder.here = folder.forServer;
#endif
    std::error_code ignored;
    // Clears what an earlier run left; creating the folder, by contrast, throws when it fails.
    fs::remove_all(fs::u8path(folder.here), ignored);
    fs::create_directories(fs::u8path(folder.here));
    return folder;
}

int closedPort() {
    networkUp();
    const Socket s = socket(AF_INET, SOCK_STREAM, 0);
    // Port 0 lets the system pick a free port, which getsockname then reads back. The socket never
    // listens, and a failed bind makes the result 0.
    sockaddr_in address = loopback(0);
    int port = 0;
    if (bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
        socklen_t length = sizeof address;
        getsockname(s, reinterpret_cast<sockaddr*>(&address), &length);
        port = ntohs(address.sin_port);
    }
    closeSocket(s);
    return port;
}

std::string plainGet(int port, const std::string& path) {
    networkUp();
    const Socket s = socket(AF_INET, SOCK_STREAM, 0);
    if (s == kNoSocket) return std::string();
    sockaddr_in address = loopback(port);
    std::string response;
    if (connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
        const std::string request = "GET " + path + " HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n";
        send(s, request.data(), static_cast<int>(request.size()), 0);
        char buffer[65536];
        // With HTTP/1.0 the server closes the connection after its answer, so recv returning 0
        // marks the end. The size is tested before each append, so the response can pass 8 MiB by
        // less than one buffer.
        for (int n; (n = recv(s, buffer, sizeof buffer, 0)) > 0 && response.size() < (8u << 20);)
            response.append(buffer, static_cast<std::size_t>(n));
    }
    closeSocket(s);
    const std::size_t body = response.find("\r\n\r\n");
    // Skips the four bytes of the blank line. The status is not looked at, so an error page's body
    // is returned too.
    return body == std::string::npos ? std::string() : response.substr(body + 4);
}

bool runBuildProgram(const std::string& program, const std::vector<std::string>& arguments) {
    void* process = nullptr;
    int pid = -1;
    return startProgram(program, arguments, process, pid) && waitProgram(process, pid, 60);
}

TestServer::TestServer(const SharedFolder& folder, const Options& options) : mTls(!options.certificate.empty()) {
    const std::string portFile = folder.forServer + "/ports";
    const std::string portFileHere = folder.here + (folder.here.find('\\') != std::string::npos ? "\\ports" : "/ports");
    std::vector<std::string> arguments = {ORMA_LINK_SERVER, "--port-file", portFile, "--ports",
                                          std::to_string(options.ports), "--max-seconds",
                                          std::to_string(options.maxSeconds)};
    if (mTls) arguments.insert(arguments.end(), {"--cert", options.certificate, "--key", options.key});
    if (!startProgram(ORMA_TEST_PYTHON, arguments, mProcess, mPid)) {
        mProblem = "cannot start " + std::string(ORMA_TEST_PYTHON);
        return;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < deadline) {
        std::ifstream in(fs::u8path(portFileHere));
        std::vector<int> ports;
        for (int port; in >> port;) ports.push_back(port);
        // A file still being written can show fewer ports: with 2 of 3 read, the loop sleeps and
        // reads it afresh.
        if (static_cast<int>(ports.size()) == options.ports) {
            mPorts = ports;
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    mProblem = "the server wrote no ports to " + portFileHere + " within 30 s";
}

TestServer::~TestServer() {
    // plainGet speaks no TLS, so a TLS server is ended by a signal instead.
    if (!mPorts.empty() && !mTls) plainGet(mPorts[0], "/stop");
#if !defined(_WIN32)
    if (mTls && mPid > 0) kill(mPid, SIGTERM);
#endif
    waitProgram(mProcess, mPid, 10);
}

std::string TestServer::url(const std::string& path, std::size_t i) const {
    return std::string(mTls ? "https" : "http") + "://127.0.0.1:" + std::to_string(port(i)) + path;
}

nlohmann::json TestServer::stats() const {
    const std::string body = plainGet(port(0), "/stats");
    // With exceptions off, an empty or malformed body gives a discarded value, which callers can
    // test with is_discarded().
    return nlohmann::json::parse(body, nullptr, false);
}
