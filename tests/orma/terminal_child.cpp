/*
 * Runs a program with its standard error on a new pseudo-terminal and its standard output in a
 * file, then collects both. A second thread drains the terminal while the calling thread starts
 * the program and waits for it. Both share the result struct, which is complete only after the
 * thread is joined.
 */
#include "terminal_child.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <thread>

extern char** environ;

TerminalRun runWithTerminal(const std::string& program, const std::vector<std::string>& arguments,
                            const std::string& scratchDirectory) {
    TerminalRun run;
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return run;
    const std::string slaveName = ptsname(master);
    // Held open here until the child is gone, so that reading the master never ends early.
    const int slave = open(slaveName.c_str(), O_RDWR | O_NOCTTY);
    // Starts before the program does, so that a program writing more than the terminal buffers
    // hold isn't left blocked while waitpid waits for it.
    std::thread reader([&] {
        char buffer[4096];
        for (;;) {
            const ssize_t got = read(master, buffer, sizeof buffer);
            if (got <= 0) break;  // EIO once every end of the terminal is closed
            run.terminal.append(buffer, static_cast<std::size_t>(got));
        }
    });

    const std::string outPath = scratchDirectory + "/terminal_child.out";
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Standard input is empty, so a program that reads it sees the end at once.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, slaveName.c_str(), O_RDWR | O_NOCTTY, 0);
    pid_t pid = 0;
    if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ) == 0) {
        int status = 0;
        if (waitpid(pid, &status, 0) == pid && WIFEXITED(status)) run.exitCode = WEXITSTATUS(status);
    }
    posix_spawn_file_actions_destroy(&actions);
    // Must come before the join: while this descriptor is open the reader's read() keeps waiting,
    // and the join would never return.
    close(slave);
    reader.join();
    close(master);
    std::ifstream in(outPath, std::ios::binary);
    run.out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return run;
}
