// The library entry of the module DLL.
#include <windows.h>

#include "shell/module_state.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID /*reserved*/) {
    switch (reason) {
        case DLL_PROCESS_ATTACH:
            // The module keeps no per-thread state: thread notifications would only cost time.
            DisableThreadLibraryCalls(instance);
            moduleStateAttach();
            break;
        case DLL_PROCESS_DETACH:
            moduleStateDetach();
            break;
        default:
            break;
    }
    return TRUE;
}
