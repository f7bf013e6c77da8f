// Opening and closing objects by id: the database's open-mode rules, the test hooks, and the
// counts that show nothing was left open.
#include <memory>
#include <ostream>

#include <gtest/gtest.h>

#include "host/database.h"
#include "host_controls/controls.h"
#include "db_test_support.h"

namespace {

// --- The open-mode rules, one named case per rule -------------------------------------------

struct OpenEnv {
    OxDbDatabase db;
    // The raw pointer stays in reach beside the id, so the arrange steps can set hooks and the
    // test can read counts without opening the line, which would change the very counts under
    // test.
    OxDbLine* line = new OxDbLine;
    OxDbObjectId lineId;
    OxDbObjectId goneId;  // the id of an object whose database was deleted
    // Adding leaves the line closed, so a case that arranges nothing starts with no reader and no
    // writer.
    OpenEnv() { db.addObject(line, lineId); }
};

void nothing(OpenEnv&) {}
void openForRead(OpenEnv& env) {
    OxDbObject* o = nullptr;
    ASSERT_EQ(oxdbOpenOxDbObject(o, env.lineId, OxDb::kForRead), Orma::eOk);
}
void openForWrite(OpenEnv& env) {
    OxDbObject* o = nullptr;
    ASSERT_EQ(oxdbOpenOxDbObject(o, env.lineId, OxDb::kForWrite), Orma::eOk);
}
void erased(OpenEnv& env) {
    OxDbObject* o = nullptr;
    ASSERT_EQ(oxdbOpenOxDbObject(o, env.lineId, OxDb::kForWrite), Orma::eOk);
    ASSERT_EQ(o->erase(), Orma::eOk);
    ASSERT_EQ(o->close(), Orma::eOk);
}
void openFails(OpenEnv& env) { oxdbSetOpenFailure(env.line, Orma::eNotApplicable); }
void openFailureLifted(OpenEnv& env) {
    oxdbSetOpenFailure(env.line, Orma::eNotApplicable);
    oxdbSetOpenFailure(env.line, Orma::eOk);
}
void databaseDeleted(OpenEnv& env) {
    auto other = std::make_unique<OxDbDatabase>();
    ASSERT_EQ(other->addObject(new OxDbCircle, env.goneId), Orma::eOk);
    OxDbObject* o = nullptr;
    ASSERT_EQ(oxdbOpenOxDbObject(o, env.goneId, OxDb::kForRead), Orma::eOk);
    ASSERT_EQ(o->close(), Orma::eOk);
}

OxDbObjectId theLine(const OpenEnv& env) { return env.lineId; }
OxDbObjectId nullId(const OpenEnv&) { return OxDbObjectId(); }
// Made from a number instead of taken from addObject. It is not null, so it must fail as an
// unknown id and not as eNullObjectId.
OxDbObjectId neverIssued(const OpenEnv&) { return OxDbObjectId(0xFFFFFFF0u); }
OxDbObjectId goneObject(const OpenEnv& env) { return env.goneId; }

// One row of the table: arrange brings a fresh OpenEnv into a state, target picks the id, and the
// open is then tried with mode and openErased. Target is a function because goneId has no useful
// value until arrange has run.
struct OpenCase {
    const char* name;
    void (*arrange)(OpenEnv&);
    OxDbObjectId (*target)(const OpenEnv&);
    OxDb::OpenMode mode;
    bool openErased;
    Orma::ErrorStatus expected;
};

// gtest prints the parameter of a failing case through this operator.
std::ostream& operator<<(std::ostream& out, const OpenCase& c) {
    return out << c.name << " (mode " << c.mode << ", openErased " << c.openErased << ", expects "
               << Orma::statusName(c.expected) << ")";
}

// Take WriteWhileReaderHoldsIt: arrange leaves one reader, the write open gets eWasOpenForRead,
// readers stays 1 and refusedOpens rises by 1. IdOfDeletedDatabase passes openErased as true, so
// its refusal cannot be blamed on the object counting as erased.
const OpenCase kOpenCases[] = {
    {"ReadOfClosedObject", nothing, theLine, OxDb::kForRead, false, Orma::eOk},
    {"WriteOfClosedObject", nothing, theLine, OxDb::kForWrite, false, Orma::eOk},
    {"ReadBesideReader", openForRead, theLine, OxDb::kForRead, false, Orma::eOk},
    {"NotifyBesideReader", openForRead, theLine, OxDb::kForNotify, false, Orma::eOk},
    {"WriteWhileReaderHoldsIt", openForRead, theLine, OxDb::kForWrite, false, Orma::eWasOpenForRead},
    {"ReadWhileWriterHoldsIt", openForWrite, theLine, OxDb::kForRead, false, Orma::eWasOpenForWrite},
    {"NotifyWhileWriterHoldsIt", openForWrite, theLine, OxDb::kForNotify, false, Orma::eWasOpenForWrite},
    {"WriteWhileWriterHoldsIt", openForWrite, theLine, OxDb::kForWrite, false, Orma::eWasOpenForWrite},
    {"ErasedWithoutOpenErased", erased, theLine, OxDb::kForRead, false, Orma::eWasErased},
    {"ErasedForWriteWithoutOpenErased", erased, theLine, OxDb::kForWrite, false, Orma::eWasErased},
    {"ErasedWithOpenErased", erased, theLine, OxDb::kForRead, true, Orma::eOk},
    {"InjectedOpenFailure", openFails, theLine, OxDb::kForRead, false, Orma::eNotApplicable},
    {"InjectedOpenFailureLifted", openFailureLifted, theLine, OxDb::kForRead, false, Orma::eOk},
    {"UnknownMode", nothing, theLine, static_cast<OxDb::OpenMode>(3), false, Orma::eInvalidInput},
    {"NullId", nothing, nullId, OxDb::kForRead, false, Orma::eNullObjectId},
    {"IdNeverIssued", nothing, neverIssued, OxDb::kForRead, false, Orma::eUnknownObjectId},
    {"IdOfDeletedDatabase", databaseDeleted, goneObject, OxDb::kForRead, true, Orma::eUnknownObjectId},
};

class OpenRules : public ::testing::TestWithParam<OpenCase> {};

TEST_P(OpenRules, StatusObjectAndCounts) {
    const OpenCase& c = GetParam();
    OpenEnv env;
    c.arrange(env);
    if (::testing::Test::HasFatalFailure()) return;
    const OxDbOpenStats before = oxdbOpenStats(env.line);
    const OxDbObjectId id = c.target(env);

    OxDbLine sentinel;
    OxDbObject* object = &sentinel;  // a failed open must clear it
    EXPECT_EQ(oxdbOpenOxDbObject(object, id, c.mode, c.openErased), c.expected);

    const OxDbOpenStats after = oxdbOpenStats(env.line);
    const bool aimsAtLine = id == env.lineId;
    if (c.expected == Orma::eOk) {
        // Every open hands out the one object in memory.
        EXPECT_EQ(object, env.line);
        const bool write = c.mode == OxDb::kForWrite;
        EXPECT_EQ(after.writer, write || before.writer);
        EXPECT_EQ(after.readers, before.readers + (write ? 0 : 1));
        EXPECT_EQ(after.opensForWrite, before.opensForWrite + (write ? 1 : 0));
        EXPECT_EQ(after.opensForRead, before.opensForRead + (write ? 0 : 1));
        EXPECT_TRUE(env.line->isReadEnabled());
        EXPECT_EQ(env.line->isWriteEnabled(), write);
    } else {
        EXPECT_EQ(object, nullptr);
        EXPECT_EQ(after.writer, before.writer);
        EXPECT_EQ(after.readers, before.readers);
        EXPECT_EQ(after.refusedOpens, before.refusedOpens + (aimsAtLine ? 1 : 0));
    }
}

// The row's name becomes part of the test name, so names must be unique and made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Database, OpenRules, ::testing::ValuesIn(kOpenCases),
                         [](const ::testing::TestParamInfo<OpenCase>& info) { return info.param.name; });

// --- Closing ------------------------------------------------------------------------------------

class CloseTest : public DatabaseTest {
protected:
    // Members are initialized in this order, after the DatabaseTest base: the line has to exist
    // before add puts it into the database and yields its id.
    OxDbLine* line = new OxDbLine;
    OxDbObjectId id = add(line);
};

TEST_F(CloseTest, EndsTheWritersOpen) {
    OxDbObject* o = open(id, OxDb::kForWrite);
    ASSERT_EQ(o, line);
    EXPECT_TRUE(line->isWriteEnabled());
    EXPECT_EQ(line->close(), Orma::eOk);
    EXPECT_FALSE(line->isWriteEnabled());
    EXPECT_FALSE(line->isReadEnabled());
    // A second close finds nothing to end and says so, instead of passing as a harmless repeat.
    EXPECT_EQ(line->close(), Orma::eWasNotOpen);
    // Closed again, it opens for write again.
    EXPECT_EQ(open(id, OxDb::kForWrite), line);
}

TEST_F(CloseTest, EndsOneReaderAtATime) {
    open(id, OxDb::kForRead);
    open(id, OxDb::kForNotify);
    EXPECT_EQ(oxdbOpenStats(line).readers, 2);
    EXPECT_EQ(line->close(), Orma::eOk);
    EXPECT_EQ(oxdbOpenStats(line).readers, 1);
    EXPECT_TRUE(line->isReadEnabled());
    EXPECT_FALSE(line->isWriteEnabled());
    OxDbObject* o = nullptr;
    EXPECT_EQ(oxdbOpenOxDbObject(o, id, OxDb::kForWrite), Orma::eWasOpenForRead);
    EXPECT_EQ(line->close(), Orma::eOk);
    EXPECT_EQ(oxdbOpenStats(line).readers, 0);
    EXPECT_EQ(line->close(), Orma::eWasNotOpen);
    EXPECT_EQ(oxdbOpenStats(line).closes, 2);
}

TEST_F(CloseTest, WhenNotOpenFailsAndCountsNothing) {
    EXPECT_EQ(line->close(), Orma::eWasNotOpen);
    const OxDbOpenStats stats = oxdbOpenStats(line);
    EXPECT_EQ(stats.closes, 0);
    EXPECT_EQ(stats.readers, 0);
    EXPECT_FALSE(stats.writer);
}

TEST_F(CloseTest, InjectedFailureEndsTheOpenAndReportsTheStatus) {
    oxdbSetCloseFailure(line, Orma::eNotApplicable);
    open(id, OxDb::kForWrite);
    EXPECT_EQ(line->close(), Orma::eNotApplicable);
    EXPECT_FALSE(oxdbOpenStats(line).writer);
    EXPECT_EQ(oxdbOpenStats(line).closes, 1);
    EXPECT_EQ(db.numOpenObjects(), 0);
    // Not open any more: that is reported as such, whatever was injected.
    EXPECT_EQ(line->close(), Orma::eWasNotOpen);
    oxdbSetCloseFailure(line, Orma::eOk);
    open(id, OxDb::kForRead);
    EXPECT_EQ(line->close(), Orma::eOk);
}

TEST_F(CloseTest, ChangesNeedWrite) {
    auto* block = new OxDbBlockTableRecord;
    auto* ref = new OxDbBlockReference;
    const OxDbObjectId blockId = add(block);
    const OxDbObjectId refId = add(ref);

    open(id, OxDb::kForRead);
    open(blockId, OxDb::kForRead);
    open(refId, OxDb::kForRead);
    EXPECT_EQ(line->erase(), Orma::eNotOpenForWrite);
    EXPECT_EQ(block->setName("B"), Orma::eNotOpenForWrite);
    EXPECT_EQ(ref->setBlockTableRecord(blockId), Orma::eNotOpenForWrite);
    // The status alone would not show that a refused change left the object untouched, so the
    // values are read back too.
    EXPECT_FALSE(line->isErased());
    EXPECT_STREQ(block->name(), "");
    EXPECT_TRUE(ref->blockTableRecord().isNull());
    // The casts give the three pointers one common type, without which the braced list has no
    // element type to deduce.
    for (OxDbObject* o : {static_cast<OxDbObject*>(line), static_cast<OxDbObject*>(block),
                          static_cast<OxDbObject*>(ref)}) {
        // The read open has to end first, since a write open beside a reader is refused with
        // eWasOpenForRead.
        ASSERT_EQ(o->close(), Orma::eOk);
        ASSERT_EQ(o, open(o->objectId(), OxDb::kForWrite));
    }
    EXPECT_EQ(line->erase(), Orma::eOk);
    EXPECT_EQ(block->setName("B"), Orma::eOk);
    EXPECT_EQ(ref->setBlockTableRecord(blockId), Orma::eOk);
    EXPECT_TRUE(line->isErased());
    EXPECT_STREQ(block->name(), "B");
    EXPECT_EQ(ref->blockTableRecord(), blockId);
    // Passing false undoes the erase, under the same write open that made it.
    EXPECT_EQ(line->erase(false), Orma::eOk);
    EXPECT_FALSE(line->isErased());
    // A null name is accepted and reads back as the empty string.
    EXPECT_EQ(block->setName(nullptr), Orma::eOk);
    EXPECT_STREQ(block->name(), "");
}

// An object a program made and has not added is its own: open for write for good, and closing
// it ends nothing.
TEST(ObjectOnItsOwn, IsOpenForWriteAndCloseSucceeds) {
    OxDbLine line;
    EXPECT_TRUE(line.objectId().isNull());
    EXPECT_EQ(line.database(), nullptr);
    EXPECT_EQ(line.handle(), 0u);
    EXPECT_TRUE(line.isReadEnabled());
    EXPECT_TRUE(line.isWriteEnabled());
    // Compare CloseTest, where closing an object that sits closed in a database gives eWasNotOpen.
    // Here close succeeds and write access remains.
    EXPECT_EQ(line.close(), Orma::eOk);
    EXPECT_TRUE(line.isWriteEnabled());
    EXPECT_EQ(line.erase(), Orma::eOk);
    EXPECT_TRUE(line.isErased());
}

// --- Nothing left open --------------------------------------------------------------------------

TEST_F(DatabaseTest, OpenObjectsAreCountedUntilTheirLastClose) {
    auto* a = new OxDbLine;
    auto* b = new OxDbCircle;
    auto* c = new OxDbDictionary;
    const OxDbObjectId ids[] = {add(a), add(b), add(c)};
    EXPECT_EQ(db.numOpenObjects(), 0);  // added objects are closed

    open(ids[0], OxDb::kForRead);
    open(ids[0], OxDb::kForRead);
    open(ids[1], OxDb::kForWrite);
    open(ids[2], OxDb::kForNotify);
    EXPECT_EQ(db.numOpenObjects(), 3);  // an object open twice counts once
    OxDbRegAppTableRecord* record = nullptr;
    ASSERT_EQ(OxDbSymbolUtilities::servicesPtr106()->makeApplicationRecord(record, "APP", &db), Orma::eOk);
    EXPECT_EQ(db.numOpenObjects(), 4);  // records count too

    EXPECT_EQ(a->close(), Orma::eOk);
    EXPECT_EQ(db.numOpenObjects(), 4);
    for (OxDbObject* o : {static_cast<OxDbObject*>(a), static_cast<OxDbObject*>(b),
                          static_cast<OxDbObject*>(c), static_cast<OxDbObject*>(record)})
        EXPECT_EQ(o->close(), Orma::eOk);
    EXPECT_EQ(db.numOpenObjects(), 0);

    const OxDbOpenStats stats = oxdbOpenStats(a);
    EXPECT_EQ(stats.opensForRead + stats.opensForWrite, stats.closes);
    EXPECT_EQ(stats.opensForRead, 2);
    EXPECT_EQ(stats.closes, 2);
}

}  // namespace
