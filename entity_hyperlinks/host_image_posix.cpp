// The host's image on an ELF platform: the shared object that defines oxrxSysRegistry, which
// every host has.
#include "host_image.h"

#include <dlfcn.h>

#include <cstring>

#include "host/runtime.h"

void* findInHostImage(const char* name) {
    // The function's address as the loader resolved the module's reference to it: in the image
    // that defines it, or in a program that is not position-independent and took its address.
    OxRxDictionary* (*const known)() = &oxrxSysRegistry;
    void* address = nullptr;
    static_assert(sizeof address == sizeof known, "a function's address fits a data pointer");
    std::memcpy(&address, &known, sizeof address);
    Dl_info info;
    if (dladdr(address, &info) == 0 || info.dli_fname == nullptr) return nullptr;
    // Loaded already, since the module imports from it: RTLD_NOLOAD finds it without loading
    // anything. A program is not found by its path; its own handle searches it and the libraries
    // it was linked with.
    void* image = dlopen(info.dli_fname, RTLD_LAZY | RTLD_NOLOAD);
    if (image == nullptr) image = dlopen(nullptr, RTLD_LAZY);
    if (image == nullptr) return nullptr;
    void* const found = dlsym(image, name);
    dlclose(image);
    return found;
}
