// The module's process-wide state that lives from process attach to process detach: the
// module-wide display string, the private heap skHeap, and what the host offers beyond the
// services every host has (its report of failed extended-data copies,
// entity_hyperlinks/extended_data_report.h). The platform's library entry calls these two; test
// programs that link the module's code directly call them around their tests.
#pragma once

/// Makes the display string empty (no heap memory), constructs skHeap ("Smallkit"), then looks
/// the host's report of failed copies up.
void moduleStateAttach();
/// Forgets the report, releases the display string, returning its block to skHeap, then
/// destroys skHeap.
void moduleStateDetach();
