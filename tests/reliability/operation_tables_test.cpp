// Another module calls the extension, its collections and their hyperlinks only by the places
// of their operations in the published table orders. The client module does so, built apart
// against the public headers, loaded by the host after the hyperlink module.
#include <gtest/gtest.h>

#include <string>

#include "host/runtime.h"
#include "testing/loaded_module.h"
#include "testing/paths.h"

namespace {

using TableChecks = int (*)(char* report, int reportSize);

TEST(OperationTables, AnotherModuleCallsEveryOperationByItsPlace) {
    LoadedModule hyperlinks;
    ASSERT_EQ(hyperlinks.status(), Orma::eOk) << hyperlinks.error();
    LoadedModule client(besideProgram("reliability_client"));
    ASSERT_EQ(client.status(), Orma::eOk) << client.error();

    auto checks = reinterpret_cast<TableChecks>(
        hostLinker()->findSymbol(client.path().c_str(), "clientRunTableChecks"));
    ASSERT_NE(checks, nullptr);
    char report[4096] = {};
    EXPECT_EQ(checks(report, sizeof report), 0) << report;
}

}  // namespace
