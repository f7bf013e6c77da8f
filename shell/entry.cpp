#include "shell/entry.h"

#include <new>

#include "host/database.h"
#include "host/runtime.h"
#include "entity_hyperlinks/hyperlink_pe_impl.h"
#include "module/is_kind_of.h"
#include "module_class.h"

namespace {

constexpr const char* kServiceName = "OrmaHyperlinks";

// The one extension object, shared by every caller between load and unload.
OxDbEntityHyperlinkPEImpl* gExtension = nullptr;

OxRxDynamicLinker* registeredLinker() {
    OxRxObject* linker = oxrxSysRegistry()->lookup("DynamicLinker");
    if (linker == nullptr || !isKindOf(linker, OxRxDynamicLinker::desc())) return nullptr;
    return static_cast<OxRxDynamicLinker*>(linker);
}

void load(void* appHandle) {
    // Looked up before each call: a host may replace its services between the two.
    if (OxRxDynamicLinker* linker = registeredLinker()) linker->allowUnload(appHandle);
    if (OxRxDynamicLinker* linker = registeredLinker()) linker->declareDrawingAware(appHandle);
    // The service belongs to the service dictionary; unload takes it out again. A second
    // registration of the name is refused by the host, so a repeated load makes no second one.
    oxrxRegisterService(kServiceName);
    OxDbEntityHyperlinkPE::rxInit();
    oxrxBuildClassHierarchy();
    // A repeated load message keeps the one extension object already attached, rather than
    // displacing it and losing it.
    if (gExtension != nullptr) return;
    gExtension = new (std::nothrow) OxDbEntityHyperlinkPEImpl;
    if (gExtension == nullptr) return;  // hyperlink support stays unattached; load still succeeds
    // Attached to the base class, so every database object, entity or not, finds it.
    OxDbObject::desc()->addExtension(OxDbEntityHyperlinkPE::desc(), gExtension);
}

void unload() {
    OxRxObject* services = oxrxSysRegistry()->lookup("ServiceDictionary");
    if (services != nullptr && isKindOf(services, OxRxDictionary::desc())) {
        delete static_cast<OxRxDictionary*>(services)->remove(kServiceName);
    }
    OxDbObject::desc()->removeExtension(OxDbEntityHyperlinkPE::desc());
    delete gExtension;
    gExtension = nullptr;
    deleteOxRxClass(OxDbEntityHyperlinkPE::desc());
    forgetHyperlinkPEClass();
}

}  // namespace

int oxrxEntryPoint(int message, void* appHandle) {
    switch (message) {
        case OxRx::kInitAppMessage: load(appHandle); break;
        case OxRx::kUnloadAppMessage: unload(); break;
        default: break;
    }
    return 0;
}
