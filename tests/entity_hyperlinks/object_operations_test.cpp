// The single-object operations, through the loaded module: reads of objects and of block
// references, counts and tests, stores, and what is printed or stops the host.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "extension_fixture.h"
#include "host_controls/controls.h"
#include "testing/cases/object_cases.h"
#include "testing/failure_context.h"
#include "testing/print_capture.h"

// Each failing row prints in full; GoogleTest finds the printers beside the rows' types.
namespace cases {

void PrintTo(const ReferenceCase& c, std::ostream* out) {
    *out << c.name << ": own " << itemsOf(c.own) << ", definition " << itemsOf(c.definition)
         << (c.oneOnly ? ", oneOnly" : "") << (c.ignoreBlockDef ? ", ignoreBlockDef" : "") << ", expected "
         << linksOf(c.expected) << (c.definitionOpened ? ", definition opened" : ", definition not opened");
}
void PrintTo(const ObstacleCase& c, std::ostream* out) { *out << c.name << " -> " << Orma::statusName(c.status); }
void PrintTo(const StoreCase& c, std::ostream* out) {
    *out << c.name << ": old " << itemsOf(c.old) << ", stored " << linksOf(c.stored)
         << (c.oversized ? " and an oversized one" : "") << (c.openForRead ? ", open for read" : "") << " -> "
         << Orma::statusName(c.status) << ", kept " << (c.present ? "" : "no record ") << itemsOf(c.kept)
         << ", read back " << linksOf(c.readBack);
}

}  // namespace cases

namespace {

using ObjectTest = ExtensionTest;

// ---------------------------------------------------------------------------------------------
// Reads.

TEST_F(ObjectTest, ObjectWithoutHyperlinksGivesAnEmptyCollection) {
    const OxDbObjectId id = addEntity();
    const ReadResult result = read(id);
    EXPECT_EQ(result.status, Orma::eOk);
    EXPECT_TRUE(result.gotCollection);
    EXPECT_TRUE(result.links.empty());

    // The second argument is ignoreBlockDef. The count and the test must succeed with 0 and false
    // here, so having no hyperlinks is not an error.
    const Summary s = summarize(id, false);
    EXPECT_EQ(s.countStatus, Orma::eOk);
    EXPECT_EQ(s.count, 0);
    EXPECT_EQ(s.hasStatus, Orma::eOk);
    EXPECT_FALSE(s.has);
}

using cases::ReferenceCase;

class ReferenceReads : public ObjectTest, public ::testing::WithParamInterface<ReferenceCase> {};

TEST_P(ReferenceReads, GiveOwnHyperlinksThenTheDefinitionsOneLevelDeeper) {
    const ReferenceCase& c = GetParam();
    OxDbObjectId definition;
    const OxDbObjectId reference = addReference(itemsOf(c.own), itemsOf(c.definition), &definition);

    PrintCapture printed;
    const ReadResult result = read(reference, c.oneOnly, c.ignoreBlockDef);
    EXPECT_EQ(result.status, Orma::eOk);
    EXPECT_EQ(result.links, linksOf(c.expected));
    EXPECT_TRUE(printed.texts().empty()) << printed.all();

    const OxDbOpenStats stats = oxdbOpenStats(objectOf(definition));
    EXPECT_EQ(stats.opensForRead, c.definitionOpened ? 1 : 0);
    EXPECT_EQ(stats.readers, 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, ReferenceReads, ::testing::ValuesIn(cases::kReferenceCases),
                         [](const ::testing::TestParamInfo<ReferenceCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(ObjectTest, CountAndTestAgreeWithTheFullRead) {
    struct Shape {
        Items own;
        Items definition;
    };
    // The full counts are 0, 1, 2 and 5. With ignoreBlockDef they drop to 0, 1, 0 and 2, so the
    // third shape changes from having hyperlinks to having none.
    const Shape shapes[] = {{{}, {}}, {{text("o")}, {}}, {{}, {text("a"), text("b")}},
                            {{text("o1"), text("o2")}, {text("a"), text("b"), text("c")}}};
    int index = 0;
    for (const Shape& shape : shapes) {
        const OxDbObjectId reference = addReference(shape.own, shape.definition);
        for (bool ignore : {false, true}) {
            const FailureContext context("shape " + std::to_string(index) + (ignore ? ", ignoreBlockDef" : ""));
            // The expected number comes from a full read of the same reference in the same mode,
            // so the three operations are held to each other and not to a number written here.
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

// The record has a name and a description in a group, so the read has to decode it fully. The flag
// ignoreBlockDef must make no difference, as there is no definition behind these objects.
TEST_F(ObjectTest, ObjectsThatAreNotBlockReferencesGiveTheirOwnRecordOnly) {
    // The last kind is a block definition read directly. Its hyperlinks then come at level 0, and
    // only a read through a reference puts them at level 1.
    OxDbObject* const kinds[] = {new OxDbLine, new OxDbCircle, new OxDbDictionary, new OxDbBlockTableRecord};
    for (OxDbObject* object : kinds) {
        const OxDbObjectId id = add(object);
        writeRecord(id, {text("own"), groupOpen(), text("d"), groupClose()});
        for (bool ignore : {false, true}) {
            // The object is still used through its raw pointer after add(), so it has to stay
            // alive there.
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
using cases::Obstacle;
using cases::ObstacleCase;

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
        oxdbSetOpenFailure(objectOf(shown), Orma::eNotApplicable);
    }

    {
        PrintCapture printed;
        const ReadResult result = read(reference);
        EXPECT_EQ(result.status, c.status);
        EXPECT_TRUE(result.gotCollection);
        EXPECT_EQ(result.links, (Links{{"own1", "", "", 0}, {"own2", "", "", 0}}));
        EXPECT_EQ(printed.texts(), textsOf({cases::kDefinitionMessage}));
    }
    {
        PrintCapture printed;
        const Summary s = summarize(reference, false);
        EXPECT_EQ(s.countStatus, c.status);
        EXPECT_EQ(s.count, 2);
        EXPECT_EQ(s.hasStatus, Orma::eOk);  // the test stops at the reference's first hyperlink
        EXPECT_TRUE(s.has);
        EXPECT_EQ(printed.texts(), textsOf({cases::kDefinitionMessage}));
    }

    if (writer != nullptr) {
        EXPECT_EQ(writer->close(), Orma::eOk);
    }
    if (c.obstacle == Obstacle::kWrongClass) {
        const OxDbOpenStats stats = oxdbOpenStats(objectOf(shown));
        EXPECT_EQ(stats.opensForRead, 2);  // the read and the count; closed again each time
        EXPECT_EQ(stats.closes, 2 + 1);    // and once after the test wrote its record
    }
}

INSTANTIATE_TEST_SUITE_P(
    Obstacles, UnopenableDefinition, ::testing::ValuesIn(cases::kObstacleCases),
    [](const ::testing::TestParamInfo<ObstacleCase>& info) { return std::string(info.param.name); });

TEST_F(ObjectTest, UnopenableDefinitionWithoutOwnHyperlinksFailsTheTestToo) {
    const OxDbObjectId reference = addReferenceTo(OxDbObjectId());
    PrintCapture printed;
    const Summary s = summarize(reference, false);
    EXPECT_EQ(s.countStatus, Orma::eNullObjectId);
    EXPECT_EQ(s.count, 0);
    EXPECT_EQ(s.hasStatus, Orma::eNullObjectId);
    EXPECT_FALSE(s.has);
    EXPECT_EQ(printed.texts(), textsOf({cases::kDefinitionMessage, cases::kDefinitionMessage}));
}

TEST_F(ObjectTest, NullObjectGivesAnEmptyCollectionAndInvalidInput) {
    OxDbHyperlinkCollection* collection = nullptr;
    // The cast chooses the overload. A bare nullptr would fit the object and the id array versions
    // equally well and would not compile.
    EXPECT_EQ(extension->getHyperlinkCollection(static_cast<OxDbObject*>(nullptr), collection, false, false),
              Orma::eInvalidInput);
    // Takes ownership before the fatal check below, so the collection is released on every way out
    // of the test.
    const CollectionPtr owned(collection);
    ASSERT_NE(collection, nullptr);
    EXPECT_EQ(collection->count(), 0);

    // The start values, -1 here and true below, are ones the calls must overwrite. If a call
    // returned early without setting its output, the checks would show it.
    std::int32_t count = -1;
    EXPECT_EQ(extension->getHyperlinkCount(static_cast<OxDbObject*>(nullptr), count, false), Orma::eInvalidInput);
    EXPECT_EQ(count, 0);
    bool has = true;
    EXPECT_EQ(extension->hasHyperlink(static_cast<OxDbObject*>(nullptr), has, false), Orma::eInvalidInput);
    EXPECT_FALSE(has);

    // A valid collection, so that the null object is the only reason left for the refusal.
    const CollectionPtr some = collectionOf({{"a", "", "", 0}});
    EXPECT_EQ(extension->setHyperlinkCollection(nullptr, some.get()), Orma::eInvalidInput);
}

// ---------------------------------------------------------------------------------------------
// Stores.

using Store = ObjectTest;

using cases::StoreCase;

class Stores : public ObjectTest, public ::testing::WithParamInterface<StoreCase> {};

TEST_P(Stores, GiveTheHostsStatusAndLeaveTheRecordTheyWroteOrTheOldOne) {
    const StoreCase& c = GetParam();
    const OxDbObjectId id = addEntity(itemsOf(c.old));
    Links stored = linksOf(c.stored);
    if (c.oversized) stored.push_back(Link{std::string(OxDb::kMaxExtendedDataBytes, 'x'), "", "", 0});
    const CollectionPtr collection = collectionOf(stored);

    if (c.openForRead) {
        OxDbObject* object = nullptr;
        ASSERT_EQ(oxdbOpenOxDbObject(object, id, OxDb::kForRead), Orma::eOk);
        EXPECT_EQ(extension->setHyperlinkCollection(object, collection.get()), c.status);
        EXPECT_EQ(object->close(), Orma::eOk);
    } else {
        EXPECT_EQ(store(id, collection.get()), c.status);
    }
    bool present = !c.present;
    EXPECT_EQ(recordOf(id, &present), itemsOf(c.kept));
    EXPECT_EQ(present, c.present);
    EXPECT_EQ(read(id).links, linksOf(c.readBack));
}

INSTANTIATE_TEST_SUITE_P(Cases, Stores, ::testing::ValuesIn(cases::kStoreCases),
                         [](const ::testing::TestParamInfo<StoreCase>& info) { return std::string(info.param.name); });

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
    // Without this precondition the check after the store would prove nothing, because the name
    // could have been registered by the setup.
    ASSERT_FALSE(db.isApplicationRegistered("PE_URL"));

    const CollectionPtr collection = collectionOf({{"a", "", "", 0}});
    EXPECT_EQ(store(id, collection.get()), Orma::eOk);
    EXPECT_TRUE(db.isApplicationRegistered("PE_URL"));
    EXPECT_EQ(read(id).links, (Links{{"a", "", "", 0}}));

    OxDbObject* object = nullptr;
    ASSERT_EQ(oxdbOpenOxDbObject(object, id, OxDb::kForRead), Orma::eOk);
    // The list begins with the application item, so the stored 42 is in the second item. The
    // object is closed before the fatal checks, so a failure there does not leave it open.
    const OwnedList otherData(object->extendedData("OTHER_APP"));
    EXPECT_EQ(object->close(), Orma::eOk);
    ASSERT_NE(otherData, nullptr);
    ASSERT_NE(otherData->next, nullptr);
    EXPECT_EQ(otherData->next->value.int32, 42);
}

TEST_F(Store, ObjectWithoutDatabaseIsStoredAll) {
    // The object has no id and no database, so the store and the read are called on it directly
    // and not through the helpers that take an id.
    OxDbLine loose;
    ASSERT_EQ(loose.database(), nullptr);
    const CollectionPtr collection = collectionOf({{"a", "b", "c", 0}});
    EXPECT_EQ(extension->setHyperlinkCollection(&loose, collection.get()), Orma::eOk);
    OxDbHyperlinkCollection* found = nullptr;
    EXPECT_EQ(extension->getHyperlinkCollection(&loose, found, false, false), Orma::eOk);
    const CollectionPtr owned(found);
    EXPECT_EQ(linksOf(found), (Links{{"a", "b", "c", 0}}));
}

// A null collection is not the same as an empty one: the empty one removes the hyperlinks, the
// null one is refused and leaves them.
TEST_F(Store, NullCollectionIsRefusedAndChangesNothing) {
    const OxDbObjectId id = addEntity({text("kept")});
    EXPECT_EQ(store(id, nullptr), Orma::eInvalidInput);
    EXPECT_EQ(read(id).links, (Links{{"kept", "", "", 0}}));
}

// ---------------------------------------------------------------------------------------------
// A block "definition" of the wrong class whose close fails stops the host.

using ObjectDeathTest = ObjectTest;

TEST_F(ObjectDeathTest, FailedCloseOfAnObjectOfTheWrongClassAborts) {
    const OxDbObjectId notADefinition = addEntity();
    const OxDbObjectId reference = addReferenceTo(notADefinition, {text("own")});
    oxdbSetCloseFailure(objectOf(notADefinition), Orma::eNotApplicable);
    EXPECT_DEATH(read(reference), "Failed OxDbObject::close\\(\\)");
    oxdbSetCloseFailure(objectOf(notADefinition), Orma::eOk);
}

}  // namespace
