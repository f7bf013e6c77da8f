// The web server of the link check's tests (link_server.py), started on 127.0.0.1 for one test
// and stopped at its end, and the folder the test and the server share. The server stops by
// itself after a time and a number of requests, so that a test that dies leaves nothing
// running for long.
// Threads: the test's thread.
#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

/// A folder for the test's files, as this program names it and as the server (a program of the
/// build machine) names it; the same but under wine.
struct SharedFolder {
    std::string here;
    std::string forServer;
};
/// A new empty folder `name` under the build's scratch folder.
SharedFolder sharedFolder(const std::string& name);

/// A port of 127.0.0.1 nothing listens on (one that was free a moment ago).
int closedPort();

class TestServer {
public:
    struct Options {
        int ports = 1;
        std::string certificate;  // the server's certificate and key (PEM, as the server names them): TLS
        std::string key;
        double maxSeconds = 120;
    };

    /// Starts the server; ok() says whether it listens.
    TestServer(const SharedFolder& folder, const Options& options);
    /// Asks it to stop and waits a little for it.
    ~TestServer();
    TestServer(const TestServer&) = delete;
    TestServer& operator=(const TestServer&) = delete;

    bool ok() const { return !mPorts.empty(); }
    const std::string& problem() const { return mProblem; }
    int port(std::size_t i = 0) const { return mPorts.at(i); }
    /// "http://127.0.0.1:PORT/path" (https with TLS) of the port `i`.
    std::string url(const std::string& path, std::size_t i = 0) const;
    /// What the server counted (see link_server.py), asked of it by plain HTTP.
    nlohmann::json stats() const;

private:
    std::vector<int> mPorts;
    std::string mProblem;
    bool mTls = false;
    void* mProcess = nullptr;  // a HANDLE on Windows
    int mPid = -1;
};

/// The body of a GET of `path` from 127.0.0.1:`port` over plain HTTP, empty when it fails.
std::string plainGet(int port, const std::string& path);

/// Runs the build machine's `program` with `arguments` and waits for it; whether it exited 0
/// (under wine: whether it could be started and ended).
bool runBuildProgram(const std::string& program, const std::vector<std::string>& arguments);
