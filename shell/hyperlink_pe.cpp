#include "module/hyperlink_pe.h"

#include "module_class.h"

namespace {
// Set by rxInit or by the first desc() that finds the class registered; cleared at unload.
OxRxClass* gCachedClass = nullptr;
}  // namespace

OxRxClass* OxDbEntityHyperlinkPE::desc() {
    if (gCachedClass != nullptr) return gCachedClass;
    OxRxDictionary* registry = oxrxSysRegistry();
    if (registry == nullptr) return nullptr;
    auto* classes = static_cast<OxRxDictionary*>(registry->lookup("ClassDictionary"));
    if (classes == nullptr) return nullptr;
    gCachedClass = static_cast<OxRxClass*>(classes->lookup("OxDbEntityHyperlinkPE"));
    return gCachedClass;
}

void OxDbEntityHyperlinkPE::rxInit() {
    if (gCachedClass != nullptr) return;
    gCachedClass = newOxRxClass("OxDbEntityHyperlinkPE", "OxRxObject", 0, nullptr, nullptr, nullptr);
}

OxRxClass* OxDbEntityHyperlinkPE::isA() const { return desc(); }

void forgetHyperlinkPEClass() { gCachedClass = nullptr; }
