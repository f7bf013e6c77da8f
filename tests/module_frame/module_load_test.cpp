// The real module binary, loaded and unloaded through the host's dynamic linker.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "host/database.h"
#include "host/runtime.h"
#include "testing/failure_context.h"
#include "testing/loaded_module.h"
#include "testing/paths.h"

namespace {

// The cast is unchecked, so the key must name a registry entry that really is a dictionary.
OxRxDictionary* dictionary(const char* key) {
    return static_cast<OxRxDictionary*>(oxrxSysRegistry()->lookup(key));
}

// Looks for what a load leaves behind in four places: the class, the service, the linker's record
// and the extension count. The caller must have destroyed its LoadedModule first.
void expectModuleGone() {
    EXPECT_EQ(dictionary("ClassDictionary")->lookup("OxDbEntityHyperlinkPE"), nullptr);
    EXPECT_EQ(dictionary("ServiceDictionary")->lookup("OrmaHyperlinks"), nullptr);
    EXPECT_FALSE(hostLinker()->isModuleLoaded(builtModulePath().c_str()));
    EXPECT_EQ(OxDbObject::desc()->numExtensions(), 0);
}

TEST(ModuleLoad, ExtensionIsFoundFromEveryKindOfObjectThroughTheBaseClass) {
    auto module = std::make_unique<LoadedModule>();
    ASSERT_EQ(module->status(), Orma::eOk) << module->error();

    OxRxClass* cls = LoadedModule::extensionClass();
    ASSERT_NE(cls, nullptr);
    EXPECT_EQ(cls->myParent(), OxRxObject::desc());

    // Four objects of different classes, one of them not an entity. The same pointer for all four,
    // with one extension counted on OxDbObject, shows a single attachment that each lookup reaches
    // through the base class.
    OxDbLine entity;
    OxDbBlockReference reference;
    OxDbDictionary notAnEntity;
    OxDbBlockTableRecord definition;
    OxDbEntityHyperlinkPE* extension = LoadedModule::extensionOf(&entity);
    ASSERT_NE(extension, nullptr);
    EXPECT_EQ(LoadedModule::extensionOf(&reference), extension);
    EXPECT_EQ(LoadedModule::extensionOf(&notAnEntity), extension);
    EXPECT_EQ(LoadedModule::extensionOf(&definition), extension);
    EXPECT_EQ(extension->isA(), cls);
    EXPECT_EQ(OxDbObject::desc()->numExtensions(), 1);

    OxRxObject* service = dictionary("ServiceDictionary")->lookup("OrmaHyperlinks");
    ASSERT_NE(service, nullptr);
    EXPECT_STREQ(static_cast<OxRxService*>(service)->name(), "OrmaHyperlinks");

    // The module made both application calls with its handle while it loaded.
    EXPECT_TRUE(hostLinker()->unloadAllowed(module->path().c_str()));
    EXPECT_TRUE(hostLinker()->drawingAware(module->path().c_str()));

    // Destroying the object unloads the module, so the unique_ptr lets the test do that before its
    // last checks.
    module.reset();
    expectModuleGone();
}

TEST(ModuleLoad, UnloadedModuleLoadsAgain) {
    for (int round = 0; round < 3; ++round) {
        const FailureContext context("round " + std::to_string(round));
        {
            // The inner block ends the module's life before the check, so the next round starts
            // with nothing loaded.
            LoadedModule module;
            ASSERT_EQ(module.status(), Orma::eOk) << module.error();
            OxDbLine entity;
            ASSERT_NE(LoadedModule::extensionOf(&entity), nullptr);
        }
        expectModuleGone();
    }
}

}  // namespace
