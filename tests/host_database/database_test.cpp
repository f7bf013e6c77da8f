// The database: taking objects in, their ids and handles, and what becomes of ids when a
// database goes.
#include <memory>
#include <ostream>
#include <set>
#include <vector>

#include <gtest/gtest.h>

#include "host/database.h"
#include "host/rx_class.h"
#include "db_test_support.h"
#include "testing/allocation_hook.h"

namespace {

// The database owns what it accepts, so the raw pointers are never deleted here. With no handle
// given, a new database numbers from 1: the three objects get 1, 2 and 3, which makes 4 the first
// handle that finds nothing.
TEST_F(DatabaseTest, KeepsObjectsInOrderWithDistinctIdsAndHandles) {
    OxDbObject* objects[] = {new OxDbLine, new OxDbCircle, new OxDbDictionary};
    OxDbObjectId ids[3];
    for (int i = 0; i < 3; ++i) ids[i] = add(objects[i]);

    ASSERT_EQ(db.numObjects(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(ids[i].isNull());
        EXPECT_EQ(db.objectIdAt(i), ids[i]);
        EXPECT_EQ(objects[i]->objectId(), ids[i]);
        EXPECT_EQ(objects[i]->database(), &db);
        EXPECT_EQ(objects[i]->handle(), static_cast<std::uint64_t>(i + 1));
        EXPECT_EQ(db.objectIdForHandle(i + 1), ids[i]);
        EXPECT_FALSE(objects[i]->isReadEnabled());  // added objects are closed
    }
    EXPECT_NE(ids[0], ids[1]);
    EXPECT_NE(ids[1], ids[2]);
    // Positions run from 0 to 2; one step outside on either side gives a null id instead of
    // failing.
    EXPECT_TRUE(db.objectIdAt(-1).isNull());
    EXPECT_TRUE(db.objectIdAt(3).isNull());
    EXPECT_TRUE(db.objectIdForHandle(4).isNull());
    EXPECT_TRUE(db.objectIdForHandle(0).isNull());
}

TEST_F(DatabaseTest, ExplicitHandlesAreUniqueAndTheNextFreeOneFollowsThem) {
    auto* first = new OxDbLine;
    OxDbObjectId id;
    ASSERT_EQ(db.addObject(first, id, 0x40), Orma::eOk);
    EXPECT_EQ(first->handle(), 0x40u);
    EXPECT_EQ(db.objectIdForHandle(0x40), id);

    // A refused object is not taken over, so the test has to delete it itself; hence the
    // unique_ptr, where accepted objects are raw pointers.
    std::unique_ptr<OxDbLine> refused(new OxDbLine);
    // Starts from a recognisable value, so that a refused call which wrote to its id argument
    // would show.
    OxDbObjectId unchanged(12345);
    EXPECT_EQ(db.addObject(refused.get(), unchanged, 0x40), Orma::eDuplicateHandle);
    EXPECT_EQ(unchanged, OxDbObjectId(12345));
    EXPECT_EQ(refused->database(), nullptr);  // still the program's own
    EXPECT_TRUE(refused->objectId().isNull());
    EXPECT_EQ(db.numObjects(), 1);

    // Without a handle the object gets the one after the largest so far, 0x40 + 1. Filing an
    // object at 7 afterwards does not pull that point back, so the next automatic handle is 0x42
    // and not 8.
    auto* next = new OxDbLine;
    ASSERT_EQ(db.addObject(next, id), Orma::eOk);
    EXPECT_EQ(next->handle(), 0x41u);
    auto* low = new OxDbLine;
    ASSERT_EQ(db.addObject(low, id, 7), Orma::eOk);  // below the next free one, not taken
    auto* after = new OxDbLine;
    ASSERT_EQ(db.addObject(after, id), Orma::eOk);
    EXPECT_EQ(after->handle(), 0x42u);
}

TEST_F(DatabaseTest, EverySixtyFourBitHandleMayBeGivenAndFreeOnesAreStillFoundPastTheLargest) {
    OxDbObjectId id;
    auto* top = new OxDbLine;
    // One past this handle would wrap round to 0, so the usual rule of following the largest
    // cannot apply once it is taken.
    ASSERT_EQ(db.addObject(top, id, ~std::uint64_t(0)), Orma::eOk);
    EXPECT_EQ(top->handle(), ~std::uint64_t(0));
    EXPECT_EQ(db.objectIdForHandle(~std::uint64_t(0)), id);
    auto* below = new OxDbLine;
    ASSERT_EQ(db.addObject(below, id, ~std::uint64_t(0) - 1), Orma::eOk);
    std::unique_ptr<OxDbLine> refused(new OxDbLine);
    EXPECT_EQ(db.addObject(refused.get(), id, ~std::uint64_t(0)), Orma::eDuplicateHandle);

    // Nothing lies above the largest handle: objects added without one take the lowest free.
    ASSERT_EQ(db.addObject(new OxDbLine, id, 2), Orma::eOk);
    std::vector<std::uint64_t> picked;
    for (int i = 0; i < 3; ++i) {
        auto* line = new OxDbLine;
        ASSERT_EQ(db.addObject(line, id), Orma::eOk);
        picked.push_back(line->handle());
    }
    // 2 was given explicitly above, so the search from the bottom yields 1, steps over 2, and goes
    // on with 3 and 4.
    EXPECT_EQ(picked, (std::vector<std::uint64_t>{1, 3, 4}));
}

// Handles as drawings hold them, counted up, with others far apart and pairs that differ only
// above their low 32 bits: each finds its own object however large the database has grown, and
// a handle no object has finds none.
TEST_F(DatabaseTest, EachOfManyHandlesFindsItsOwnObject) {
    // Three runs that never overlap: even handles from 0x100 to 0x100 + 5998, then handles sharing
    // the low half 0x100 under high halves 1 to 1000, then every third handle down from the
    // largest. A lookup that used only the low 32 bits would confuse the whole second run with the
    // first entry.
    std::vector<std::uint64_t> handles;
    for (std::uint64_t i = 0; i < 3000; ++i) handles.push_back(0x100 + 2 * i);
    for (std::uint64_t i = 0; i < 1000; ++i) handles.push_back((i + 1) << 32 | 0x100);  // low half as above
    for (std::uint64_t i = 0; i < 1000; ++i) handles.push_back(~std::uint64_t(0) - 3 * i);
    std::vector<OxDbObjectId> ids;
    for (const std::uint64_t handle : handles) {
        OxDbObjectId id;
        ASSERT_EQ(db.addObject(new OxDbLine, id, handle), Orma::eOk) << std::hex << handle;
        ids.push_back(id);
    }
    for (std::size_t i = 0; i < handles.size(); ++i) {
        EXPECT_EQ(db.objectIdForHandle(handles[i]), ids[i]) << std::hex << handles[i];
        std::unique_ptr<OxDbLine> again(new OxDbLine);
        OxDbObjectId id;
        // Tries one handle in 97 a second time, which spreads the duplicate check over all three
        // runs. The refused object stays with the unique_ptr.
        if (i % 97 == 0) {
            EXPECT_EQ(db.addObject(again.get(), id, handles[i]), Orma::eDuplicateHandle);
        }
    }
    // Near misses of each run: an odd handle between two even ones, the first past the even run, a
    // high half of 1 with an empty low half, a high half one past the last, a handle inside a step
    // of three, and one below everything.
    for (const std::uint64_t absent :
         {std::uint64_t(0x101), std::uint64_t(0x100 + 2 * 3000), std::uint64_t(1) << 32, (std::uint64_t(1001) << 32) | 0x100,
          ~std::uint64_t(0) - 1, std::uint64_t(1)})
        EXPECT_TRUE(db.objectIdForHandle(absent).isNull()) << std::hex << absent;
    EXPECT_EQ(db.numObjects(), static_cast<std::int32_t>(handles.size()));
}

#if ORMA_HOOK_REACHES_HOST
// Listing an object, and finding room for its handle, take memory now and then as the database
// grows: when that fails the object is not taken, and the database is as it was.
TEST_F(DatabaseTest, AnObjectThatCannotBeFiledIsNotTaken) {
    // If the hook did not reach the host's allocations, no failure could be injected and the loop
    // would prove nothing.
    ASSERT_TRUE(AllocationHook::reachesHost());
    int refused = 0;
    for (std::uint64_t handle = 0x200; handle < 0x200 + 600; ++handle) {
        const std::int32_t before = db.numObjects();
        auto* line = new OxDbLine;
        OxDbObjectId id;
        Orma::ErrorStatus status;
        {
            // The line is created before the failure is set, so only memory that addObject itself
            // asks for can be refused. The scope ends before the checks, which may allocate too.
            const AllocationWatch watch;
            AllocationHook::failAllocation(1);
            status = db.addObject(line, id, handle);
        }
        // Both outcomes are right: an add that needs no new memory succeeds even with a failure
        // pending, and only one that has to grow something is refused.
        if (status == Orma::eOutOfMemory) {
            ++refused;
            EXPECT_EQ(line->database(), nullptr) << std::hex << handle;
            EXPECT_TRUE(line->objectId().isNull());
            EXPECT_EQ(db.numObjects(), before);
            EXPECT_TRUE(db.objectIdForHandle(handle).isNull());
            // Repeats the add with the same object and handle. Had the failed attempt left the
            // handle filed, this would come back as a duplicate.
            ASSERT_EQ(db.addObject(line, id, handle), Orma::eOk);  // with memory it is taken
        } else {
            ASSERT_EQ(status, Orma::eOk);
        }
        EXPECT_EQ(db.objectIdForHandle(handle), id);
        EXPECT_EQ(db.numObjects(), before + 1);
    }
    for (std::uint64_t handle = 0x200; handle < 0x200 + 600; ++handle)
        EXPECT_FALSE(db.objectIdForHandle(handle).isNull()) << std::hex << handle;
    // Keeps the test from passing without a single refusal, as it would if no add ever allocated.
    EXPECT_GT(refused, 0) << "no growth of the database was made to fail";
}
#endif

TEST_F(DatabaseTest, RefusesNullAndObjectsOfADatabase) {
    OxDbObjectId id;
    EXPECT_EQ(db.addObject(nullptr, id), Orma::eInvalidInput);
    auto* line = new OxDbLine;
    const OxDbObjectId first = add(line);
    // An object belongs to one database for good: adding it again is refused by its own database
    // and by another one alike, and neither attempt changes its id or either count.
    EXPECT_EQ(db.addObject(line, id), Orma::eAlreadyInDatabase);
    OxDbDatabase other;
    EXPECT_EQ(other.addObject(line, id), Orma::eAlreadyInDatabase);
    EXPECT_EQ(line->objectId(), first);
    EXPECT_EQ(db.numObjects(), 1);
    EXPECT_EQ(other.numObjects(), 0);
}

TEST(ObjectIds, AreNeverReusedAndDieWithTheirDatabase) {
    // Declared outside the rounds, so the ids of all three databases, 30 in total, are compared
    // with one another although each database is destroyed before the next is made.
    std::set<std::uint32_t> seen;
    std::vector<OxDbObjectId> gone;
    for (int round = 0; round < 3; ++round) {
        OxDbDatabase db;
        for (int i = 0; i < 10; ++i) {
            OxDbObjectId id;
            ASSERT_EQ(db.addObject(new OxDbLine, id), Orma::eOk);
            EXPECT_TRUE(seen.insert(id.value()).second) << "id " << id.value() << " handed out twice";
            gone.push_back(id);
        }
    }
    // Every database that gave out these ids is gone by now, so opening must report an unknown id
    // and not touch a deleted object.
    for (OxDbObjectId id : gone) {
        OxDbObject* o = nullptr;
        EXPECT_EQ(oxdbOpenOxDbObject(o, id, OxDb::kForRead, true), Orma::eUnknownObjectId);
    }
}

// Two databases fill the id table side by side over many thousands of ids; deleting one must
// leave every object of the other reachable, and make every id of the deleted one unknown.
TEST(ObjectIds, DeletingOneDatabaseLeavesTheOthersIdsIntact) {
    // Adding to the two databases in turn makes their ids alternate, so that neighbouring ids
    // belong to different databases. Clearing a whole stretch of the table when one database goes
    // would then lose objects of the other.
    constexpr int kEach = 20000;
    OxDbDatabase kept;
    std::vector<OxDbObjectId> keptIds, goneIds;
    {
        OxDbDatabase deleted;
        for (int i = 0; i < kEach; ++i) {
            OxDbObjectId id;
            ASSERT_EQ(kept.addObject(new OxDbLine, id), Orma::eOk);
            keptIds.push_back(id);
            ASSERT_EQ(deleted.addObject(new OxDbCircle, id), Orma::eOk);
            goneIds.push_back(id);
        }
    }
    // Ids handed out after the deletion are new ones, and the table still holds them.
    OxDbObjectId later;
    ASSERT_EQ(kept.addObject(new OxDbDictionary, later), Orma::eOk);
    // The last id given to the deleted database was also the last handed out before the deletion,
    // so a larger value shows that numbering went on and did not return to freed ids.
    EXPECT_GT(later.value(), goneIds.back().value());
    // Keeps keptIds in step with the database, since the loop below runs to numObjects(), which is
    // now 20001.
    keptIds.push_back(later);

    for (OxDbObjectId id : goneIds) {
        OxDbObject* o = nullptr;
        ASSERT_EQ(oxdbOpenOxDbObject(o, id, OxDb::kForRead), Orma::eUnknownObjectId) << id.value();
    }
    for (int i = 0; i < kept.numObjects(); ++i) {
        OxDbObject* o = nullptr;
        // Asserts instead of expecting, so the first broken id ends the test and does not print
        // thousands of failures. Each object is closed again before the next is opened.
        ASSERT_EQ(oxdbOpenOxDbObject(o, keptIds[i], OxDb::kForRead), Orma::eOk) << keptIds[i].value();
        ASSERT_EQ(o->objectId(), keptIds[i]);
        ASSERT_EQ(o->close(), Orma::eOk);
    }
}

TEST_F(DatabaseTest, ApplicationRecordsHaveIdsButAreNoDrawingObjects) {
    add(new OxDbLine);
    registerApplication("APP");
    // The application record is counted apart: the line remains the only drawing object, and the
    // record is reached by its name or its id.
    EXPECT_EQ(db.numObjects(), 1);
    EXPECT_EQ(db.numRegisteredApplications(), 1);
    const OxDbObjectId recordId = db.applicationRecordId("APP");
    ASSERT_FALSE(recordId.isNull());
    EXPECT_NE(recordId, db.objectIdAt(0));
    OxDbObject* o = open(recordId, OxDb::kForRead);
    ASSERT_NE(o, nullptr);
    // Handle 0 means the record has none, in keeping with objectIdForHandle(0) finding nothing.
    EXPECT_EQ(o->handle(), 0u);
    EXPECT_EQ(o->database(), &db);
    EXPECT_EQ(o->close(), Orma::eOk);
}

}  // namespace

namespace {

// One row per class that a program can create itself. The maker is a function pointer because a
// constructor has no address, so the make template below supplies one function per class.
struct ClassCase {
    const char* name;
    OxDbObject* (*make)();
    OxRxClass* (*desc)();
    bool isEntity;
};

std::ostream& operator<<(std::ostream& out, const ClassCase& c) { return out << c.name; }

template <class T>
OxDbObject* make() { return new T; }

const ClassCase kClassCases[] = {
    {"OxDbLine", make<OxDbLine>, &OxDbLine::desc, true},
    {"OxDbCircle", make<OxDbCircle>, &OxDbCircle::desc, true},
    {"OxDbBlockReference", make<OxDbBlockReference>, &OxDbBlockReference::desc, true},
    {"OxDbBlockTableRecord", make<OxDbBlockTableRecord>, &OxDbBlockTableRecord::desc, false},
    {"OxDbDictionary", make<OxDbDictionary>, &OxDbDictionary::desc, false},
};

class ObjectClasses : public ::testing::TestWithParam<ClassCase> {};

// The object is never added to a database, so the test owns it. Comparing descriptor pointers
// relies on isA() and desc() giving the same single descriptor for a class, and the name is then
// checked separately as text.
TEST_P(ObjectClasses, IsAIsTheNamedClassBelowObject) {
    const ClassCase& c = GetParam();
    std::unique_ptr<OxDbObject> object(c.make());
    OxRxClass* cls = object->isA();
    ASSERT_NE(cls, nullptr);
    EXPECT_EQ(cls, c.desc());
    EXPECT_STREQ(cls->name(), c.name);
    EXPECT_TRUE(cls->isDerivedFrom(OxDbObject::desc()));
    EXPECT_TRUE(cls->isDerivedFrom(OxRxObject::desc()));
    // Compares with the row's flag in both directions, so a dictionary or block table record that
    // claimed to be an entity fails just as a line that did not.
    EXPECT_EQ(cls->isDerivedFrom(OxDbEntity::desc()), c.isEntity);
}

// The class name doubles as the test name, which GoogleTest requires to be unique and made of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Database, ObjectClasses, ::testing::ValuesIn(kClassCases),
                         [](const ::testing::TestParamInfo<ClassCase>& info) { return info.param.name; });

// Kept out of the table because this record comes into being through registration and not through
// a maker, so it is examined by opening it from its database.
TEST_F(DatabaseTest, ApplicationRecordClass) {
    registerApplication("APP");
    OxDbObject* o = open(db.applicationRecordId("APP"), OxDb::kForRead);
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->isA(), OxDbRegAppTableRecord::desc());
    EXPECT_STREQ(o->isA()->name(), "OxDbRegAppTableRecord");
    EXPECT_TRUE(o->isA()->isDerivedFrom(OxDbObject::desc()));
    EXPECT_FALSE(o->isA()->isDerivedFrom(OxDbEntity::desc()));
    EXPECT_EQ(o->close(), Orma::eOk);
}

}  // namespace
