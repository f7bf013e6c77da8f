#include "extension_fixture.h"

#include <cstring>

Item text(const std::string& value) { return Item{OxXd::kText, value, 0}; }
Item control(const std::string& value) { return Item{OxXd::kControl, value, 0}; }
Item int32(std::int32_t value) { return Item{OxXd::kInt32, std::string(), value}; }

std::string describe(const Item& item) {
    if (OxXd::valueTypeOf(item.code) == OxXd::ValueType::kText)
        return std::to_string(item.code) + " \"" + item.text + "\"";
    return std::to_string(item.code) + " " + std::to_string(item.number);
}

bool operator==(const Item& a, const Item& b) { return describe(a) == describe(b); }

std::ostream& operator<<(std::ostream& out, const Item& item) { return out << describe(item); }

std::ostream& operator<<(std::ostream& out, const Items& items) {
    out << "[";
    for (std::size_t i = 0; i < items.size(); ++i) out << (i ? ", " : "") << describe(items[i]);
    return out << "]";
}

OwnedList peUrlList(const Items& items) {
    ResultBuffer* list = oxutBuildList(OxXd::kApplicationName, "PE_URL", 0);
    for (const Item& item : items) {
        if (OxXd::valueTypeOf(item.code) == OxXd::ValueType::kText) {
            list = oxutBuildList(OxXd::kSpliceList, list, static_cast<int>(item.code), item.text.c_str(), 0);
        } else {
            list = oxutBuildList(OxXd::kSpliceList, list, static_cast<int>(item.code),
                                 static_cast<int>(item.number), 0);
        }
    }
    return OwnedList(list);
}

Items itemsAfterApplication(const ResultBuffer* list) {
    Items items;
    if (list == nullptr) return items;
    EXPECT_EQ(list->type, OxXd::kApplicationName);
    EXPECT_STREQ(list->value.text, "PE_URL");
    for (const ResultBuffer* node = list->next; node != nullptr; node = node->next) {
        switch (OxXd::valueTypeOf(node->type)) {
        case OxXd::ValueType::kText:
            items.push_back(Item{node->type, node->value.text, 0});
            break;
        case OxXd::ValueType::kInt16:
            items.push_back(Item{node->type, std::string(), node->value.int16});
            break;
        case OxXd::ValueType::kInt32:
            items.push_back(Item{node->type, std::string(), node->value.int32});
            break;
        default:
            ADD_FAILURE() << "unexpected item code " << node->type;
        }
    }
    return items;
}

void ExtensionTest::SetUp() {
    module = std::make_unique<LoadedModule>();
    ASSERT_EQ(module->status(), Orma::eOk) << module->error();
    extension = LoadedModule::extension();
    ASSERT_NE(extension, nullptr);
}

void ExtensionTest::TearDown() { EXPECT_EQ(db.numOpenObjects(), 0) << "an object was left open"; }

OxDbObjectId ExtensionTest::add(OxDbObject* object) {
    OxDbObjectId id;
    EXPECT_EQ(db.addObject(object, id), Orma::eOk);
    added[id.value()] = object;
    return id;
}

OxDbObject* ExtensionTest::objectOf(OxDbObjectId id) const {
    const auto found = added.find(id.value());
    return found == added.end() ? nullptr : found->second;
}

OxDbObjectId ExtensionTest::addEntity(const Items& items) {
    const OxDbObjectId id = add(new OxDbLine);
    if (!items.empty()) writeRecord(id, items);
    return id;
}

OxDbObjectId ExtensionTest::addReferenceTo(OxDbObjectId shown, const Items& ownItems) {
    auto* reference = new OxDbBlockReference;
    EXPECT_EQ(reference->setBlockTableRecord(shown), Orma::eOk);
    const OxDbObjectId id = add(reference);
    if (!ownItems.empty()) writeRecord(id, ownItems);
    return id;
}

OxDbObjectId ExtensionTest::addReference(const Items& ownItems, const Items& definitionItems,
                                         OxDbObjectId* definition) {
    const OxDbObjectId definitionId = add(new OxDbBlockTableRecord);
    if (!definitionItems.empty()) writeRecord(definitionId, definitionItems);
    if (definition != nullptr) *definition = definitionId;
    return addReferenceTo(definitionId, ownItems);
}

void ExtensionTest::registerPeUrl() {
    OxDbRegAppTableRecord* record = nullptr;
    ASSERT_EQ(OxDbSymbolUtilities::servicesPtr106()->makeApplicationRecord(record, "PE_URL", &db),
              Orma::eOk);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->close(), Orma::eOk);
}

void ExtensionTest::writeRecord(OxDbObjectId id, const Items& items) {
    if (!db.isApplicationRegistered("PE_URL")) registerPeUrl();
    OxDbObject* object = nullptr;
    ASSERT_EQ(oxdbOpenOxDbObject(object, id, OxDb::kForWrite), Orma::eOk);
    const OwnedList list = peUrlList(items);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(object->setExtendedData(list.get()), Orma::eOk) << items;
    EXPECT_EQ(object->close(), Orma::eOk);
}

Items ExtensionTest::recordOf(OxDbObjectId id, bool* present) {
    OxDbObject* object = nullptr;
    EXPECT_EQ(oxdbOpenOxDbObject(object, id, OxDb::kForRead), Orma::eOk);
    if (object == nullptr) return {};
    const OwnedList list(object->extendedData("PE_URL"));
    EXPECT_EQ(object->close(), Orma::eOk);
    if (present != nullptr) *present = list != nullptr;
    return itemsAfterApplication(list.get());
}

ReadResult ExtensionTest::read(OxDbObjectId id, bool oneOnly, bool ignoreBlockDef) {
    OxDbObject* object = nullptr;
    EXPECT_EQ(oxdbOpenOxDbObject(object, id, OxDb::kForRead), Orma::eOk);
    OxDbHyperlinkCollection* collection = nullptr;
    const Orma::ErrorStatus status =
        extension->getHyperlinkCollection(object, collection, oneOnly, ignoreBlockDef);
    const CollectionPtr owned(collection);
    if (object != nullptr) {
        EXPECT_EQ(object->close(), Orma::eOk);
    }
    return ReadResult{status, collection != nullptr, linksOf(collection)};
}

ReadResult ExtensionTest::readSet(const std::vector<OxDbObjectId>& ids, bool oneOnly, bool ignoreBlockDef) {
    OxDbObjectIdArray array;
    for (OxDbObjectId id : ids) EXPECT_GE(array.append(id), 0);
    OxDbObjectIdArray* set = &array;
    OxDbHyperlinkCollection* collection = nullptr;
    const Orma::ErrorStatus status = extension->getHyperlinkCollection(set, collection, oneOnly, ignoreBlockDef);
    const CollectionPtr owned(collection);
    return ReadResult{status, collection != nullptr, linksOf(collection)};
}

Summary ExtensionTest::summarize(OxDbObjectId id, bool ignoreBlockDef) {
    OxDbObject* object = nullptr;
    EXPECT_EQ(oxdbOpenOxDbObject(object, id, OxDb::kForRead), Orma::eOk);
    Summary s{Orma::eNotImplemented, -1, Orma::eNotImplemented, false};
    s.countStatus = extension->getHyperlinkCount(object, s.count, ignoreBlockDef);
    s.has = s.count <= 0;
    s.hasStatus = extension->hasHyperlink(object, s.has, ignoreBlockDef);
    if (object != nullptr) {
        EXPECT_EQ(object->close(), Orma::eOk);
    }
    return s;
}

Summary ExtensionTest::summarizeSet(const std::vector<OxDbObjectId>& ids, bool ignoreBlockDef) {
    OxDbObjectIdArray array;
    for (OxDbObjectId id : ids) EXPECT_GE(array.append(id), 0);
    OxDbObjectIdArray* set = &array;
    Summary s{Orma::eNotImplemented, -1, Orma::eNotImplemented, false};
    s.countStatus = extension->getHyperlinkCount(set, s.count, ignoreBlockDef);
    s.has = s.count <= 0;
    s.hasStatus = extension->hasHyperlink(set, s.has, ignoreBlockDef);
    EXPECT_EQ(set, &array);  // the caller's pointer is left alone
    return s;
}

Orma::ErrorStatus ExtensionTest::store(OxDbObjectId id, OxDbHyperlinkCollection* collection) {
    OxDbObject* object = nullptr;
    EXPECT_EQ(oxdbOpenOxDbObject(object, id, OxDb::kForWrite), Orma::eOk);
    if (object == nullptr) return Orma::eNotOpenForWrite;
    const Orma::ErrorStatus status = extension->setHyperlinkCollection(object, collection);
    EXPECT_EQ(object->close(), Orma::eOk);
    return status;
}

CollectionPtr ExtensionTest::newCollection() {
    // A read of an object without hyperlinks hands out an empty collection that the caller owns.
    OxDbLine loose;
    OxDbHyperlinkCollection* collection = nullptr;
    EXPECT_EQ(extension->getHyperlinkCollection(&loose, collection, false, false), Orma::eOk);
    EXPECT_NE(collection, nullptr);
    return CollectionPtr(collection);
}

CollectionPtr ExtensionTest::collectionOf(const Links& links) {
    CollectionPtr collection = newCollection();
    if (collection == nullptr) return collection;
    for (const Link& link : links)
        collection->addTail(link.name.c_str(), link.description.c_str(), link.subLocation.c_str());
    return collection;
}
