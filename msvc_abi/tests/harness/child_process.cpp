/*
 * Runs the program's own executable as a child, with its output and error sent into one pipe, and
 * gathers what comes out. The pipe is read to its end before the process is waited for. The
 * started flag turns true only once the child has ended and its exit code is fetched, so the
 * earlier ways out leave it false.
 */
#include "child_process.h"

#include <cstdio>
#include <cstring>

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

void runSelf(const char* arguments, unsigned long timeoutMs, ChildResult& result) {
    result.started = false;
    result.exitCode = 0;
    result.output[0] = '\0';
    char program[MAX_PATH];
    const DWORD length = GetModuleFileNameA(nullptr, program, sizeof program);
    // A returned length equal to the buffer size means the path was cut.
    if (length == 0 || length >= sizeof program) return;
    char commandLine[MAX_PATH + 512];
    std::snprintf(commandLine, sizeof commandLine, "\"%s\" %s", program, arguments);

    SECURITY_ATTRIBUTES inherited = {sizeof inherited, nullptr, TRUE};
    HANDLE readEnd = nullptr;
    HANDLE writeEnd = nullptr;
    if (!CreatePipe(&readEnd, &writeEnd, &inherited, 0)) return;
    // The pipe's handles were made inheritable for the child, which needs only the write end.
    SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOA startup;
    std::memset(&startup, 0, sizeof startup);
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = writeEnd;
    startup.hStdError = writeEnd;
    PROCESS_INFORMATION child;
    const BOOL created = CreateProcessA(nullptr, commandLine, nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &child);
    // The parent's own write end must be closed first, or ReadFile below would never see the pipe
    // end.
    CloseHandle(writeEnd);
    if (!created) {
        CloseHandle(readEnd);
        return;
    }
    // Read until every holder of the write end let go of it, then collect the exit code.
    std::size_t used = 0;
    char chunk[256];
    DWORD got = 0;
    while (ReadFile(readEnd, chunk, sizeof chunk, &got, nullptr) && got > 0) {
        // One byte is kept for the terminator: with 2000 bytes used, 47 of a 256-byte chunk still
        // fit. Reading goes on when room is 0, so that the child does not block on a full pipe.
        const std::size_t room = sizeof result.output - 1 - used;
        const std::size_t taken = got < room ? got : room;
        std::memcpy(result.output + used, chunk, taken);
        used += taken;
    }
    result.output[used] = '\0';
    CloseHandle(readEnd);
    if (WaitForSingleObject(child.hProcess, timeoutMs) == WAIT_OBJECT_0) {
        DWORD code = 0;
        GetExitCodeProcess(child.hProcess, &code);
        result.exitCode = code;
        result.started = true;
    } else {
        TerminateProcess(child.hProcess, 255);
    }
    CloseHandle(child.hThread);
    CloseHandle(child.hProcess);
}
