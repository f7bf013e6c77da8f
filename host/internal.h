// Shared by the host's own sources only; modules never include it.
#pragma once

#include "host/rx_class.h"

class OxRxDictionary;

/// The built-in host class named `name` ("OxRxObject", "OxDbLine", ...). Every built-in class
/// is created, linked to its parent and filed in "ClassDictionary" when the system registry is
/// first reached, and none can be deleted. Null for a name that is not built in.
OxRxClass* hostClass(const char* name);

/// The dictionary filed under `key` ("ClassDictionary", "ServiceDictionary") in the system
/// registry; null when the entry is gone or is not a dictionary. Borrowed.
OxRxDictionary* hostDictionary(const char* key);

/// The class system's private door: the registry makes the built-in classes through it.
struct OxRxClassAccess {
    /// A new class that is built in (deleteOxRxClass ignores it), linked below `parent`
    /// (null for the root) and not yet filed anywhere.
    static OxRxClass* makeBuiltIn(const char* name, OxRxClass* parent,
                                  OxRxPseudoConstructor constructor);
    /// A class around `impl`, which it takes over.
    static OxRxClass* construct(OxRxClass::Impl* impl);
    static OxRxClass::Impl* impl(const OxRxClass* cls);
};
