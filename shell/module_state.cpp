#include "shell/module_state.h"

#include "entity_hyperlinks/extended_data_report.h"
#include "hyperlink/hyperlink_impl.h"
#include "support/heap.h"

// The display string needs no heap memory to be empty, so it can be made before the heap. It
// must let go of its block before the heap goes, whatever order static destruction would pick.
// The host's report of failed copies is looked up once, before any operation can need it; the
// look-up allocates nothing of the module's.
void moduleStateAttach() {
    sharedDisplayStringConstruct();
    skHeapConstruct();
    findExtendedDataReport();
}

void moduleStateDetach() {
    forgetExtendedDataReport();
    sharedDisplayStringRelease();
    skHeapDestroy();
}
