// The host's image on Windows: the DLL (or program) that holds oxrxSysRegistry, which every host
// has. The module imports it, so its address is the one in that image.
#include "host_image.h"

#include <cstring>

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include "host/runtime.h"

void* findInHostImage(const char* name) {
    HMODULE image = nullptr;
    // The count of the image is left alone: the module's import of it keeps it loaded.
    if (!GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            reinterpret_cast<LPCSTR>(&oxrxSysRegistry), &image)) {
        return nullptr;
    }
    const FARPROC found = GetProcAddress(image, name);
    void* address = nullptr;
    static_assert(sizeof address == sizeof found, "a function's address fits a data pointer");
    std::memcpy(&address, &found, sizeof address);
    return address;
}
