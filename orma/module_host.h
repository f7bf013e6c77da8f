// The hyperlink module as orma hosts it: loaded through the host's dynamic linker (which runs
// the version handshake and sends the load message), reached the way every other module
// reaches it, and unloaded when the ModuleHost goes.
// Ownership: collections the extension hands out must be deleted before the module unloads.
// Threads: the main thread only.
#pragma once

#include <cstdint>
#include <string>

#include "module/hyperlink_pe.h"

/// The module built beside the running program; where there is none, the installed module
/// that an installed orma finds through its own location (lib/orma/ beside its bin/).
std::string defaultModulePath();

class ModuleHost {
public:
    ModuleHost() = default;
    /// Unloads the module when load() succeeded.
    ~ModuleHost();
    ModuleHost(const ModuleHost&) = delete;
    ModuleHost& operator=(const ModuleHost&) = delete;

    /// Loads the module at `path` and finds its extension. False, with the reason in `error`,
    /// when the linker refuses it or it attached no extension (it is unloaded again then).
    bool load(const std::string& path, std::string& error);
    /// The extension attached to the base database-object class; null before load().
    OxDbEntityHyperlinkPE* extension() const { return mExtension; }
    const std::string& path() const { return mPath; }
    /// The API version the module answered in the linker's handshake; 0 before load().
    std::uint32_t apiVersion() const;

private:
    std::string mPath;
    bool mLoaded = false;
    OxDbEntityHyperlinkPE* mExtension = nullptr;
};
