// The module binary in this ABI loaded and unloaded through the host's dynamic linker, as a host
// built with Microsoft's compiler loads it: the extension found from every kind of object, the
// service, the two calls to the linker with the module's handle, and after every unload the
// host's heaps, classes, services and extensions as they were before the first load, also over
// many rounds that each read what the one before stored.
//   msvc_module_load_cases [load|rounds]
#include <cstdio>
#include <cstring>

#include "checks.h"
#include "extension_fixture.h"
#include "host/database.h"
#include "host/runtime.h"
#include "host_controls/controls.h"

namespace {

constexpr int kRounds = 1000;

OxRxDictionary* dictionary(const char* key) { return static_cast<OxRxDictionary*>(oxrxSysRegistry()->lookup(key)); }
OxRxDynamicLinker* linker() { return static_cast<OxRxDynamicLinker*>(oxrxSysRegistry()->lookup("DynamicLinker")); }

// What the host holds that a load changes and an unload must put back. Large: made with new,
// not on the stack, which this build probes no further than a page at a time.
struct HostState {
    static constexpr int kMostKeys = 64;
    static constexpr std::size_t kLongestKey = 48;
    struct Keys {
        char keys[kMostKeys][kLongestKey];
        int count = 0;
        bool overflow = false;
    };
    Keys classes;
    Keys services;
    bool moduleHeap = false;
    std::int32_t baseExtensions = 0;

    HostState() {
        read("ClassDictionary", classes);
        read("ServiceDictionary", services);
        moduleHeap = oxutFindHeap("Smallkit") != nullptr;
        baseExtensions = OxDbObject::desc()->numExtensions();
    }

private:
    static void read(const char* name, Keys& out) {
        OxRxDictionary* d = dictionary(name);
        for (std::int32_t i = 0; d != nullptr && i < d->numEntries(); ++i) {
            const char* key = d->keyAt(i);
            if (out.count == kMostKeys || std::strlen(key) >= kLongestKey) {
                out.overflow = true;
                return;
            }
            std::strcpy(out.keys[out.count++], key);
        }
    }
};

bool sameKeys(const HostState::Keys& a, const HostState::Keys& b) {
    if (a.overflow || b.overflow || a.count != b.count) return false;
    for (int i = 0; i < a.count; ++i) {
        if (std::strcmp(a.keys[i], b.keys[i]) != 0) return false;
    }
    return true;
}

bool expectSameHost(Checks& checks, const HostState& before) {
    const HostState* const made = new HostState;
    const HostState& now = *made;
    bool same = checks.expect(sameKeys(now.classes, before.classes), "the class dictionary's keys as before");
    same = checks.expect(sameKeys(now.services, before.services), "the service dictionary's keys as before") && same;
    same = checks.expect(now.moduleHeap == before.moduleHeap, "the module's heap went with the module") && same;
    same = checks.expectEqual(now.baseExtensions, before.baseExtensions, "extensions of the base class") && same;
    delete made;
    return same;
}

// An object of the host's making, kept in `database`.
OxDbObject* hostObject(OxDbDatabase& database, OxRxClass* cls) {
    auto* object = static_cast<OxDbObject*>(cls->create());
    OxDbObjectId id;
    if (object != nullptr) database.addObject(object, id);
    return object;
}

OxDbEntityHyperlinkPE* extensionOf(OxDbObject* object, OxRxClass* cls) {
    return object != nullptr ? static_cast<OxDbEntityHyperlinkPE*>(object->queryX(cls)) : nullptr;
}

void runLoadCases(Checks& checks) {
    checks.startCase("extension_is_found_from_every_kind_of_object_through_the_base_class");
    const HostState* const host = new HostState;
    const HostState& before = *host;
    checks.expect(!before.moduleHeap, "no module heap before the load");
    char path[260] = "";
    {
        OxDbDatabase database;
        LoadedModule module;
        std::snprintf(path, sizeof path, "%s", module.path());
        OxRxClass* cls = static_cast<OxRxClass*>(dictionary("ClassDictionary")->lookup("OxDbEntityHyperlinkPE"));
        if (checks.expect(module.extension() != nullptr && cls != nullptr, "the module loaded with its class")) {
            checks.expect(cls->myParent() == OxRxObject::desc(), "the class's parent");
            OxDbEntityHyperlinkPE* extension = module.extension();
            for (OxRxClass* kind : {OxDbLine::desc(), OxDbBlockReference::desc(), OxDbDictionary::desc(),
                                    OxDbBlockTableRecord::desc()}) {
                checks.expect(extensionOf(hostObject(database, kind), cls) == extension, kind->name());
            }
            checks.expect(extension->isA() == cls, "the extension's class");
            checks.expectEqual(OxDbObject::desc()->numExtensions(), 1, "extensions of the base class");
            auto* service = static_cast<OxRxService*>(dictionary("ServiceDictionary")->lookup("OrmaHyperlinks"));
            if (checks.expect(service != nullptr, "the service")) {
                checks.expectText(service->name(), "OrmaHyperlinks", "the service's name");
            }
            // The module made both application calls with its handle while it loaded.
            checks.expect(linker()->unloadAllowed(module.path()), "the module allowed its unload");
            checks.expect(linker()->drawingAware(module.path()), "the module declared itself drawing aware");
        }
        checks.startCase("unload_takes_everything_away");
    }
    checks.expect(!linker()->isModuleLoaded(path), "the module is not loaded any more");
    checks.expectEqual(OxDbObject::desc()->numExtensions(), 0, "extensions of the base class");
    expectSameHost(checks, before);
    delete host;
}

// Each round loads the module, reads what the round before stored, stores its own, unloads it,
// and finds the host as it was.
void runRounds(Checks& checks) {
    checks.startCase("every_round_reads_the_last_store_and_leaves_the_host_as_it_was");
    const HostState* const host = new HostState;
    const HostState& before = *host;
    OxDbDatabase database;
    OxDbObjectId entity;
    auto* line = static_cast<OxDbObject*>(OxDbLine::desc()->create());
    checks.expectStatus(database.addObject(line, entity), Orma::eOk, "add an entity");
    char context[32];
    char name[32];
    for (int round = 0; round < kRounds; ++round) {
        std::snprintf(context, sizeof context, "round %d", round);
        checks.setContext(context);
        const int failuresBefore = checks.failures();
        {
            LoadedModule module;
            OxDbEntityHyperlinkPE* pe = module.extension();
            if (!checks.expect(pe != nullptr, "the module loads")) break;
            checks.expect(oxutFindHeap("Smallkit") != nullptr, "the module's heap while it is loaded");
            OxDbObject* object = nullptr;
            checks.expectStatus(oxdbOpenOxDbObject(object, entity, OxDb::kForWrite), Orma::eOk, "open the entity");
            if (object == nullptr) break;
            OxDbHyperlinkCollection* links = nullptr;
            checks.expectStatus(pe->getHyperlinkCollection(object, links, false, false), Orma::eOk, "read");
            if (checks.expect(links != nullptr, "a collection")) {
                if (round == 0) {
                    checks.expectEqual(links->count(), 0, "nothing before the first store");
                } else if (checks.expectEqual(links->count(), 1, "the last round's hyperlink")) {
                    std::snprintf(name, sizeof name, "round %d", round - 1);
                    checks.expectText(links->item(0)->name(), name, "the last round's name");
                    links->removeHead();
                }
                std::snprintf(name, sizeof name, "round %d", round);
                links->addTail(name, "stored", nullptr);
                checks.expectStatus(pe->setHyperlinkCollection(object, links), Orma::eOk, "store");
                delete links;
            }
            checks.expectStatus(object->close(), Orma::eOk, "close the entity");
        }
        expectSameHost(checks, before);
        if (checks.failures() != failuresBefore) break;
    }
    delete host;
}

}  // namespace

int main(int argc, char** argv) {
    const Suite suites[] = {{"load", runLoadCases}, {"rounds", runRounds}};
    return runSuites(argc, argv, suites);
}
