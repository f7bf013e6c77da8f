// The allocation hook preloaded into a program that knows nothing of it (LD_PRELOAD, glibc): the
// hook with its glibc reach, armed and read through the environment, so that a whole process,
// its libraries and the modules it loads fail their allocations as a test asks.
//
//   ORMA_FAIL_ALLOCATION=N      fail the Nth allocation call counted (0 or unset: none, count only)
//   ORMA_FAIL_EVERY_LATER=1     fail every call after the Nth too
//   ORMA_ARM_AT_OPEN=PATH       start counting when the program first opens PATH (exactly as it
//                               names it to fopen or open); unset: from the start
//   ORMA_ALLOCATION_REPORT=FILE at exit, write the number of calls counted to FILE, as decimal
//                               text, when the process ends by returning from main or exit()
//
// Nothing here allocates: the settings are read into static storage before main, and the
// report is written with the system's own calls.
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "testing/allocation_hook.h"

#define ORMA_EXPORTED extern "C" __attribute__((visibility("default")))

namespace {

using OpenFunction = int (*)(const char*, int, ...);
using OpenAtFunction = int (*)(int, const char*, int, ...);
using FopenFunction = FILE* (*)(const char*, const char*);

struct RealOpens {
    OpenFunction open = nullptr;
    OpenFunction open64 = nullptr;
    OpenAtFunction openat = nullptr;
    OpenAtFunction openat64 = nullptr;
    FopenFunction fopen = nullptr;
    FopenFunction fopen64 = nullptr;
};
RealOpens real;

char armPath[4096];  // empty: armed from the start
char reportPath[4096];
bool armed = false;
std::int64_t failAt = 0;
bool everyLater = false;

void copySetting(const char* name, char (&to)[4096]) {
    const char* value = std::getenv(name);
    if (value != nullptr && std::strlen(value) < sizeof to) std::strcpy(to, value);
}

void arm() {
    armed = true;
    // A count that is never reached counts without failing.
    AllocationHook::failAllocation(failAt > 0 ? failAt : INT64_MAX, everyLater);
}

// The system's `name`, found when first needed: another library's constructor may open files
// before this library's constructor has run.
template <class Function>
Function realOf(Function& slot, const char* name) {
    if (slot == nullptr) slot = reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
    return slot;
}

void armIfWatched(const char* path) {
    if (!armed && path != nullptr && std::strcmp(path, armPath) == 0) arm();
}

__attribute__((constructor)) void configure() {
    real.open = reinterpret_cast<OpenFunction>(dlsym(RTLD_NEXT, "open"));
    real.open64 = reinterpret_cast<OpenFunction>(dlsym(RTLD_NEXT, "open64"));
    real.openat = reinterpret_cast<OpenAtFunction>(dlsym(RTLD_NEXT, "openat"));
    real.openat64 = reinterpret_cast<OpenAtFunction>(dlsym(RTLD_NEXT, "openat64"));
    real.fopen = reinterpret_cast<FopenFunction>(dlsym(RTLD_NEXT, "fopen"));
    real.fopen64 = reinterpret_cast<FopenFunction>(dlsym(RTLD_NEXT, "fopen64"));
    if (const char* nth = std::getenv("ORMA_FAIL_ALLOCATION")) failAt = std::strtoll(nth, nullptr, 10);
    if (const char* later = std::getenv("ORMA_FAIL_EVERY_LATER")) everyLater = std::strcmp(later, "1") == 0;
    copySetting("ORMA_ARM_AT_OPEN", armPath);
    copySetting("ORMA_ALLOCATION_REPORT", reportPath);
    if (armPath[0] == '\0') arm();
}

__attribute__((destructor)) void report() {
    if (reportPath[0] == '\0' || realOf(real.open, "open") == nullptr) return;
    const std::int64_t calls = armed ? AllocationHook::callsSinceInjection() : 0;
    AllocationHook::failAllocation(0);
    char text[32];
    const int length = std::snprintf(text, sizeof text, "%lld\n", static_cast<long long>(calls));
    const int file = real.open(reportPath, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (file < 0) return;
    if (length > 0) (void)!write(file, text, static_cast<std::size_t>(length));
    close(file);
}

// The mode argument, which open takes only with O_CREAT or O_TMPFILE.
mode_t modeOf(int flags, va_list arguments) {
    return (flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE ? va_arg(arguments, mode_t) : 0;
}

}  // namespace

ORMA_EXPORTED int open(const char* path, int flags, ...) {
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = modeOf(flags, arguments);
    va_end(arguments);
    armIfWatched(path);
    return realOf(real.open, "open")(path, flags, mode);
}

ORMA_EXPORTED int open64(const char* path, int flags, ...) {
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = modeOf(flags, arguments);
    va_end(arguments);
    armIfWatched(path);
    return realOf(real.open64, "open64")(path, flags, mode);
}

ORMA_EXPORTED int openat(int directory, const char* path, int flags, ...) {
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = modeOf(flags, arguments);
    va_end(arguments);
    armIfWatched(path);
    return realOf(real.openat, "openat")(directory, path, flags, mode);
}

ORMA_EXPORTED int openat64(int directory, const char* path, int flags, ...) {
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = modeOf(flags, arguments);
    va_end(arguments);
    armIfWatched(path);
    return realOf(real.openat64, "openat64")(directory, path, flags, mode);
}

ORMA_EXPORTED FILE* fopen(const char* path, const char* mode) {
    armIfWatched(path);
    return realOf(real.fopen, "fopen")(path, mode);
}

ORMA_EXPORTED FILE* fopen64(const char* path, const char* mode) {
    armIfWatched(path);
    return realOf(real.fopen64, "fopen64")(path, mode);
}
