// The bare host: the host built a second time with its exports limited to what a module may
// import (shell/host_imports.txt), and the small host program that loads the module in it. A
// module that imports anything else does not load there: on Linux the host's linker resolves
// every import at once, and on Windows the loader finds no export of that name.
//
// The program reaches everything beyond those exports through BareHost, a table of operations
// it calls by place (no import): the bare host of the Itanium builds files one in the system
// registry under kBareHostKey, and the program of the build in Microsoft's C++ ABI makes its own
// over the host's C interface. Every call is on the program's one thread.
#pragma once

#include "host/database.h"
#include "host/runtime.h"

/// What the program needs of the host besides the listed services.
class BareHost {
public:
    /// Loads the module at `path` through the host's dynamic linker; eOk, or the linker's
    /// status, with its reason in lastError().
    virtual Orma::ErrorStatus loadModule(const char* path) = 0;
    /// Unloads it again.
    virtual Orma::ErrorStatus unloadModule(const char* path) = 0;
    /// Why the last load or unload failed.
    virtual const char* lastError() = 0;
    /// The object attached to the class OxDbObject under the class "OxDbEntityHyperlinkPE"
    /// (the module's extension), or null.
    virtual OxRxObject* extension() = 0;
    /// A new entity of the host's drawing; a null id when none could be made.
    virtual OxDbObjectId addEntity() = 0;
    /// Every entity added so far, in order, as the set the module reads.
    virtual OxDbObjectIdArray* entities() = 0;
    /// While `failing`, every copy of the extended data of `id` fails as when memory runs out.
    virtual void failCopies(OxDbObjectId id, bool failing) = 0;

protected:
    ~BareHost() = default;
};

/// Where the bare host of the Itanium builds files its BareHostEntry in the system registry.
constexpr const char* kBareHostKey = "BareHost";

/// The registry's entry: a runtime object that carries the bare host's BareHost.
class BareHostEntry : public OxRxObject {
public:
    virtual BareHost& bareHost() = 0;
};
