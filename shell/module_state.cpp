#include "shell/module_state.h"

#include "hyperlink/hyperlink_impl.h"
#include "support/heap.h"

// The display string needs no heap memory to be empty, so it can be made before the heap. It
// must let go of its block before the heap goes, whatever order static destruction would pick.
void moduleStateAttach() {
    sharedDisplayStringConstruct();
    skHeapConstruct();
}

void moduleStateDetach() {
    sharedDisplayStringRelease();
    skHeapDestroy();
}
