// The entry of every program of this build, under the name the linker looks for by default:
// the C runtime's arguments, the C++ set-up, main, the exit functions, and exit with main's
// status.
#include <cstdlib>

#include "static_init.h"

int main(int argc, char** argv);

namespace {
struct StartupInfo {
    int newMode;
};
}  // namespace

extern "C" {
// msvcrt.dll's own start-up helpers, which its headers do not declare.
int __cdecl __getmainargs(int* argc, char*** argv, char*** environment, int expandWildcards,
                          StartupInfo* info);
void __cdecl __set_app_type(int type);

int mainCRTStartup() {
    constexpr int kConsoleApplication = 1;
    __set_app_type(kConsoleApplication);
    int argc = 0;
    char** argv = nullptr;
    char** environment = nullptr;
    StartupInfo info = {0};
    if (__getmainargs(&argc, &argv, &environment, 0, &info) < 0) std::exit(255);
    runStaticInitializers();
    const int status = main(argc, argv);
    runExitFunctions();
    std::exit(status);
}
}
