/*
 * Keeps the module loaded through the host's dynamic linker for the life of a LoadedModule, and
 * finds the module's extension by class name in the host's registry.
 */
#include "testing/loaded_module.h"

#include "testing/paths.h"

OxRxDynamicLinker* hostLinker() {
    return static_cast<OxRxDynamicLinker*>(oxrxSysRegistry()->lookup("DynamicLinker"));
}

LoadedModule::LoadedModule(std::string path) : mPath(path.empty() ? builtModulePath() : std::move(path)) {
    mStatus = hostLinker()->loadModule(mPath.c_str());
    if (mStatus != Orma::eOk) mError = hostLinker()->lastError();
}

LoadedModule::~LoadedModule() {
    // Only a load that succeeded is undone.
    if (mStatus == Orma::eOk) hostLinker()->unloadModule(mPath.c_str());
}

// Looked up anew on each call, so no class pointer is kept across a load or unload.
OxRxClass* LoadedModule::extensionClass() {
    auto* classes = static_cast<OxRxDictionary*>(oxrxSysRegistry()->lookup("ClassDictionary"));
    return classes == nullptr ? nullptr : static_cast<OxRxClass*>(classes->lookup("OxDbEntityHyperlinkPE"));
}

OxDbEntityHyperlinkPE* LoadedModule::extensionOf(const OxRxObject* object) {
    OxRxClass* cls = extensionClass();
    if (cls == nullptr || object == nullptr) return nullptr;
    return static_cast<OxDbEntityHyperlinkPE*>(object->queryX(cls));
}

// Asks the class descriptor of OxDbObject directly, where extensionOf goes through an object.
OxDbEntityHyperlinkPE* LoadedModule::extension() {
    OxRxClass* cls = extensionClass();
    if (cls == nullptr) return nullptr;
    return static_cast<OxDbEntityHyperlinkPE*>(OxDbObject::desc()->getX(cls));
}
