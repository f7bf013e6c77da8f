// The small host program of the bare host (bare_host.h): loads the module given as its argument
// through a host that exports only what a module may import, then stores hyperlinks on two
// entities, reads one back, reads the set of both, and reads an object whose extended data the
// host cannot copy (the bare host has no report of failed copies, so the module takes the copy
// for none), all through the extension's declarations. It imports nothing of the host beyond
// the list either. Prints each failed check and exits with the number that failed.
//
// It runs in every build, the one in Microsoft's C++ ABI too, which has no C++ runtime: so it
// uses printf and plain arrays only.
#include <cstdio>
#include <cstring>

#include "bare_host.h"
#include "module/hyperlink_pe.h"

/// The program's way to the host beyond the listed services: from the registry in the Itanium
/// builds, its own over the host's C interface in Microsoft's ABI. Null when there is none.
BareHost* findBareHost();

namespace {

int failures = 0;
int checks = 0;

bool expect(bool condition, const char* what) {
    ++checks;
    if (!condition) {
        ++failures;
        std::printf("FAILED: %s\n", what);
    }
    return condition;
}

void expectStatus(Orma::ErrorStatus got, Orma::ErrorStatus due, const char* what) {
    ++checks;
    if (got == due) return;
    ++failures;
    std::printf("FAILED: %s: status %d, expected %d\n", what, static_cast<int>(got), static_cast<int>(due));
}

// "name@level,name@level" of a collection's hyperlinks, compared with `due`.
void expectNames(const OxDbHyperlinkCollection* collection, const char* due, const char* what) {
    char names[512] = "";
    std::size_t used = 0;
    for (std::int32_t i = 0; collection != nullptr && i < collection->count(); ++i) {
        const OxDbHyperlink* link = collection->item(i);
        const int written = std::snprintf(names + used, sizeof names - used, "%s%s@%d", i > 0 ? "," : "",
                                          link->name(), static_cast<int>(link->nestingLevel()));
        if (written < 0 || static_cast<std::size_t>(written) >= sizeof names - used) break;
        used += static_cast<std::size_t>(written);
    }
    ++checks;
    if (collection != nullptr && std::strcmp(names, due) == 0) return;
    ++failures;
    std::printf("FAILED: %s: \"%s\", expected \"%s\"\n", what, collection != nullptr ? names : "(no collection)", due);
}

OxDbObject* open(OxDbObjectId id, OxDb::OpenMode mode) {
    OxDbObject* object = nullptr;
    expectStatus(oxdbOpenOxDbObject(object, id, mode), Orma::eOk, "open an entity");
    return object;
}

void close(OxDbObject* object) {
    if (object != nullptr) expectStatus(object->close(), Orma::eOk, "close an entity");
}

// Stores `first` (and `second`, when not null) on `id`, in a collection the module hands out.
void store(OxDbEntityHyperlinkPE& pe, OxDbObjectId id, const char* first, const char* second) {
    OxDbObject* object = open(id, OxDb::kForWrite);
    if (object == nullptr) return;
    OxDbHyperlinkCollection* links = nullptr;
    expectStatus(pe.getHyperlinkCollection(object, links, false, false), Orma::eOk, "read before the store");
    if (expect(links != nullptr, "a read hands out a collection")) {
        links->addTail(first, "description", "");
        if (second != nullptr) links->addTail(second, "", "sub-location");
        expectStatus(pe.setHyperlinkCollection(object, links), Orma::eOk, "store");
        delete links;
    }
    close(object);
}

// Reads `id` alone and compares what the read gave.
void read(OxDbEntityHyperlinkPE& pe, OxDbObjectId id, const char* due, const char* what) {
    OxDbObject* object = open(id, OxDb::kForRead);
    if (object == nullptr) return;
    OxDbHyperlinkCollection* links = nullptr;
    expectStatus(pe.getHyperlinkCollection(object, links, false, false), Orma::eOk, what);
    expectNames(links, due, what);
    delete links;
    close(object);
}

void run(BareHost& host, const char* modulePath) {
    const Orma::ErrorStatus loaded = host.loadModule(modulePath);
    expectStatus(loaded, Orma::eOk, "load the module");
    if (loaded != Orma::eOk) {
        std::printf("  %s\n", host.lastError());
        return;
    }
    auto* pe = static_cast<OxDbEntityHyperlinkPE*>(host.extension());
    if (expect(pe != nullptr, "database objects carry the extension")) {
        const OxDbObjectId first = host.addEntity();
        const OxDbObjectId second = host.addEntity();
        if (expect(!first.isNull() && !second.isNull(), "two entities")) {
            store(*pe, first, "https://a", "https://b");
            store(*pe, second, "https://c", nullptr);
            read(*pe, first, "https://a@0,https://b@0", "read one entity back");

            OxDbObjectIdArray* set = host.entities();
            OxDbHyperlinkCollection* links = nullptr;
            expectStatus(pe->getHyperlinkCollection(set, links, false, false), Orma::eOk, "read the set");
            expect(set == host.entities(), "the set read leaves the caller's pointer");
            expectNames(links, "https://a@0,https://b@0,https://c@1", "read the set");
            delete links;

            // This host has no report of failed copies: a copy it cannot make reads as none.
            host.failCopies(first, true);
            read(*pe, first, "", "read an entity whose data the host cannot copy");
            host.failCopies(first, false);
            read(*pe, first, "https://a@0,https://b@0", "read it again once the host can");
        }
    }
    expectStatus(host.unloadModule(modulePath), Orma::eOk, "unload the module");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::printf("usage: %s MODULE\n", argc > 0 ? argv[0] : "bare_host_program");
        return 2;
    }
    BareHost* host = findBareHost();
    if (expect(host != nullptr, "the bare host's controls are there")) run(*host, argv[1]);
    std::printf("%d of %d checks failed\n", failures, checks);
    return failures;
}
