// This program run again as a child, for cases whose end is the end of the process (the host's
// fatal stop): the child's exit code and what it wrote to its standard output and error.
// Threads: one.
#pragma once

#include <cstddef>

struct ChildResult {
    bool started;            // false when the child could not be run
    unsigned long exitCode;  // as the child ended
    char output[2048];       // its standard output and error together, cut to fit
};

/// Runs this program with `arguments` (one string, as a command line takes them) and waits for
/// it, at most `timeoutMs` milliseconds; a child still running then is ended and counts as not
/// started.
void runSelf(const char* arguments, unsigned long timeoutMs, ChildResult& result);
