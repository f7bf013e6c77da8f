// The module's two exported entry functions, through which the host drives it.
#pragma once

#include "module/export.h"

extern "C" {
/// Message 1 loads the module (registers the class, the extension and the service),
/// message 2 unloads it; every other message is ignored. Always returns 0.
OXHL_EXPORT int oxrxEntryPoint(int message, void* appHandle);
/// The API version (0x000F0000) and the host's handshake: the first call with a value v
/// returns the version and keeps v XOR version; later calls fold their value into that state
/// and return it; a value of 0 resets the state after the call.
OXHL_EXPORT int oxrxGetApiVersion(int value);
}
