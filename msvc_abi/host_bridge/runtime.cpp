// The host's runtime classes in this ABI: each member is the host call of its name on the host
// object the view stands for.
#include <new>

#include "host_controls/controls.h"
#include "views.h"

// The state of these classes is the host's; in this ABI their own fields stay unused.
#pragma clang diagnostic ignored "-Wunused-private-field"

using bridge::hostClassView;
using bridge::hostObject;
using bridge::viewAs;
using bridge::viewOf;

namespace {

OxcObject* host(const OxRxObject* object) { return hostObject(object); }

// A twin the host makes for an object of a host class made on this side; it is paired at once.
void pairTwin(OxcObject* twin, OxRxObject* self) {
    if (twin == nullptr || !oxcPair(twin, self, kOxcObjectPair)) {
        oxcAbort("the host could not make the twin of an object made in another ABI");
    }
}

// Deletes the twin of an object of a host class made on this side, which is going away.
void deleteTwin(OxRxObject* self) {
    auto* const twin = static_cast<OxcObject*>(oxcHostOf(self));
    oxcForgetView(self);
    if (twin != nullptr) oxcObjectDelete(twin);
}

}  // namespace

// --- OxRxObject ----------------------------------------------------------------------------
// The virtual defaults below are those of objects of this side's own classes, as the host
// declares them; they cannot be the host's own, which would call back into the same object.
// Views of host objects override all of them with the host object's own.

OxRxObject::~OxRxObject() { oxcForgetView(this); }
OxRxClass* OxRxObject::isA() const { return desc(); }
OxRxObject* OxRxObject::clone() const { return nullptr; }
Orma::ErrorStatus OxRxObject::copyFrom(const OxRxObject*) { return Orma::eNotApplicable; }
bool OxRxObject::isEqualTo(const OxRxObject* other) const { return other == this; }
OxRx::Ordering OxRxObject::comparedTo(const OxRxObject*) const { return OxRx::kNotOrderable; }
OxRxClass* OxRxObject::desc() { return hostClassView("OxRxObject"); }
OxRxObject* OxRxObject::queryX(const OxRxClass* extensionClass) const {
    return viewOf(oxcObjectQueryX(host(this), host(extensionClass)));
}

// --- OxRxClass -----------------------------------------------------------------------------
// Classes are made by the host only (newOxRxClass); this side has views of them.

OxRxClass::~OxRxClass() = default;
OxRxClass* OxRxClass::isA() const { return viewAs<OxRxClass>(oxcObjectIsA(host(this))); }
OxRxClass* OxRxClass::desc() { return hostClassView("OxRxClass"); }
const char* OxRxClass::name() const { return oxcClassName(host(this)); }
OxRxClass* OxRxClass::myParent() const { return viewAs<OxRxClass>(oxcClassMyParent(host(this))); }
bool OxRxClass::isDerivedFrom(const OxRxClass* other) const {
    return oxcClassIsDerivedFrom(host(this), host(other));
}
OxRxObject* OxRxClass::addExtension(OxRxClass* extensionClass, OxRxObject* extension) {
    return viewOf(oxcClassAddExtension(host(this), host(extensionClass), host(extension)));
}
OxRxObject* OxRxClass::removeExtension(OxRxClass* extensionClass) {
    return viewOf(oxcClassRemoveExtension(host(this), host(extensionClass)));
}
OxRxObject* OxRxClass::queryX(const OxRxClass* extensionClass) const {
    return viewOf(oxcClassQueryX(host(this), host(extensionClass)));
}
OxRxObject* OxRxClass::getX(const OxRxClass* extensionClass) const {
    return viewOf(oxcClassGetX(host(this), host(extensionClass)));
}
std::int32_t OxRxClass::numExtensions() const { return oxcClassNumExtensions(host(this)); }
OxRxObject* OxRxClass::create() const { return viewOf(oxcClassCreate(host(this))); }
int OxRxClass::proxyFlags() const { return oxcClassProxyFlags(host(this)); }
const char* OxRxClass::dxfName() const { return oxcClassDxfName(host(this)); }
const char* OxRxClass::appName() const { return oxcClassAppName(host(this)); }

// A pseudo-constructor of this ABI cannot be handed to the host, which would call it as one of
// its own: such a class is refused, as one with a name already taken would be.
OxRxClass* newOxRxClass(const char* className, const char* parentClassName, int proxyFlags,
                        OxRxPseudoConstructor constructor, const char* dxfName, const char* appName) {
    if (constructor != nullptr) return nullptr;
    return viewAs<OxRxClass>(oxcNewClass(className, parentClassName, proxyFlags, dxfName, appName));
}
void oxrxBuildClassHierarchy() { oxcBuildClassHierarchy(); }
void deleteOxRxClass(OxRxClass* cls) { oxcDeleteClass(host(cls)); }

// --- OxRxDictionary, the registry, services ---------------------------------------------------

OxRxDictionary::OxRxDictionary() : m(nullptr) { pairTwin(oxcNewDictionary(), this); }
OxRxDictionary::~OxRxDictionary() { deleteTwin(this); }
OxRxClass* OxRxDictionary::isA() const { return viewAs<OxRxClass>(oxcObjectIsA(host(this))); }
OxRxClass* OxRxDictionary::desc() { return hostClassView("OxRxDictionary"); }
OxRxObject* OxRxDictionary::lookup(const char* key) const { return viewOf(oxcDictionaryLookup(host(this), key)); }
OxRxObject* OxRxDictionary::atPut(const char* key, OxRxObject* object) {
    return viewOf(oxcDictionaryAtPut(host(this), key, host(object)));
}
OxRxObject* OxRxDictionary::remove(const char* key) { return viewOf(oxcDictionaryRemove(host(this), key)); }
std::int32_t OxRxDictionary::numEntries() const { return oxcDictionaryNumEntries(host(this)); }
const char* OxRxDictionary::keyAt(std::int32_t index) const { return oxcDictionaryKeyAt(host(this), index); }
OxRxDictionary* oxrxSysRegistry() { return viewAs<OxRxDictionary>(oxcSysRegistry()); }

OxRxService::OxRxService(const char* name) : mName(nullptr) { pairTwin(oxcNewService(name), this); }
OxRxService::~OxRxService() { deleteTwin(this); }
OxRxClass* OxRxService::isA() const { return viewAs<OxRxClass>(oxcObjectIsA(host(this))); }
OxRxClass* OxRxService::desc() { return hostClassView("OxRxService"); }
const char* OxRxService::name() const { return oxcServiceName(host(this)); }
OxRxService* oxrxRegisterService(const char* name) { return viewAs<OxRxService>(oxcRegisterService(name)); }

// --- OxRxDynamicLinker ---------------------------------------------------------------------
// The host has one, under "DynamicLinker"; this side has a view of it.

OxRxDynamicLinker::~OxRxDynamicLinker() = default;
OxRxClass* OxRxDynamicLinker::isA() const { return viewAs<OxRxClass>(oxcObjectIsA(host(this))); }
OxRxClass* OxRxDynamicLinker::desc() { return hostClassView("OxRxDynamicLinker"); }
Orma::ErrorStatus OxRxDynamicLinker::loadModule(const char* path) {
    return static_cast<Orma::ErrorStatus>(oxcLinkerLoadModule(host(this), path));
}
Orma::ErrorStatus OxRxDynamicLinker::unloadModule(const char* path) {
    return static_cast<Orma::ErrorStatus>(oxcLinkerUnloadModule(host(this), path));
}
bool OxRxDynamicLinker::isModuleLoaded(const char* path) const { return oxcLinkerIsModuleLoaded(host(this), path); }
const char* OxRxDynamicLinker::lastError() const { return oxcLinkerLastError(host(this)); }
void* OxRxDynamicLinker::moduleHandle(const char* path) const { return oxcLinkerModuleHandle(host(this), path); }
void* OxRxDynamicLinker::findSymbol(const char* path, const char* symbol) const {
    return oxcLinkerFindSymbol(host(this), path, symbol);
}
bool OxRxDynamicLinker::allowUnload(void* appHandle) { return oxcLinkerAllowUnload(host(this), appHandle); }
bool OxRxDynamicLinker::declareDrawingAware(void* appHandle) {
    return oxcLinkerDeclareDrawingAware(host(this), appHandle);
}
bool OxRxDynamicLinker::unloadAllowed(const char* path) const { return oxcLinkerUnloadAllowed(host(this), path); }
bool OxRxDynamicLinker::drawingAware(const char* path) const { return oxcLinkerDrawingAware(host(this), path); }
const char* oxrxApplicationCalls(const OxRxDynamicLinker* linker) { return oxcLinkerApplicationCalls(host(linker)); }
void oxrxClearApplicationCalls(OxRxDynamicLinker* linker) { oxcLinkerClearApplicationCalls(host(linker)); }
