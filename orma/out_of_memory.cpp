#include "out_of_memory.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <new>

#if defined(_WIN32)
#include <io.h>
#else
#include <unistd.h>
#endif

#include "exit_status.h"

namespace {

// Larger than any listing of a drawing orma is given in practice; static, so that holding the
// output back needs no memory.
char heldOutput[1 << 20];

constexpr char kMessage[] = "orma: out of memory\n";

[[noreturn]] void onTerminate() {
    if (const std::exception_ptr current = std::current_exception()) {
        try {
            std::rethrow_exception(current);
        } catch (const std::bad_alloc&) {
            exitOutOfMemory();
        } catch (...) {
        }
    }
    std::abort();
}

}  // namespace

void prepareForOutOfMemory() {
    std::setvbuf(stdout, heldOutput, _IOFBF, sizeof heldOutput);
    std::set_terminate(&onTerminate);
}

void exitOutOfMemory() {
    // The process ends without flushing its streams, so what standard output held back is
    // dropped; standard error is written to directly.
#if defined(_WIN32)
    (void)_write(2, kMessage, sizeof kMessage - 1);
#else
    (void)!write(2, kMessage, sizeof kMessage - 1);
#endif
    _exit(kExitUsage);
}
