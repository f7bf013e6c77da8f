// The entry of every library of this build, under the name the linker looks for by default:
// the C++ set-up before the library's own DllMain sees the attach, the exit functions after
// it has seen the detach.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include "static_init.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved);

extern "C" BOOL WINAPI _DllMainCRTStartup(HINSTANCE instance, DWORD reason, LPVOID reserved) {
    if (reason == DLL_PROCESS_ATTACH) runStaticInitializers();
    const BOOL result = DllMain(instance, reason, reserved);
    // A refused attach is followed by no detach: what the initializers registered runs now.
    if (reason == DLL_PROCESS_DETACH || (reason == DLL_PROCESS_ATTACH && !result)) runExitFunctions();
    return result;
}
