// What the test build of orma (orma_save_stops) has beyond orma: an observer of its saves that
// stops every save of the process where the environment variable ORMA_SAVE_STOP says, so that
// tests see what a crash or a full disk at that point leaves behind:
//   kill-after-bytes:N   the process kills itself (SIGKILL; TerminateProcess on Windows) as soon
//                        as N bytes of the new document are in its temporary file
//   fail-after-bytes:N   the write fails after N bytes, as on a full disk
//   kill-before-rename   the process kills itself once the temporary file is written and synced
//   kill-after-rename    the process kills itself right after the rename, before the folder sync
// Unset, empty or anything else: saves run as orma runs them. The observer is set while the
// program initializes, before main.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#if defined(_WIN32)
#include <windows.h>
#else
#include <csignal>
#endif

#include "drawing/save_observer.h"

namespace {

// Ends the process at once, as SIGKILL would: no handlers, no flushing, no clean-up.
[[noreturn]] void killThisProcess() {
#if defined(_WIN32)
    TerminateProcess(GetCurrentProcess(), 137);
#else
    std::raise(SIGKILL);
#endif
    std::abort();  // not reached
}

// "NAME:N" with N decimal digits only.
bool withBytes(const char* value, const char* name, std::uint64_t& bytes) {
    const std::size_t length = std::strlen(name);
    if (std::strncmp(value, name, length) != 0 || value[length] != ':' || value[length + 1] == '\0') return false;
    std::uint64_t n = 0;
    for (const char* c = value + length + 1; *c != '\0'; ++c) {
        if (*c < '0' || *c > '9') return false;
        n = n * 10 + static_cast<std::uint64_t>(*c - '0');
    }
    bytes = n;
    return true;
}

class SaveStop : public SaveObserver {
public:
    explicit SaveStop(const char* value) {
        if (value == nullptr) return;
        if (withBytes(value, "kill-after-bytes", mBytes)) mKind = Kind::kKillAfterBytes;
        else if (withBytes(value, "fail-after-bytes", mBytes)) mKind = Kind::kFailAfterBytes;
        else if (std::strcmp(value, "kill-before-rename") == 0) mKind = Kind::kKillBeforeRename;
        else if (std::strcmp(value, "kill-after-rename") == 0) mKind = Kind::kKillAfterRename;
    }
    bool stops() const { return mKind != Kind::kNone; }

    std::size_t bytesToWrite(std::uint64_t written, std::size_t size) override {
        if (mKind != Kind::kKillAfterBytes && mKind != Kind::kFailAfterBytes) return size;
        const std::uint64_t left = written < mBytes ? mBytes - written : 0;
        return left < size ? static_cast<std::size_t>(left) : size;
    }
    void bytesWritten(std::uint64_t written) override {
        if (mKind == Kind::kKillAfterBytes && written >= mBytes) killThisProcess();
    }
    void reached(SaveMoment moment) override {
        if ((moment == SaveMoment::kWritten && mKind == Kind::kKillBeforeRename) ||
            (moment == SaveMoment::kPlaced && mKind == Kind::kKillAfterRename))
            killThisProcess();
    }

private:
    enum class Kind { kNone, kKillAfterBytes, kFailAfterBytes, kKillBeforeRename, kKillAfterRename };
    Kind mKind = Kind::kNone;
    std::uint64_t mBytes = 0;  // for the two *-after-bytes stops
};

SaveStop gStop(std::getenv("ORMA_SAVE_STOP"));
[[maybe_unused]] const bool gObserving = [] {
    if (gStop.stops()) observeSaves(&gStop);
    return true;
}();

}  // namespace
