// The host's runtime services as C functions: each one is the host call of its name.
#include <cstring>
#include <new>

#include "handles.h"
#include "host_controls/controls.h"

using oxc::as;
using oxc::handle;
using oxc::object;

namespace {

struct HostClassEntry {
    const char* name;
    OxRxClass* (*desc)();
};

const HostClassEntry kHostClasses[] = {
    {"OxRxObject", &OxRxObject::desc},
    {"OxRxClass", &OxRxClass::desc},
    {"OxRxDictionary", &OxRxDictionary::desc},
    {"OxRxService", &OxRxService::desc},
    {"OxRxDynamicLinker", &OxRxDynamicLinker::desc},
    {"OxDbObject", &OxDbObject::desc},
    {"OxDbEntity", &OxDbEntity::desc},
    {"OxDbLine", &OxDbLine::desc},
    {"OxDbCircle", &OxDbCircle::desc},
    {"OxDbBlockReference", &OxDbBlockReference::desc},
    {"OxDbBlockTableRecord", &OxDbBlockTableRecord::desc},
    {"OxDbDictionary", &OxDbDictionary::desc},
    {"OxDbRegAppTableRecord", &OxDbRegAppTableRecord::desc},
};

}  // namespace

// --- Runtime objects ---------------------------------------------------------------------------

OxcObject* oxcObjectIsA(const OxcObject* o) { return handle(object(o)->isA()); }
OxcObject* oxcObjectClone(const OxcObject* o) { return handle(object(o)->clone()); }
OxcStatus oxcObjectCopyFrom(OxcObject* o, const OxcObject* other) { return object(o)->copyFrom(object(other)); }
bool oxcObjectIsEqualTo(const OxcObject* o, const OxcObject* other) { return object(o)->isEqualTo(object(other)); }
int oxcObjectComparedTo(const OxcObject* o, const OxcObject* other) { return object(o)->comparedTo(object(other)); }
OxcObject* oxcObjectQueryX(const OxcObject* o, const OxcObject* extensionClass) {
    return handle(object(o)->queryX(as<OxRxClass>(extensionClass)));
}
void oxcObjectDelete(OxcObject* o) { delete object(o); }

OxcObject* oxcHostClassDesc(const char* className) {
    if (className == nullptr) return nullptr;
    for (const HostClassEntry& entry : kHostClasses) {
        if (std::strcmp(entry.name, className) == 0) return handle(entry.desc());
    }
    return nullptr;
}

// --- Classes -----------------------------------------------------------------------------------

const char* oxcClassName(const OxcObject* cls) { return as<OxRxClass>(cls)->name(); }
OxcObject* oxcClassMyParent(const OxcObject* cls) { return handle(as<OxRxClass>(cls)->myParent()); }
bool oxcClassIsDerivedFrom(const OxcObject* cls, const OxcObject* other) {
    return as<OxRxClass>(cls)->isDerivedFrom(as<OxRxClass>(other));
}
OxcObject* oxcClassAddExtension(OxcObject* cls, OxcObject* extensionClass, OxcObject* extension) {
    return handle(as<OxRxClass>(cls)->addExtension(as<OxRxClass>(extensionClass), object(extension)));
}
OxcObject* oxcClassRemoveExtension(OxcObject* cls, OxcObject* extensionClass) {
    return handle(as<OxRxClass>(cls)->removeExtension(as<OxRxClass>(extensionClass)));
}
OxcObject* oxcClassQueryX(const OxcObject* cls, const OxcObject* extensionClass) {
    return handle(as<OxRxClass>(cls)->queryX(as<OxRxClass>(extensionClass)));
}
OxcObject* oxcClassGetX(const OxcObject* cls, const OxcObject* extensionClass) {
    return handle(as<OxRxClass>(cls)->getX(as<OxRxClass>(extensionClass)));
}
int32_t oxcClassNumExtensions(const OxcObject* cls) { return as<OxRxClass>(cls)->numExtensions(); }
OxcObject* oxcClassCreate(const OxcObject* cls) { return handle(as<OxRxClass>(cls)->create()); }
int oxcClassProxyFlags(const OxcObject* cls) { return as<OxRxClass>(cls)->proxyFlags(); }
const char* oxcClassDxfName(const OxcObject* cls) { return as<OxRxClass>(cls)->dxfName(); }
const char* oxcClassAppName(const OxcObject* cls) { return as<OxRxClass>(cls)->appName(); }

OxcObject* oxcNewClass(const char* className, const char* parentClassName, int proxyFlags,
                       const char* dxfName, const char* appName) {
    return handle(newOxRxClass(className, parentClassName, proxyFlags, nullptr, dxfName, appName));
}
void oxcBuildClassHierarchy(void) { oxrxBuildClassHierarchy(); }
void oxcDeleteClass(OxcObject* cls) { deleteOxRxClass(as<OxRxClass>(cls)); }

// --- Dictionaries and services -----------------------------------------------------------------

OxcObject* oxcSysRegistry(void) { return handle(oxrxSysRegistry()); }
OxcObject* oxcNewDictionary(void) { return handle(new (std::nothrow) OxRxDictionary); }
OxcObject* oxcDictionaryLookup(const OxcObject* dictionary, const char* key) {
    return handle(as<OxRxDictionary>(dictionary)->lookup(key));
}
OxcObject* oxcDictionaryAtPut(OxcObject* dictionary, const char* key, OxcObject* o) {
    return handle(as<OxRxDictionary>(dictionary)->atPut(key, object(o)));
}
OxcObject* oxcDictionaryRemove(OxcObject* dictionary, const char* key) {
    return handle(as<OxRxDictionary>(dictionary)->remove(key));
}
int32_t oxcDictionaryNumEntries(const OxcObject* dictionary) { return as<OxRxDictionary>(dictionary)->numEntries(); }
const char* oxcDictionaryKeyAt(const OxcObject* dictionary, int32_t index) {
    return as<OxRxDictionary>(dictionary)->keyAt(index);
}
OxcObject* oxcNewService(const char* name) { return handle(new (std::nothrow) OxRxService(name)); }
const char* oxcServiceName(const OxcObject* service) { return as<OxRxService>(service)->name(); }
OxcObject* oxcRegisterService(const char* name) { return handle(oxrxRegisterService(name)); }

// --- The dynamic linker ------------------------------------------------------------------------

OxcStatus oxcLinkerLoadModule(OxcObject* linker, const char* path) {
    return as<OxRxDynamicLinker>(linker)->loadModule(path);
}
OxcStatus oxcLinkerUnloadModule(OxcObject* linker, const char* path) {
    return as<OxRxDynamicLinker>(linker)->unloadModule(path);
}
bool oxcLinkerIsModuleLoaded(const OxcObject* linker, const char* path) {
    return as<OxRxDynamicLinker>(linker)->isModuleLoaded(path);
}
const char* oxcLinkerLastError(const OxcObject* linker) { return as<OxRxDynamicLinker>(linker)->lastError(); }
void* oxcLinkerModuleHandle(const OxcObject* linker, const char* path) {
    return as<OxRxDynamicLinker>(linker)->moduleHandle(path);
}
void* oxcLinkerFindSymbol(const OxcObject* linker, const char* path, const char* symbol) {
    return as<OxRxDynamicLinker>(linker)->findSymbol(path, symbol);
}
bool oxcLinkerAllowUnload(OxcObject* linker, void* appHandle) {
    return as<OxRxDynamicLinker>(linker)->allowUnload(appHandle);
}
bool oxcLinkerDeclareDrawingAware(OxcObject* linker, void* appHandle) {
    return as<OxRxDynamicLinker>(linker)->declareDrawingAware(appHandle);
}
bool oxcLinkerUnloadAllowed(const OxcObject* linker, const char* path) {
    return as<OxRxDynamicLinker>(linker)->unloadAllowed(path);
}
bool oxcLinkerDrawingAware(const OxcObject* linker, const char* path) {
    return as<OxRxDynamicLinker>(linker)->drawingAware(path);
}
const char* oxcLinkerApplicationCalls(const OxcObject* linker) {
    return oxrxApplicationCalls(as<OxRxDynamicLinker>(linker));
}
void oxcLinkerClearApplicationCalls(OxcObject* linker) { oxrxClearApplicationCalls(as<OxRxDynamicLinker>(linker)); }

// --- Heaps -------------------------------------------------------------------------------------

static_assert(sizeof(OxcHeapStats) == sizeof(OxHeap::Stats), "the heap's statistics, field for field");

OxcHeap* oxcNewHeap(const char* name) { return oxc::handle(new (std::nothrow) OxHeap(name)); }
void oxcDeleteHeap(OxcHeap* heap) { delete oxc::heap(heap); }
void* oxcHeapAllocMem(OxcHeap* heap, uint32_t size) { return oxc::heap(heap)->allocMem(size); }
int oxcHeapFreeMem(OxcHeap* heap, void* block) { return oxc::heap(heap)->freeMem(block); }
const char* oxcHeapName(const OxcHeap* heap) { return oxc::heap(heap)->name(); }
void oxcHeapStats(const OxcHeap* heap, OxcHeapStats* stats) {
    const OxHeap::Stats now = oxc::heap(heap)->stats();
    *stats = OxcHeapStats{now.liveBlocks, now.liveBytes, now.allocations, now.frees, now.refusedAllocations,
                          now.badFrees};
}
void oxcHeapFailAllocation(OxcHeap* heap, int64_t nth, bool andAllAfter) {
    oxutFailAllocation(oxc::heap(heap), nth, andAllAfter);
}
int64_t oxcHeapAllocationCallsSinceInjection(const OxcHeap* heap) {
    return oxutAllocationCallsSinceInjection(oxc::heap(heap));
}
OxcHeap* oxcFindHeap(const char* name) { return oxc::handle(oxutFindHeap(name)); }

// --- Printing, the fatal stop, statuses ----------------------------------------------------------

int oxcPrintText(const char* text) { return text != nullptr ? oxutPrintf("%s", text) : -1; }
OxcPrintSink oxcSetPrintSink(OxcPrintSink sink, void* context, void** previousContext) {
    return oxutSetPrintSink(sink, context, previousContext);
}
void oxcAbort(const char* text) { oxrx_abort("%s", text != nullptr ? text : "(no message)"); }
const char* oxcStatusName(OxcStatus status) { return Orma::statusName(static_cast<Orma::ErrorStatus>(status)); }
