// Running a program with its standard error on a terminal of its own (a pseudo-terminal), to
// see what it shows a person watching it. POSIX only.
#pragma once

#include <string>
#include <vector>

struct TerminalRun {
    int exitCode = -1;     // -1 when the program could not be started or did not exit normally
    std::string out;       // standard output, captured through a file
    std::string terminal;  // everything the program wrote to its standard error, the terminal
};

/// Starts `program` with `arguments`, its standard error on a new pseudo-terminal and its
/// standard output captured through a file in `scratchDirectory`, and waits for it.
TerminalRun runWithTerminal(const std::string& program, const std::vector<std::string>& arguments,
                            const std::string& scratchDirectory);
