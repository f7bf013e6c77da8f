// Shared by the host's own sources only; modules never include it.
#pragma once

class OxRxClass;

/// The built-in host class named `name` ("OxRxObject", "OxDbLine", ...). Every built-in class
/// is created, linked to its parent and filed in "ClassDictionary" when the system registry is
/// first reached, and none can be deleted. Null for a name that is not built in.
OxRxClass* hostClass(const char* name);
