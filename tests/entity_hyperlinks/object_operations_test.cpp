// The single-object operations, through the loaded module: reads of objects and of block
// references, counts and tests, stores, and what is printed or stops the host.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "extension_fixture.h"
#include "testing/failure_context.h"
#include "testing/print_capture.h"

namespace {

const char kDefinitionMessage[] = "\noxdbOpenObject of Block Definition failed:";

using ObjectTest = ExtensionTest;

// ---------------------------------------------------------------------------------------------
// Reads.

TEST_F(ObjectTest, ObjectWithoutHyperlinksGivesAnEmptyCollection) {
    const OxDbObjectId id = addEntity();
    const ReadResult result = read(id);
    EXPECT_EQ(result.status, Orma::eOk);
    EXPECT_TRUE(result.gotCollection);
    EXPECT_TRUE(result.links.empty());

    const Summary s = summarize(id, false);
    EXPECT_EQ(s.countStatus, Orma::eOk);
    EXPECT_EQ(s.count, 0);
    EXPECT_EQ(s.hasStatus, Orma::eOk);
    EXPECT_FALSE(s.has);
}

struct ReferenceCase {
    const char* name;
    Items own;
    Items definition;
    bool oneOnly;
    bool ignoreBlockDef;
    Links expected;
    bool definitionOpened;
};

std::ostream& operator<<(std::ostream& out, const ReferenceCase& c) {
    out << c.name << ": own " << c.own << ", definition " << c.definition << (c.oneOnly ? ", oneOnly" : "")
        << (c.ignoreBlockDef ? ", ignoreBlockDef" : "") << ", expected [";
    for (std::size_t i = 0; i < c.expected.size(); ++i) out << (i ? ", " : "") << c.expected[i];
    return out << "]" << (c.definitionOpened ? ", definition opened" : ", definition not opened");
}

const ReferenceCase kReferenceCases[] = {
    {"definition_only", {}, {text("a"), text("b")}, false, false, {{"a", "", "", 1}, {"b", "", "", 1}}, true},
    {"own_then_definition", {text("o")}, {text("a"), text("b")}, false, false,
     {{"o", "", "", 0}, {"a", "", "", 1}, {"b", "", "", 1}}, true},
    {"one_only_with_own_hyperlinks", {text("o1"), text("o2")}, {text("a")}, true, false, {{"o1", "", "", 0}},
     false},
    {"one_only_without_own_hyperlinks", {}, {text("a"), text("b")}, true, false, {{"a", "", "", 1}}, true},
    {"one_only_with_none_anywhere", {}, {}, true, false, {}, true},
    {"ignore_block_def_without_own", {}, {text("a")}, false, true, {}, false},
    {"ignore_block_def_with_own", {text("o")}, {text("a")}, false, true, {{"o", "", "", 0}}, false},
};

class ReferenceReads : public ObjectTest, public ::testing::WithParamInterface<ReferenceCase> {};

TEST_P(ReferenceReads, GiveOwnHyperlinksThenTheDefinitionsOneLevelDeeper) {
    const ReferenceCase& c = GetParam();
    OxDbObjectId definition;
    const OxDbObjectId reference = addReference(c.own, c.definition, &definition);

    PrintCapture printed;
    const ReadResult result = read(reference, c.oneOnly, c.ignoreBlockDef);
    EXPECT_EQ(result.status, Orma::eOk);
    EXPECT_EQ(result.links, c.expected);
    EXPECT_TRUE(printed.texts().empty()) << printed.all();

    const OxDbOpenStats stats = objectOf(definition)->openStats();
    EXPECT_EQ(stats.opensForRead, c.definitionOpened ? 1 : 0);
    EXPECT_EQ(stats.readers, 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, ReferenceReads, ::testing::ValuesIn(kReferenceCases),
                         [](const ::testing::TestParamInfo<ReferenceCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(ObjectTest, CountAndTestAgreeWithTheFullRead) {
    struct Shape {
        Items own;
        Items definition;
    };
    const Shape shapes[] = {{{}, {}}, {{text("o")}, {}}, {{}, {text("a"), text("b")}},
                            {{text("o1"), text("o2")}, {text("a"), text("b"), text("c")}}};
    int index = 0;
    for (const Shape& shape : shapes) {
        const OxDbObjectId reference = addReference(shape.own, shape.definition);
        for (bool ignore : {false, true}) {
            const FailureContext context("shape " + std::to_string(index) + (ignore ? ", ignoreBlockDef" : ""));
            const std::size_t expected = read(reference, false, ignore).links.size();
            const Summary s = summarize(reference, ignore);
            EXPECT_EQ(s.countStatus, Orma::eOk);
            EXPECT_EQ(s.count, static_cast<std::int32_t>(expected));
            EXPECT_EQ(s.hasStatus, Orma::eOk);
            EXPECT_EQ(s.has, expected > 0);
        }
        ++index;
    }
}

TEST_F(ObjectTest, ObjectsThatAreNotBlockReferencesGiveTheirOwnRecordOnly) {
    OxDbObject* const kinds[] = {new OxDbLine, new OxDbCircle, new OxDbDictionary, new OxDbBlockTableRecord};
    for (OxDbObject* object : kinds) {
        const OxDbObjectId id = add(object);
        writeRecord(id, {text("own"), groupOpen(), text("d"), groupClose()});
        for (bool ignore : {false, true}) {
            const FailureContext context(std::string(object->isA()->name()) + (ignore ? ", ignoreBlockDef" : ""));
            PrintCapture printed;
            const ReadResult result = read(id, false, ignore);
            EXPECT_EQ(result.status, Orma::eOk);
            EXPECT_EQ(result.links, (Links{{"own", "d", "", 0}}));
            EXPECT_TRUE(printed.texts().empty()) << printed.all();
        }
    }
}

// A block definition that cannot be opened: the message once, the open status, and the
// reference's own hyperlinks kept, also by the count and the test.
enum class Obstacle { kHeldOpenForWrite, kErased, kInjectedOpenFailure, kWrongClass, kNullId };

struct ObstacleCase {
    const char* name;
    Obstacle obstacle;
    Orma::ErrorStatus status;
};

std::ostream& operator<<(std::ostream& out, const ObstacleCase& c) {
    return out << c.name << " -> " << Orma::statusName(c.status);
}

class UnopenableDefinition : public ObjectTest, public ::testing::WithParamInterface<ObstacleCase> {};

TEST_P(UnopenableDefinition, PrintsOnceReturnsTheStatusAndKeepsOwnHyperlinks) {
    const ObstacleCase& c = GetParam();
    OxDbObjectId shown;
    switch (c.obstacle) {
    case Obstacle::kWrongClass:
        shown = addEntity({text("not a definition's")});
        break;
    case Obstacle::kNullId:
        break;
    default:
        shown = add(new OxDbBlockTableRecord);
        writeRecord(shown, {text("hidden")});
    }
    const OxDbObjectId reference = addReferenceTo(shown, {text("own1"), text("own2")});

    OxDbObject* writer = nullptr;
    if (c.obstacle == Obstacle::kHeldOpenForWrite) {
        ASSERT_EQ(oxdbOpenOxDbObject(writer, shown, OxDb::kForWrite), Orma::eOk);
    } else if (c.obstacle == Obstacle::kErased) {
        OxDbObject* object = nullptr;
        ASSERT_EQ(oxdbOpenOxDbObject(object, shown, OxDb::kForWrite), Orma::eOk);
        ASSERT_EQ(object->erase(), Orma::eOk);
        ASSERT_EQ(object->close(), Orma::eOk);
    } else if (c.obstacle == Obstacle::kInjectedOpenFailure) {
        objectOf(shown)->setOpenFailure(Orma::eNotApplicable);
    }

    {
        PrintCapture printed;
        const ReadResult result = read(reference);
        EXPECT_EQ(result.status, c.status);
        EXPECT_TRUE(result.gotCollection);
        EXPECT_EQ(result.links, (Links{{"own1", "", "", 0}, {"own2", "", "", 0}}));
        EXPECT_EQ(printed.texts(), std::vector<std::string>{kDefinitionMessage});
    }
    {
        PrintCapture printed;
        const Summary s = summarize(reference, false);
        EXPECT_EQ(s.countStatus, c.status);
        EXPECT_EQ(s.count, 2);
        EXPECT_EQ(s.hasStatus, Orma::eOk);  // the test stops at the reference's first hyperlink
        EXPECT_TRUE(s.has);
        EXPECT_EQ(printed.texts(), std::vector<std::string>{kDefinitionMessage});
    }

    if (writer != nullptr) {
        EXPECT_EQ(writer->close(), Orma::eOk);
    }
    if (c.obstacle == Obstacle::kWrongClass) {
        const OxDbOpenStats stats = objectOf(shown)->openStats();
        EXPECT_EQ(stats.opensForRead, 2);  // the read and the count; closed again each time
        EXPECT_EQ(stats.closes, 2 + 1);    // and once after the test wrote its record
    }
}

INSTANTIATE_TEST_SUITE_P(
    Obstacles, UnopenableDefinition,
    ::testing::Values(ObstacleCase{"held_open_for_write", Obstacle::kHeldOpenForWrite, Orma::eWasOpenForWrite},
                      ObstacleCase{"erased", Obstacle::kErased, Orma::eWasErased},
                      ObstacleCase{"open_refused", Obstacle::kInjectedOpenFailure, Orma::eNotApplicable},
                      ObstacleCase{"not_a_block_definition", Obstacle::kWrongClass, Orma::eWrongObjectType},
                      ObstacleCase{"null_id", Obstacle::kNullId, Orma::eNullObjectId}),
    [](const ::testing::TestParamInfo<ObstacleCase>& info) { return std::string(info.param.name); });

TEST_F(ObjectTest, UnopenableDefinitionWithoutOwnHyperlinksFailsTheTestToo) {
    const OxDbObjectId reference = addReferenceTo(OxDbObjectId());
    PrintCapture printed;
    const Summary s = summarize(reference, false);
    EXPECT_EQ(s.countStatus, Orma::eNullObjectId);
    EXPECT_EQ(s.count, 0);
    EXPECT_EQ(s.hasStatus, Orma::eNullObjectId);
    EXPECT_FALSE(s.has);
    EXPECT_EQ(printed.texts(), (std::vector<std::string>{kDefinitionMessage, kDefinitionMessage}));
}

TEST_F(ObjectTest, NullObjectGivesAnEmptyCollectionAndInvalidInput) {
    OxDbHyperlinkCollection* collection = nullptr;
    EXPECT_EQ(extension->getHyperlinkCollection(static_cast<OxDbObject*>(nullptr), collection, false, false),
              Orma::eInvalidInput);
    const CollectionPtr owned(collection);
    ASSERT_NE(collection, nullptr);
    EXPECT_EQ(collection->count(), 0);

    std::int32_t count = -1;
    EXPECT_EQ(extension->getHyperlinkCount(static_cast<OxDbObject*>(nullptr), count, false), Orma::eInvalidInput);
    EXPECT_EQ(count, 0);
    bool has = true;
    EXPECT_EQ(extension->hasHyperlink(static_cast<OxDbObject*>(nullptr), has, false), Orma::eInvalidInput);
    EXPECT_FALSE(has);

    const CollectionPtr some = collectionOf({{"a", "", "", 0}});
    EXPECT_EQ(extension->setHyperlinkCollection(nullptr, some.get()), Orma::eInvalidInput);
}

// ---------------------------------------------------------------------------------------------
// Stores.

using Store = ObjectTest;

TEST_F(Store, ReplacesTheOldRecord) {
    const OxDbObjectId id =
        addEntity({text("old"), groupOpen(), text("d"), text("s"), groupOpen(), int32(1), groupClose(), groupClose()});
    const CollectionPtr collection = collectionOf({{"new", "", "", 0}, {"", "nd", "", 0}});
    EXPECT_EQ(store(id, collection.get()), Orma::eOk);
    EXPECT_EQ(recordOf(id), (Items{text("new"), text(""), groupOpen(), text("nd"), groupClose()}));
}

TEST_F(Store, EmptyCollectionRemovesTheHyperlinks) {
    const OxDbObjectId id = addEntity({text("a"), text("b")});
    const CollectionPtr empty = newCollection();
    EXPECT_EQ(store(id, empty.get()), Orma::eOk);
    bool present = true;
    recordOf(id, &present);
    EXPECT_FALSE(present);
    EXPECT_TRUE(read(id).links.empty());
}

TEST_F(Store, RegistersTheApplicationInTheObjectsDatabaseAndLeavesOtherDataAlone) {
    OxDbRegAppTableRecord* other = nullptr;
    ASSERT_EQ(OxDbSymbolUtilities::servicesPtr106()->makeApplicationRecord(other, "OTHER_APP", &db), Orma::eOk);
    ASSERT_EQ(other->close(), Orma::eOk);
    const OxDbObjectId id = addEntity();
    {
        OxDbObject* object = nullptr;
        ASSERT_EQ(oxdbOpenOxDbObject(object, id, OxDb::kForWrite), Orma::eOk);
        const OwnedList list(oxutBuildList(OxXd::kApplicationName, "OTHER_APP", OxXd::kInt32, 42, 0));
        EXPECT_EQ(object->setExtendedData(list.get()), Orma::eOk);
        EXPECT_EQ(object->close(), Orma::eOk);
    }
    ASSERT_FALSE(db.isApplicationRegistered("PE_URL"));

    const CollectionPtr collection = collectionOf({{"a", "", "", 0}});
    EXPECT_EQ(store(id, collection.get()), Orma::eOk);
    EXPECT_TRUE(db.isApplicationRegistered("PE_URL"));
    EXPECT_EQ(read(id).links, (Links{{"a", "", "", 0}}));

    OxDbObject* object = nullptr;
    ASSERT_EQ(oxdbOpenOxDbObject(object, id, OxDb::kForRead), Orma::eOk);
    const OwnedList otherData(object->extendedData("OTHER_APP"));
    EXPECT_EQ(object->close(), Orma::eOk);
    ASSERT_NE(otherData, nullptr);
    ASSERT_NE(otherData->next, nullptr);
    EXPECT_EQ(otherData->next->value.int32, 42);
}

TEST_F(Store, ObjectWithoutDatabaseIsStoredAll) {
    OxDbLine loose;
    ASSERT_EQ(loose.database(), nullptr);
    const CollectionPtr collection = collectionOf({{"a", "b", "c", 0}});
    EXPECT_EQ(extension->setHyperlinkCollection(&loose, collection.get()), Orma::eOk);
    OxDbHyperlinkCollection* found = nullptr;
    EXPECT_EQ(extension->getHyperlinkCollection(&loose, found, false, false), Orma::eOk);
    const CollectionPtr owned(found);
    EXPECT_EQ(linksOf(found), (Links{{"a", "b", "c", 0}}));
}

TEST_F(Store, NullCollectionIsRefusedAndChangesNothing) {
    const OxDbObjectId id = addEntity({text("kept")});
    EXPECT_EQ(store(id, nullptr), Orma::eInvalidInput);
    EXPECT_EQ(read(id).links, (Links{{"kept", "", "", 0}}));
}

TEST_F(Store, RefusedWriteOverTheSizeLimitPutsTheOldRecordBack) {
    const Items old = {text("old"), groupOpen(), text("d"), text("s"), groupOpen(), int32(1), groupClose(),
                       groupClose(), text("second")};
    const OxDbObjectId id = addEntity(old);
    const std::string huge(OxDb::kMaxExtendedDataBytes, 'x');
    const CollectionPtr collection = collectionOf({{"small", "", "", 0}, {huge, "", "", 0}});

    EXPECT_EQ(store(id, collection.get()), Orma::eExtendedDataTooLarge);
    EXPECT_EQ(recordOf(id), old);
    EXPECT_EQ(read(id).links, (Links{{"old", "d", "s", 0}, {"second", "", "", 0}}));
}

TEST_F(Store, ObjectOpenForReadOnlyRefusesTheWriteAndKeepsItsRecord) {
    const Items old = {text("old")};
    const OxDbObjectId id = addEntity(old);
    const CollectionPtr collection = collectionOf({{"new", "", "", 0}});
    OxDbObject* object = nullptr;
    ASSERT_EQ(oxdbOpenOxDbObject(object, id, OxDb::kForRead), Orma::eOk);
    EXPECT_EQ(extension->setHyperlinkCollection(object, collection.get()), Orma::eNotOpenForWrite);
    EXPECT_EQ(object->close(), Orma::eOk);
    EXPECT_EQ(recordOf(id), old);
}

// ---------------------------------------------------------------------------------------------
// A block "definition" of the wrong class whose close fails stops the host.

using ObjectDeathTest = ObjectTest;

TEST_F(ObjectDeathTest, FailedCloseOfAnObjectOfTheWrongClassAborts) {
    const OxDbObjectId notADefinition = addEntity();
    const OxDbObjectId reference = addReferenceTo(notADefinition, {text("own")});
    objectOf(notADefinition)->setCloseFailure(Orma::eNotApplicable);
    EXPECT_DEATH(read(reference), "Failed OxDbObject::close\\(\\)");
    objectOf(notADefinition)->setCloseFailure(Orma::eOk);
}

}  // namespace
