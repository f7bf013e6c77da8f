// The library entry of the module's shared object: the loader runs these at load and unload.
// There are no thread notifications to switch off on this platform.
#include "shell/module_state.h"

namespace {

__attribute__((constructor)) void onProcessAttach() { moduleStateAttach(); }

__attribute__((destructor)) void onProcessDetach() { moduleStateDetach(); }

}  // namespace
