// The hyperlink module loaded through the host's dynamic linker, as a host loads it, for the
// life of the object. Callers reach the extension the way other modules do: by the class
// name in the class dictionary and the object's protocol extension.
#pragma once

#include <string>

#include "host/database.h"
#include "host/runtime.h"
#include "module/hyperlink_pe.h"

class LoadedModule {
public:
    /// Loads the module at `path` (by default the one built beside the test program).
    explicit LoadedModule(std::string path = std::string());
    /// Unloads it, when the load succeeded.
    ~LoadedModule();
    LoadedModule(const LoadedModule&) = delete;
    LoadedModule& operator=(const LoadedModule&) = delete;

    Orma::ErrorStatus status() const { return mStatus; }
    const std::string& error() const { return mError; }
    const std::string& path() const { return mPath; }

    /// The class "OxDbEntityHyperlinkPE" from the class dictionary, or null.
    static OxRxClass* extensionClass();
    /// The hyperlink extension of `object`, or null.
    static OxDbEntityHyperlinkPE* extensionOf(const OxRxObject* object);
    /// The extension attached to the base database-object class, or null.
    static OxDbEntityHyperlinkPE* extension();

private:
    std::string mPath;
    Orma::ErrorStatus mStatus;
    std::string mError;
};

/// The system registry's linker.
OxRxDynamicLinker* hostLinker();
