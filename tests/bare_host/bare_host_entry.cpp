// Built into the bare host of the Itanium builds only: its BareHost, on the host's own classes,
// filed in the system registry when the library is loaded.
#include "bare_host.h"

#include "host_controls/controls.h"

namespace {

class Entry final : public BareHostEntry, private BareHost {
public:
    BareHost& bareHost() override { return *this; }

private:
    static OxRxDynamicLinker* linker() {
        return static_cast<OxRxDynamicLinker*>(oxrxSysRegistry()->lookup("DynamicLinker"));
    }

    Orma::ErrorStatus loadModule(const char* path) override { return linker()->loadModule(path); }
    Orma::ErrorStatus unloadModule(const char* path) override { return linker()->unloadModule(path); }
    const char* lastError() override { return linker()->lastError(); }

    OxRxObject* extension() override {
        auto* classes = static_cast<OxRxDictionary*>(oxrxSysRegistry()->lookup("ClassDictionary"));
        auto* cls = static_cast<OxRxClass*>(classes->lookup("OxDbEntityHyperlinkPE"));
        return cls != nullptr ? OxDbObject::desc()->getX(cls) : nullptr;
    }

    OxDbObjectId addEntity() override {
        OxDbObjectId id;
        if (drawing.addObject(new OxDbLine, id) != Orma::eOk || ids.append(id) < 0) return OxDbObjectId();
        return id;
    }

    OxDbObjectIdArray* entities() override { return &ids; }

    void failCopies(OxDbObjectId id, bool failing) override {
        OxDbObject* object = nullptr;
        if (oxdbOpenOxDbObject(object, id, OxDb::kForRead) != Orma::eOk) return;
        oxdbSetExtendedDataCopyFailure(object, failing);
        (void)object->close();
    }

    OxDbDatabase drawing;
    OxDbObjectIdArray ids;
};

// The registry keeps it for the life of the process.
[[maybe_unused]] const bool filed = [] {
    delete oxrxSysRegistry()->atPut(kBareHostKey, new Entry);
    return true;
}();

}  // namespace
