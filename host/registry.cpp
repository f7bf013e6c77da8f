// The host's process-wide runtime state: the system registry, its two dictionaries, the
// dynamic linker and the built-in classes. It is made on first use and never destroyed, so
// that modules unloaded during process tear-down still find it.
#include <cstring>
#include <new>

#include "host/db_object.h"
#include "host/dynamic_linker.h"
#include "internal.h"
#include "host/rx_dictionary.h"

namespace {

// Constructors of the classes a drawing loader may create by name.
template <class T>
OxRxObject* construct() {
    try {
        return new T;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

struct BuiltInClass {
    const char* name;
    const char* parent;  // listed before its children; null for the root
    OxRxPseudoConstructor constructor;
};

const BuiltInClass kBuiltInClasses[] = {
    {"OxRxObject", nullptr, nullptr},
    {"OxRxClass", "OxRxObject", nullptr},
    {"OxRxDictionary", "OxRxObject", nullptr},
    {"OxRxService", "OxRxObject", nullptr},
    {"OxRxDynamicLinker", "OxRxObject", nullptr},
    {"OxDbObject", "OxRxObject", nullptr},
    {"OxDbEntity", "OxDbObject", nullptr},
    {"OxDbLine", "OxDbEntity", &construct<OxDbLine>},
    {"OxDbCircle", "OxDbEntity", &construct<OxDbCircle>},
    {"OxDbBlockReference", "OxDbEntity", &construct<OxDbBlockReference>},
    {"OxDbBlockTableRecord", "OxDbObject", &construct<OxDbBlockTableRecord>},
    {"OxDbDictionary", "OxDbObject", &construct<OxDbDictionary>},
    {"OxDbRegAppTableRecord", "OxDbObject", nullptr},
};
constexpr std::size_t kBuiltInCount = sizeof kBuiltInClasses / sizeof kBuiltInClasses[0];

struct Registry {
    OxRxDictionary* root = new OxRxDictionary;
    OxRxClass* builtIn[kBuiltInCount] = {};

    // Nothing made here may reach the registry itself (no desc(), no isA()): it does not
    // exist until this constructor returns.
    Registry() {
        auto* classes = new OxRxDictionary;
        for (std::size_t i = 0; i < kBuiltInCount; ++i) {
            const BuiltInClass& entry = kBuiltInClasses[i];
            OxRxClass* parent = entry.parent != nullptr ? find(entry.parent) : nullptr;
            builtIn[i] = OxRxClassAccess::makeBuiltIn(entry.name, parent, entry.constructor);
            classes->atPut(entry.name, builtIn[i]);
        }
        root->atPut("ClassDictionary", classes);
        root->atPut("ServiceDictionary", new OxRxDictionary);
        root->atPut("DynamicLinker", new OxRxDynamicLinker);
    }

    OxRxClass* find(const char* name) const {
        for (std::size_t i = 0; i < kBuiltInCount; ++i) {
            if (builtIn[i] != nullptr && std::strcmp(kBuiltInClasses[i].name, name) == 0) return builtIn[i];
        }
        return nullptr;
    }
};

Registry& registry() {
    static Registry* const instance = new Registry;
    return *instance;
}

}  // namespace

OxRxDictionary* oxrxSysRegistry() { return registry().root; }

OxRxClass* hostClass(const char* name) { return name != nullptr ? registry().find(name) : nullptr; }

OxRxDictionary* hostDictionary(const char* key) {
    OxRxObject* entry = oxrxSysRegistry()->lookup(key);
    if (entry == nullptr) return nullptr;
    const OxRxClass* cls = entry->isA();
    return cls != nullptr && cls->isDerivedFrom(OxRxDictionary::desc()) ? static_cast<OxRxDictionary*>(entry)
                                                                        : nullptr;
}
