// The module's process-wide state that lives from process attach to process detach: the
// module-wide display string and the private heap skHeap. The platform's library entry calls
// these two; test programs that link the module's code directly call them around their tests.
#pragma once

/// Makes the display string empty (no heap memory), then constructs skHeap ("Smallkit").
void moduleStateAttach();
/// Releases the display string, returning its block to skHeap, then destroys skHeap.
void moduleStateDetach();
