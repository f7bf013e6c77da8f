// The caller's example of the README, compiled and run against the loaded module exactly as it
// stands there (keep the two in step).
#include <gtest/gtest.h>

#include <string>

#include "testing/loaded_module.h"
#include "testing/print_capture.h"

// ---- README example begins
#include "host/database.h"
#include "host/runtime.h"
#include "module/hyperlink_pe.h"

// The hyperlink extension of an object, or null when the module is not loaded.
OxDbEntityHyperlinkPE* hyperlinksOf(const OxDbObject* object) {
    auto* classes = static_cast<OxRxDictionary*>(oxrxSysRegistry()->lookup("ClassDictionary"));
    auto* cls = static_cast<OxRxClass*>(classes->lookup("OxDbEntityHyperlinkPE"));
    return cls == nullptr ? nullptr : static_cast<OxDbEntityHyperlinkPE*>(object->queryX(cls));
}

// Shows the hyperlinks of an open object and adds one more.
Orma::ErrorStatus showAndAdd(OxDbObject* object /* open for write */) {
    OxDbEntityHyperlinkPE* pe = hyperlinksOf(object);
    if (pe == nullptr) return Orma::eNotApplicable;

    OxDbHyperlinkCollection* links = nullptr;
    Orma::ErrorStatus status = pe->getHyperlinkCollection(object, links, false, false);
    if (links == nullptr) return status;  // only with eOutOfMemory
    for (std::int32_t i = 0; i < links->count(); ++i) {
        const OxDbHyperlink* link = links->item(i);
        oxutPrintf("%d %s\n", static_cast<int>(link->nestingLevel()), link->displayString());
    }
    // A read's collection is the caller's; the object's own hyperlinks come first (level 0),
    // those of a block reference's definition after them (level 1). Keep only level 0, add one.
    for (std::int32_t i = links->count() - 1; i >= 0; --i) {
        if (!links->item(i)->isOutermost()) links->removeAt(i);
    }
    links->addTail("https://example.com/door.pdf", "Door datasheet", "page 3");
    status = pe->setHyperlinkCollection(object, links);
    delete links;
    return status;
}
// ---- README example ends

namespace {

OxDbObjectId add(OxDbDatabase& db, OxDbObject* object) {
    OxDbObjectId id;
    EXPECT_EQ(db.addObject(object, id), Orma::eOk);
    return id;
}

void store(OxDbObjectId id, const char* name) {
    OxDbObject* object = nullptr;
    ASSERT_EQ(oxdbOpenOxDbObject(object, id, OxDb::kForWrite), Orma::eOk);
    ResultBuffer* record = oxutBuildList(OxXd::kApplicationName, "PE_URL", OxXd::kText, name, 0);
    EXPECT_EQ(object->setExtendedData(record), Orma::eOk);
    oxutRelRb(record);
    object->close();
}

TEST(ReadmeExample, ShowsEveryLevelAndStoresTheOwnHyperlinksPlusOne) {
    LoadedModule module;
    ASSERT_EQ(module.status(), Orma::eOk) << module.error();

    OxDbDatabase db;
    OxDbRegAppTableRecord* record = nullptr;
    ASSERT_EQ(OxDbSymbolUtilities::servicesPtr106()->makeApplicationRecord(record, "PE_URL", &db), Orma::eOk);
    record->close();
    const OxDbObjectId definition = add(db, new OxDbBlockTableRecord);
    auto* reference = new OxDbBlockReference;
    ASSERT_EQ(reference->setBlockTableRecord(definition), Orma::eOk);
    const OxDbObjectId referenceId = add(db, reference);
    store(definition, "https://example.com/door-family");
    store(referenceId, "https://example.com/door-17");

    OxDbObject* object = nullptr;
    ASSERT_EQ(oxdbOpenOxDbObject(object, referenceId, OxDb::kForWrite), Orma::eOk);
    PrintCapture printed;
    EXPECT_EQ(showAndAdd(object), Orma::eOk);
    EXPECT_EQ(printed.all(), "0 https://example.com/door-17\n1 https://example.com/door-family\n");

    OxDbHyperlinkCollection* links = nullptr;
    EXPECT_EQ(hyperlinksOf(object)->getHyperlinkCollection(object, links, false, true), Orma::eOk);
    ASSERT_NE(links, nullptr);
    ASSERT_EQ(links->count(), 2);
    EXPECT_STREQ(links->item(0)->name(), "https://example.com/door-17");
    EXPECT_STREQ(links->item(1)->displayString(), "Door datasheet");
    EXPECT_STREQ(links->item(1)->subLocation(), "page 3");
    delete links;
    object->close();
    EXPECT_EQ(db.numOpenObjects(), 0);
}

}  // namespace
