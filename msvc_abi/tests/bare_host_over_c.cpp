// The program's way to the bare host in Microsoft's C++ ABI: the bare face of the host in this ABI
// (oxhost_msvc.dll with the list's exports alone) has no registry entry of its own, so the
// program does what it needs beyond the listed services over the host's C interface
// (host_c/oxhost_c.h), and hands the module this ABI's views of the host's objects.
#include <cstdint>
#include <cstring>

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include "bare_host.h"
#include "host_c/oxhost_c.h"

namespace {

// The view of a host object in this ABI (oxmsViewOf of msvc_abi/oxhost_msvc.h). The bare face
// exports it by its ordinal alone, kViewOfOrdinal of its module-definition file, so that its
// table of names holds the list and nothing else.
using ViewOf = void* (*)(OxcObject* host);
constexpr WORD kViewOfOrdinal = 1;

OxRxObject* viewOf(OxcObject* host) {
    static ViewOf function = nullptr;
    if (function == nullptr) {
        HMODULE face = GetModuleHandleA("oxhost_msvc.dll");
        const FARPROC found = face != nullptr ? GetProcAddress(face, MAKEINTRESOURCEA(kViewOfOrdinal)) : nullptr;
        static_assert(sizeof function == sizeof found, "both are addresses of functions");
        std::memcpy(&function, &found, sizeof function);
    }
    return function != nullptr ? static_cast<OxRxObject*>(function(host)) : nullptr;
}

// An object set as the module reads it in place: laid out as OxDbObjectIdArray, whose members
// the bare face does not export.
struct IdSet {
    OxDbObjectId* data;
    std::int32_t physicalLength;
    std::int32_t logicalLength;
    std::int32_t growLength;
};
static_assert(sizeof(IdSet) == sizeof(OxDbObjectIdArray), "laid out as the host's array");

constexpr int kMostEntities = 8;

class OverC final : public BareHost {
public:
    Orma::ErrorStatus loadModule(const char* path) override {
        return static_cast<Orma::ErrorStatus>(oxcLinkerLoadModule(linker(), path));
    }
    Orma::ErrorStatus unloadModule(const char* path) override {
        return static_cast<Orma::ErrorStatus>(oxcLinkerUnloadModule(linker(), path));
    }
    const char* lastError() override { return oxcLinkerLastError(linker()); }

    OxRxObject* extension() override {
        OxcObject* classes = oxcDictionaryLookup(oxcSysRegistry(), "ClassDictionary");
        OxcObject* cls = oxcDictionaryLookup(classes, "OxDbEntityHyperlinkPE");
        return cls != nullptr ? viewOf(oxcClassQueryX(oxcHostClassDesc("OxDbObject"), cls)) : nullptr;
    }

    OxDbObjectId addEntity() override {
        if (drawing == nullptr) drawing = oxcNewDatabase();
        OxcObjectId id = 0;
        if (drawing == nullptr || set.logicalLength == kMostEntities ||
            oxcDatabaseAddObject(drawing, oxcClassCreate(oxcHostClassDesc("OxDbLine")), &id, 0) != 0) {
            return OxDbObjectId();
        }
        ids[set.logicalLength++] = OxDbObjectId(id);
        return OxDbObjectId(id);
    }

    OxDbObjectIdArray* entities() override { return reinterpret_cast<OxDbObjectIdArray*>(&set); }

    void failCopies(OxDbObjectId id, bool failing) override {
        OxcObject* object = nullptr;
        if (oxcOpenObject(&object, id.value(), 0, false) != 0) return;
        oxcObjectSetExtendedDataCopyFailure(object, failing);
        (void)oxcObjectClose(object);
    }

private:
    static OxcObject* linker() { return oxcDictionaryLookup(oxcSysRegistry(), "DynamicLinker"); }

    OxcDatabase* drawing = nullptr;
    OxDbObjectId ids[kMostEntities];
    IdSet set = {ids, kMostEntities, 0, 8};
};

OverC host;

}  // namespace

BareHost* findBareHost() { return &host; }
