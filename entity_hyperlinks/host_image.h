// The image that exports the host's functions (its shared library, or its program), searched by
// name at run time: for what a host may offer beyond the services every host has, which the
// module must not import.
#pragma once

/// The address of the function that the host's image exports as `name` (the name as that image
/// spells it); null when it exports no such name.
void* findInHostImage(const char* name);
