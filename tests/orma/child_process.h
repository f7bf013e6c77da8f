// Runs a program as a child process and captures what it writes, for tests of command-line
// programs. No shell is involved: arguments reach the program as given.
#pragma once

#include <string>
#include <vector>

struct ChildResult {
    int exitCode = -1;  // -1 when the program could not be started or did not exit normally
    std::string out;    // standard output
    std::string err;    // standard error
};

/// Starts `program` with `arguments`, waits for it, and returns its exit code and the two
/// streams, captured through files in `scratchDirectory` (which must exist).
ChildResult runChild(const std::string& program, const std::vector<std::string>& arguments,
                     const std::string& scratchDirectory);
