// What the online check must answer for each kind of server answer: one table that the native
// and the Windows builds both run against the test's own server (link_server.py), through the
// library (online_check_test.cpp) and through orma check (tests/orma).
//
// In `path`, "{closed}" stands for a port nothing listens on (the address is then
// http://127.0.0.1:{closed}/); in `finalPath`, `problem` and `note`, "{server}" stands for
// http://127.0.0.1:PORT of the server.
#pragma once

#include <string>
#include <vector>

#include "linkcheck/online_check.h"

struct OnlineCase {
    const char* name;
    std::string path;
    double timeoutSeconds;  // the --timeout of the check
    std::string accept;     // the --accept of the check, empty for the default
    OnlineVerdict verdict;
    bool responded;
    int status;
    std::string finalPath;  // where the response came from, when one came
    int redirects;
    std::string problem;
    std::string note;
    /// The requests the server saw for `path`, in order: "HEAD", "GET". Empty: not counted.
    std::vector<std::string> methods;
};

const std::vector<OnlineCase>& onlineCases();

/// `text` with "{server}" and "{closed}" filled in.
std::string fillServer(std::string text, const std::string& server, int closedPort);
