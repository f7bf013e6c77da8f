// OxRxDynamicLinker: loads and unloads modules, filed under "DynamicLinker" in the system
// registry.
//
// A module is a shared library that exports two plain-named C functions:
//   int oxrxGetApiVersion(int value)             the API-version handshake
//   int oxrxEntryPoint(int message, void* app)   message 1 after load, 2 before unload
// Loading resolves both, runs the handshake before anything else, and then sends message 1
// with the module's handle. The handshake calls oxrxGetApiVersion three times: with a nonzero
// value, whose answer is the module's version (major 15 only); with the same value again,
// whose answer must be that version once more (the module folds the value back out of its
// state); and with 0, which clears the module's state. Any failure closes the library again
// and returns a status whose reason, with the path, is in lastError(). A module is known by
// the path it was loaded from.
// Threads: the host's main thread only.
#pragma once

#include <cstdint>

#include "host/export.h"
#include "host/rx_object.h"

namespace OxRx {
enum AppMessage { kNullMessage = 0, kInitAppMessage = 1, kUnloadAppMessage = 2 };
/// The API version this host speaks: major in the upper 16 bits, minor in the lower.
constexpr std::uint32_t kApiVersion = 0x000F0000u;
constexpr std::uint32_t kApiMajorVersion = 15u;
}  // namespace OxRx

extern "C" {
using OxRxEntryPointFunction = int (*)(int message, void* appHandle);
using OxRxGetApiVersionFunction = int (*)(int value);
}

class OXHOST_API OxRxDynamicLinker : public OxRxObject {
public:
    OxRxDynamicLinker();
    ~OxRxDynamicLinker() override;  // unloads every module still loaded, newest first
    OxRxClass* isA() const override;
    static OxRxClass* desc();

    /// Loads the module at `path` (see above). eOk, or eInvalidInput, eModuleNotFound (no file
    /// there, or a folder), eModuleLoadFailed, eModuleExportMissing, eModuleWrongVersion,
    /// eModuleAlreadyLoaded.
    Orma::ErrorStatus loadModule(const char* path);
    /// Sends message 2 to the module loaded from `path` and closes its library.
    /// eOk or eModuleNotLoaded; eOutOfMemory, with nothing unloaded, when finding the module
    /// needed memory that could not be had (the path it was loaded with needs none).
    Orma::ErrorStatus unloadModule(const char* path);
    bool isModuleLoaded(const char* path) const;
    /// The API version that the module loaded from `path` answered in its handshake (major in
    /// the upper 16 bits, minor in the lower); 0 when no module is loaded from there.
    std::uint32_t moduleApiVersion(const char* path) const;
    /// Why the last failed load or unload failed, naming the path; empty after a success.
    /// Valid until the next call of loadModule or unloadModule.
    const char* lastError() const;
    /// The platform handle of a loaded module (the value passed with message 1), or null.
    void* moduleHandle(const char* path) const;
    /// The address of an exported symbol of a loaded module, or null.
    void* findSymbol(const char* path, const char* symbol) const;

    // The two application calls a module makes with its handle while it handles message 1.
    // The host records them; false when the handle is not that of a module being loaded or
    // loaded.
    /// The module declares that it may be unloaded while the host runs.
    bool allowUnload(void* appHandle);
    /// The module declares that it serves every open drawing, not only the current one.
    bool declareDrawingAware(void* appHandle);
    /// What the module loaded from `path` declared through the two calls above.
    bool unloadAllowed(const char* path) const;
    bool drawingAware(const char* path) const;

    struct Impl;

private:
    Impl* m;
};
