// A host program of another project: loads the installed hyperlink module and then the client
// module through the host's dynamic linker, and runs the client's calls of every operation by
// its place in the published tables. Exit 0 when all of them gave what they should.
#include <cstdio>

#include "host/runtime.h"

namespace {

using TableChecks = int (*)(char* report, int reportSize);

OxRxDynamicLinker* linker() {
    return static_cast<OxRxDynamicLinker*>(oxrxSysRegistry()->lookup("DynamicLinker"));
}

bool load(const char* path) {
    if (linker()->loadModule(path) == Orma::eOk) return true;
    std::fprintf(stderr, "client_loader: %s\n", linker()->lastError());
    return false;
}

}  // namespace

int main() {
    if (!load(HYPERLINK_MODULE)) return 1;
    if (!load(CLIENT_MODULE)) return 1;
    auto checks = reinterpret_cast<TableChecks>(linker()->findSymbol(CLIENT_MODULE, "clientRunTableChecks"));
    if (checks == nullptr) {
        std::fprintf(stderr, "client_loader: %s exports no clientRunTableChecks\n", CLIENT_MODULE);
        return 1;
    }
    char report[4096] = {};
    const int failures = checks(report, sizeof report);
    std::printf("%s", report);
    (void)linker()->unloadModule(CLIENT_MODULE);
    (void)linker()->unloadModule(HYPERLINK_MODULE);
    std::printf("client_loader: %d failed checks\n", failures);
    return failures == 0 ? 0 : 1;
}
