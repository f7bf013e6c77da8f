// The program's way to the bare host in the Itanium builds: the entry the bare host files in the
// system registry.
#include "bare_host.h"

BareHost* findBareHost() {
    auto* entry = static_cast<BareHostEntry*>(oxrxSysRegistry()->lookup(kBareHostKey));
    return entry != nullptr ? &entry->bareHost() : nullptr;
}
