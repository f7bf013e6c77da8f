#include "save_test_hook.h"

#include <cstdlib>
#include <cstring>
#include <string>

#if defined(_WIN32)
#include <windows.h>
#else
#include <csignal>
#endif

namespace {

// "NAME:N" with N decimal digits only.
bool withBytes(const char* value, const char* name, std::size_t& bytes) {
    const std::size_t length = std::strlen(name);
    if (std::strncmp(value, name, length) != 0 || value[length] != ':' || value[length + 1] == '\0') return false;
    std::size_t n = 0;
    for (const char* c = value + length + 1; *c != '\0'; ++c) {
        if (*c < '0' || *c > '9') return false;
        n = n * 10 + static_cast<std::size_t>(*c - '0');
    }
    bytes = n;
    return true;
}

}  // namespace

SaveTestHook saveTestHook() {
    SaveTestHook hook;
    const char* value = std::getenv("ORMA_TEST_HOOK_SAVE");
    if (value == nullptr) return hook;
    if (withBytes(value, "kill-after-bytes", hook.bytes)) hook.action = SaveTestHook::Action::kKillAfterBytes;
    else if (withBytes(value, "fail-after-bytes", hook.bytes)) hook.action = SaveTestHook::Action::kFailAfterBytes;
    else if (std::strcmp(value, "kill-before-rename") == 0) hook.action = SaveTestHook::Action::kKillBeforeRename;
    else if (std::strcmp(value, "kill-after-rename") == 0) hook.action = SaveTestHook::Action::kKillAfterRename;
    return hook;
}

void killThisProcess() {
#if defined(_WIN32)
    TerminateProcess(GetCurrentProcess(), 137);
#else
    std::raise(SIGKILL);
#endif
    std::abort();  // not reached
}
