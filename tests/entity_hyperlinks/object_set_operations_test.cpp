// The object-set operations, through the loaded module: one nesting level along the set, the
// walk and where it stops, counts and tests, and what is printed.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "extension_fixture.h"
#include "testing/print_capture.h"

namespace {

const char kOpenMessage[] = "\noxdbOpenObject failed:";
const char kDefinitionMessage[] = "\noxdbOpenObject of Block Definition failed:";

using Ids = std::vector<OxDbObjectId>;

class SetTest : public ExtensionTest {
protected:
    std::int32_t opensOf(OxDbObjectId id) const { return objectOf(id)->openStats().opensForRead; }
};

TEST_F(SetTest, EmptySetGivesAnEmptyCollectionAndOpensNothing) {
    const OxDbObjectId bystander = addEntity({text("a")});
    PrintCapture printed;
    const ReadResult result = readSet({});
    EXPECT_EQ(result.status, Orma::eOk);
    EXPECT_TRUE(result.gotCollection);
    EXPECT_TRUE(result.links.empty());

    const Summary s = summarizeSet({}, false);
    EXPECT_EQ(s.countStatus, Orma::eOk);
    EXPECT_EQ(s.count, 0);
    EXPECT_EQ(s.hasStatus, Orma::eOk);
    EXPECT_FALSE(s.has);
    EXPECT_TRUE(printed.texts().empty()) << printed.all();
    EXPECT_EQ(opensOf(bystander), 0);
}

TEST_F(SetTest, EachEntityGoesOneLevelDeeperAlsoWithoutHyperlinks) {
    const OxDbObjectId e1 = addEntity({text("e1")});
    const OxDbObjectId bare = addEntity();
    const OxDbObjectId e2 = addEntity({text("e2a"), groupOpen(), text("d"), groupClose(), text("e2b")});
    const OxDbObjectId e3 = addEntity({text("e3")});
    const ReadResult result = readSet({e1, bare, e2, e3});
    EXPECT_EQ(result.status, Orma::eOk);
    EXPECT_EQ(result.links,
              (Links{{"e1", "", "", 0}, {"e2a", "d", "", 2}, {"e2b", "", "", 2}, {"e3", "", "", 3}}));
    for (OxDbObjectId id : {e1, bare, e2, e3}) {
        const OxDbOpenStats stats = objectOf(id)->openStats();
        EXPECT_EQ(stats.opensForRead, 1);
        EXPECT_EQ(stats.readers, 0);
    }
}

TEST_F(SetTest, SameIdTwiceIsReadTwiceAtDifferentLevels) {
    const OxDbObjectId e = addEntity({text("e")});
    EXPECT_EQ(readSet({e, e}).links, (Links{{"e", "", "", 0}, {"e", "", "", 1}}));
}

class ReferenceAndEntity : public SetTest {
protected:
    void SetUp() override {
        SetTest::SetUp();
        if (HasFatalFailure()) return;
        reference = addReference({text("r")}, {text("d1"), text("d2")}, &definition);
        entity = addEntity({text("e")});
    }
    OxDbObjectId reference;
    OxDbObjectId definition;
    OxDbObjectId entity;
};

TEST_F(ReferenceAndEntity, DefinitionTakesALevelOfItsOwn) {
    const ReadResult result = readSet({reference, entity});
    EXPECT_EQ(result.status, Orma::eOk);
    EXPECT_EQ(result.links, (Links{{"r", "", "", 0}, {"d1", "", "", 1}, {"d2", "", "", 1}, {"e", "", "", 2}}));

    const Summary s = summarizeSet({reference, entity}, false);
    EXPECT_EQ(s.countStatus, Orma::eOk);
    EXPECT_EQ(s.count, 4);
    EXPECT_EQ(s.hasStatus, Orma::eOk);
    EXPECT_TRUE(s.has);
}

TEST_F(ReferenceAndEntity, IgnoringBlockDefinitionsNeverOpensThem) {
    const ReadResult result = readSet({reference, entity}, false, true);
    EXPECT_EQ(result.status, Orma::eOk);
    EXPECT_EQ(result.links, (Links{{"r", "", "", 0}, {"e", "", "", 1}}));

    const Summary s = summarizeSet({reference, entity}, true);
    EXPECT_EQ(s.countStatus, Orma::eOk);
    EXPECT_EQ(s.count, 2);
    EXPECT_TRUE(s.has);
    EXPECT_EQ(opensOf(definition), 0);
}

TEST_F(ReferenceAndEntity, UnopenableDefinitionIsReportedAfterTheWholeWalk) {
    objectOf(definition)->setOpenFailure(Orma::eNotApplicable);
    PrintCapture printed;
    const ReadResult result = readSet({reference, entity});
    EXPECT_EQ(result.status, Orma::eNotApplicable);
    EXPECT_EQ(result.links, (Links{{"r", "", "", 0}, {"e", "", "", 1}}));
    EXPECT_EQ(printed.texts(), std::vector<std::string>{kDefinitionMessage});

    const Summary s = summarizeSet({reference, entity}, false);
    EXPECT_EQ(s.countStatus, Orma::eNotApplicable);
    EXPECT_EQ(s.count, 2);
    objectOf(definition)->setOpenFailure(Orma::eOk);
}

TEST_F(SetTest, FailedCloseOfAnEntityIsReportedAndTheWalkGoesOn) {
    const OxDbObjectId e1 = addEntity({text("e1")});
    const OxDbObjectId e2 = addEntity({text("e2")});
    objectOf(e1)->setCloseFailure(Orma::eNotApplicable);
    const ReadResult result = readSet({e1, e2});
    objectOf(e1)->setCloseFailure(Orma::eOk);
    EXPECT_EQ(result.status, Orma::eNotApplicable);
    EXPECT_EQ(result.links, (Links{{"e1", "", "", 0}, {"e2", "", "", 1}}));
    EXPECT_EQ(objectOf(e1)->openStats().readers, 0);  // the failed close still ended the open
}

TEST_F(SetTest, FirstFailureOfTheWalkIsTheOneReported) {
    OxDbObjectId definition;
    const OxDbObjectId reference = addReference({text("r")}, {text("d")}, &definition);
    const OxDbObjectId closesBadly = addEntity({text("c")});
    const OxDbObjectId last = addEntity({text("e")});
    objectOf(definition)->setOpenFailure(Orma::eWasErased);
    objectOf(closesBadly)->setCloseFailure(Orma::eNotApplicable);

    PrintCapture printed;
    const ReadResult definitionFirst = readSet({reference, closesBadly, last});
    EXPECT_EQ(definitionFirst.status, Orma::eWasErased);
    EXPECT_EQ(definitionFirst.links, (Links{{"r", "", "", 0}, {"c", "", "", 1}, {"e", "", "", 2}}));

    const ReadResult closeFirst = readSet({closesBadly, reference, last});
    EXPECT_EQ(closeFirst.status, Orma::eNotApplicable);
    EXPECT_EQ(closeFirst.links, (Links{{"c", "", "", 0}, {"r", "", "", 1}, {"e", "", "", 2}}));
    EXPECT_EQ(printed.texts(), (std::vector<std::string>{kDefinitionMessage, kDefinitionMessage}));

    objectOf(definition)->setOpenFailure(Orma::eOk);
    objectOf(closesBadly)->setCloseFailure(Orma::eOk);
}

// oneOnly: at most one hyperlink, the first in walk order; the walk ends at the entity that
// gave it.

TEST_F(SetTest, OneOnlyTakesTheFirstEntitysFirstHyperlinkAndStops) {
    const OxDbObjectId e1 = addEntity({text("a"), text("b")});
    const OxDbObjectId e2 = addEntity({text("c")});
    const ReadResult result = readSet({e1, e2}, true);
    EXPECT_EQ(result.status, Orma::eOk);
    EXPECT_EQ(result.links, (Links{{"a", "", "", 0}}));
    EXPECT_EQ(opensOf(e2), 0);
}

TEST_F(SetTest, OneOnlyFindsADefinitionsFirstHyperlinkAtItsLevel) {
    const OxDbObjectId reference = addReference({}, {text("d1"), text("d2")});
    const OxDbObjectId e = addEntity({text("e")});
    const ReadResult result = readSet({reference, e}, true);
    EXPECT_EQ(result.status, Orma::eOk);
    EXPECT_EQ(result.links, (Links{{"d1", "", "", 1}}));
    EXPECT_EQ(opensOf(e), 0);
}

TEST_F(SetTest, OneOnlyWalksOnUntilAnEntityGivesOne) {
    const OxDbObjectId bare = addEntity();
    const OxDbObjectId emptyReference = addReference({}, {});
    const OxDbObjectId e = addEntity({text("c"), text("d")});
    const OxDbObjectId after = addEntity({text("x")});
    const ReadResult result = readSet({bare, emptyReference, e, after}, true);
    EXPECT_EQ(result.status, Orma::eOk);
    // bare 0, the reference 1 and its definition 2, e 3.
    EXPECT_EQ(result.links, (Links{{"c", "", "", 3}}));
    EXPECT_EQ(opensOf(after), 0);
}

TEST_F(SetTest, OneOnlyWithoutAnyHyperlinkVisitsEveryId) {
    const Ids ids = {addEntity(), addReference({}, {}), addEntity()};
    const ReadResult result = readSet(ids, true);
    EXPECT_EQ(result.status, Orma::eOk);
    EXPECT_TRUE(result.links.empty());
    for (OxDbObjectId id : ids) EXPECT_EQ(opensOf(id), 1);
}

// An id that cannot be opened as an entity ends the walk with the open status.
enum class Stranger { kDictionary, kBlockDefinition, kHeldOpenForWrite, kNullId };

struct StrangerCase {
    const char* name;
    Stranger stranger;
    Orma::ErrorStatus status;
};

std::ostream& operator<<(std::ostream& out, const StrangerCase& c) {
    return out << c.name << " -> " << Orma::statusName(c.status);
}

class UnopenableMember : public SetTest, public ::testing::WithParamInterface<StrangerCase> {};

TEST_P(UnopenableMember, PrintsStopsAndKeepsTheEarlierHyperlinks) {
    const StrangerCase& c = GetParam();
    const OxDbObjectId first = addReference({text("r")}, {text("d")});
    OxDbObjectId second;
    switch (c.stranger) {
    case Stranger::kDictionary:
        second = add(new OxDbDictionary);
        writeRecord(second, {text("x")});
        break;
    case Stranger::kBlockDefinition:
        second = add(new OxDbBlockTableRecord);
        writeRecord(second, {text("x")});
        break;
    case Stranger::kHeldOpenForWrite:
        second = addEntity({text("x")});
        break;
    case Stranger::kNullId:
        break;
    }
    const OxDbObjectId third = addEntity({text("e")});
    OxDbObject* writer = nullptr;
    if (c.stranger == Stranger::kHeldOpenForWrite) {
        ASSERT_EQ(oxdbOpenOxDbObject(writer, second, OxDb::kForWrite), Orma::eOk);
    }

    PrintCapture printed;
    const ReadResult result = readSet({first, second, third});
    EXPECT_EQ(result.status, c.status);
    EXPECT_TRUE(result.gotCollection);
    EXPECT_EQ(result.links, (Links{{"r", "", "", 0}, {"d", "", "", 1}}));
    EXPECT_EQ(printed.texts(), std::vector<std::string>{kOpenMessage});
    EXPECT_EQ(opensOf(third), 0);

    const Summary s = summarizeSet({first, second, third}, false);
    EXPECT_EQ(s.countStatus, c.status);
    EXPECT_EQ(s.count, 2);
    EXPECT_EQ(s.hasStatus, Orma::eOk);  // found on the first entity; the walk ended there
    EXPECT_TRUE(s.has);

    if (writer != nullptr) {
        EXPECT_EQ(writer->close(), Orma::eOk);
    }
    if (c.stranger == Stranger::kDictionary || c.stranger == Stranger::kBlockDefinition) {
        // Opened by the read and by the count, and closed again at once each time.
        const OxDbOpenStats stats = objectOf(second)->openStats();
        EXPECT_EQ(stats.opensForRead, 2);
        EXPECT_EQ(stats.readers, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Members, UnopenableMember,
    ::testing::Values(StrangerCase{"dictionary", Stranger::kDictionary, Orma::eWrongObjectType},
                      StrangerCase{"block_definition", Stranger::kBlockDefinition, Orma::eWrongObjectType},
                      StrangerCase{"held_open_for_write", Stranger::kHeldOpenForWrite, Orma::eWasOpenForWrite},
                      StrangerCase{"null_id", Stranger::kNullId, Orma::eNullObjectId}),
    [](const ::testing::TestParamInfo<StrangerCase>& info) { return std::string(info.param.name); });

TEST_F(SetTest, NullArrayGivesAnEmptyCollectionAndInvalidInput) {
    OxDbObjectIdArray* none = nullptr;
    OxDbHyperlinkCollection* collection = nullptr;
    EXPECT_EQ(extension->getHyperlinkCollection(none, collection, false, false), Orma::eInvalidInput);
    const CollectionPtr owned(collection);
    ASSERT_NE(collection, nullptr);
    EXPECT_EQ(collection->count(), 0);

    std::int32_t count = -1;
    EXPECT_EQ(extension->getHyperlinkCount(none, count, false), Orma::eInvalidInput);
    EXPECT_EQ(count, 0);
    bool has = true;
    EXPECT_EQ(extension->hasHyperlink(none, has, false), Orma::eInvalidInput);
    EXPECT_FALSE(has);
}

using SetDeathTest = SetTest;

TEST_F(SetDeathTest, FailedCloseOfANonEntityAborts) {
    const OxDbObjectId e = addEntity({text("e")});
    const OxDbObjectId dictionary = add(new OxDbDictionary);
    objectOf(dictionary)->setCloseFailure(Orma::eNotApplicable);
    EXPECT_DEATH(readSet({e, dictionary}), "Failed OxDbObject::close\\(\\)");
    objectOf(dictionary)->setCloseFailure(Orma::eOk);
}

}  // namespace
