// Extended data of database objects: fresh copies on read, replacement per application on
// write, the database's rules for what may be written, and the size limit.
#include <climits>
#include <cstring>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "db_test_support.h"
#include "host/database.h"
#include "host_controls/controls.h"
#include "testing/allocation_hook.h"
#include "testing/failure_context.h"

namespace {

// Adds the closing 0 that ends the argument list, so build(1001, "A") calls oxutBuildList(1001,
// "A", 0). Taking the arguments by value turns arrays into pointers, which is what lets points and
// string literals pass through.
template <class... Args>
OwnedList build(Args... args) {
    return OwnedList(oxutBuildList(args..., 0));
}

/// A line open for write in a database that knows the applications A, B and C.
class XdataTest : public DatabaseTest {
protected:
    void SetUp() override {
        registerApplication("A");
        registerApplication("B");
        registerApplication("C");
        id = add(line);
        // add() leaves the line closed, and writing extended data needs it open for write.
        // Applications are registered first because the database refuses names it does not know.
        ASSERT_EQ(open(id, OxDb::kForWrite), line);
    }
    Lines stored(const char* app = nullptr) const {
        OwnedList copy(line->extendedData(app));
        return describe(copy.get());
    }
    void set(const OwnedList& list) {
        // These ASSERTs leave only set(), not the calling test, which goes on after a failure.
        ASSERT_NE(list, nullptr);
        ASSERT_EQ(line->setExtendedData(list.get()), Orma::eOk);
    }

    // Each test gets a new line; SetUp adds it to db, so no test deletes it.
    OxDbLine* line = new OxDbLine;
    OxDbObjectId id;
};

TEST_F(XdataTest, ReadGivesAFreshCopyEachTime) {
    OwnedList input = build(1001, "A", 1000, "text", 1070, 5);
    set(input);
    // What was stored is a copy of the input: changing the input changes nothing stored.
    input->next->value.text[0] = 'T';

    OwnedList first(line->extendedData("A"));
    OwnedList second(line->extendedData("A"));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(describe(first.get()), (Lines{"1001 A", "1000 text", "1070 5"}));
    EXPECT_NE(first.get(), second.get());
    // Different node addresses alone would not do: two copies could still share a text, and
    // changing one would then change the other.
    EXPECT_NE(first->next->value.text, second->next->value.text);

    // Changing a copy changes nothing stored either.
    first->next->value.text[0] = 'X';
    first->next->next->value.int16 = 99;
    // Releases the tail of the first copy by itself. The link must be cut afterwards, or OwnedList
    // would release that node a second time.
    oxutRelRb(first->next->next);
    first->next->next = nullptr;
    EXPECT_EQ(stored("A"), (Lines{"1001 A", "1000 text", "1070 5"}));
}

TEST_F(XdataTest, ReplacesOneApplicationAndKeepsTheOthersInOrder) {
    set(build(1001, "A", 1000, "a1", 1001, "B", 1000, "b1", 1001, "C", 1000, "c1"));
    set(build(1001, "B", 1000, "b2", 1071, 7));
    // The new B data takes the old place between A and C and is not moved to the end, even though
    // it now has one item more.
    EXPECT_EQ(stored(), (Lines{"1001 A", "1000 a1", "1001 B", "1000 b2", "1071 7", "1001 C", "1000 c1"}));
    EXPECT_EQ(stored("B"), (Lines{"1001 B", "1000 b2", "1071 7"}));
    EXPECT_EQ(stored("A"), (Lines{"1001 A", "1000 a1"}));
}

TEST_F(XdataTest, ApplicationItemAloneRemovesThatApplication) {
    set(build(1001, "A", 1000, "a1", 1001, "B", 1000, "b1"));
    const std::int32_t withA = line->extendedDataBytes();
    set(build(1001, "A"));
    EXPECT_EQ(line->extendedData("A"), nullptr);
    EXPECT_EQ(stored(), (Lines{"1001 B", "1000 b1"}));
    // Removing A takes off its name item, 2 for the code and 2 for "A" with its zero, and its text
    // item, 2 and 3 for "a1". The total goes from 18 to 9.
    EXPECT_EQ(line->extendedDataBytes(), withA - (2 + 2) - (2 + 3));
    // Removing what is not there changes nothing and is no failure.
    set(build(1001, "C"));
    EXPECT_EQ(stored(), (Lines{"1001 B", "1000 b1"}));
    set(build(1001, "B"));
    EXPECT_EQ(line->extendedData(nullptr), nullptr);
    EXPECT_EQ(line->extendedDataBytes(), 0);
}

TEST_F(XdataTest, OneListRemovesAddsAndReplacesInTurn) {
    set(build(1001, "A", 1000, "a1", 1001, "B", 1000, "b1"));
    // A goes, C is new, and B given twice ends with its last data.
    set(build(1001, "A", 1001, "C", 1000, "c1", 1001, "B", 1000, "b2", 1001, "B", 1000, "b3"));
    // B keeps the place it already had, so it comes before the newly appended C although the list
    // names C first. Of its two groups only the last, b3, is left.
    EXPECT_EQ(stored(), (Lines{"1001 B", "1000 b3", "1001 C", "1000 c1"}));
}

TEST_F(XdataTest, ControlItemsTakeAnyText) {
    set(build(1001, "A", 1000, "n", 1002, "{", 1002, "}", 1002, "", 1002, "{{odd"));
    // Braces need not balance, and neither empty text nor text that is no brace at all is refused.
    EXPECT_EQ(stored("A"), (Lines{"1001 A", "1000 n", "1002 {", "1002 }", "1002 ", "1002 {{odd"}));
}

TEST_F(XdataTest, EveryValueTypeRoundTrips) {
    const double p1[3] = {1.5, -2.25, 1e300};
    // The points include values that careless copying or printing would lose: negative zero, the
    // smallest positive double (5e-324) and fractions with no exact binary form. The integers
    // below are the ends of their ranges.
    const double p2[3] = {0.0, -0.0, 3.0};
    const double p3[3] = {0.1, 0.2, 0.3};
    const double p4[3] = {-1.0, 5e-324, 7.0};
    OwnedList input = build(1001, "A", 1000, "text", 1002, "{", 1003, "layer", 1004, "bin", 1005,
                            "1F", 1006, "t6", 1007, "t7", 1008, "t8", 1009, "", 1002, "}", 1010, p1,
                            1011, p2, 1012, p3, 1013, p4, 1040, 0.1, 1041, -1e-300, 1042, 2.0, 1070,
                            -32768, 1070, 32767, 1071, INT_MIN, 1071, INT_MAX);
    set(input);
    EXPECT_EQ(stored("A"), describe(input.get()));
    // 2 per item, texts with their zero, points 24, reals 8, 1070 2, 1071 4.
    const int texts = (1 + 1) + 5 + 2 + 6 + 4 + 3 + 3 + 3 + 3 + 1 + 2;
    // 22 items: 11 texts, 4 points, 3 reals and 4 integers. That makes 44 + 34 + 96 + 24 + 4 + 8 =
    // 210 bytes.
    const int expected = 2 * 22 + texts + 4 * 24 + 3 * 8 + 2 * 2 + 2 * 4;
    EXPECT_EQ(line->extendedDataBytes(), expected);
}

TEST_F(XdataTest, NoDataReadsAsNull) {
    EXPECT_EQ(line->extendedData("A"), nullptr);
    EXPECT_EQ(line->extendedData(nullptr), nullptr);
    set(build(1001, "A", 1000, "x"));
    EXPECT_EQ(line->extendedData("B"), nullptr);
    EXPECT_EQ(line->extendedData("a"), nullptr);  // names are compared exactly
}

TEST_F(XdataTest, ReadNeedsTheObjectOpenAndWriteNeedsWrite) {
    set(build(1001, "A", 1000, "x"));
    ASSERT_EQ(line->close(), Orma::eOk);
    // The data is still there, as the read after reopening shows; a closed object gives the same
    // null as one without data.
    EXPECT_EQ(line->extendedData("A"), nullptr);  // not open
    ASSERT_EQ(open(id, OxDb::kForRead), line);
    EXPECT_EQ(stored("A"), (Lines{"1001 A", "1000 x"}));
    const OwnedList replacement = build(1001, "A", 1000, "y");
    // Open for read is enough for the copy above but not for a write, which must leave the old
    // text "x" in place.
    EXPECT_EQ(line->setExtendedData(replacement.get()), Orma::eNotOpenForWrite);
    EXPECT_EQ(stored("A"), (Lines{"1001 A", "1000 x"}));
}

// Without a database there is no list of applications to check against, so a name that a database
// would refuse is taken. The new circle also accepts the write without having been opened.
TEST(XdataOnItsOwn, AnObjectInNoDatabaseTakesAnyApplication) {
    OxDbCircle circle;
    const OwnedList list = build(1001, "NOT_REGISTERED_ANYWHERE", 1040, 2.5);
    ASSERT_EQ(circle.setExtendedData(list.get()), Orma::eOk);
    OwnedList copy(circle.extendedData("NOT_REGISTERED_ANYWHERE"));
    EXPECT_EQ(describe(copy.get()), (Lines{"1001 NOT_REGISTERED_ANYWHERE", "1040 2.5"}));
}

// --- Lists the database refuses: each leaves the stored data as it was ------------------------

/// Links nodes made one by one, for lists oxutBuildList would refuse to make.
OwnedList chain(std::initializer_list<ResultBuffer*> nodes) {
    ResultBuffer* head = nullptr;
    // Points at the slot that receives the next node: first head, then the next member of the node
    // just linked. An empty list thus gives a null head without a special case.
    ResultBuffer** link = &head;
    for (ResultBuffer* n : nodes) {
        *link = n;
        // Pass single nodes only: if a node before the last brought its own tail, the following
        // one would overwrite that link and the tail would be lost.
        link = &n->next;
    }
    return OwnedList(head);
}
ResultBuffer* textNode(int code, const char* text) {
    ResultBuffer* n = oxutBuildList(code, text, 0);
    EXPECT_NE(n, nullptr);
    return n;
}

// One list and the status that writing it must give. The list is made by a function because a
// write test needs freshly allocated nodes which it then owns and releases.
struct RefusedCase {
    const char* name;
    OwnedList (*list)();
    Orma::ErrorStatus expected;
};

std::ostream& operator<<(std::ostream& out, const RefusedCase& c) {
    return out << c.name << " (expects " << Orma::statusName(c.expected) << ")";
}

const RefusedCase kRefusedCases[] = {
    // A control row that must pass, so that a writer refusing everything cannot pass the table.
    {"ControlAccepted", [] { return build(1001, "A", 1000, "new"); }, Orma::eOk},
    {"NullList", [] { return OwnedList(); }, Orma::eInvalidInput},
    {"NoLeadingApplicationItem", [] { return build(1000, "x", 1001, "A", 1000, "new"); }, Orma::eBadExtendedData},
    {"UnknownCode", [] { return chain({textNode(1001, "A"), textNode(1000, "new"), oxutNewRb(999)}); },
     Orma::eBadExtendedData},
    {"SpliceCodeInAList", [] { return chain({textNode(1001, "A"), oxutNewRb(OxXd::kSpliceList)}); },
     Orma::eBadExtendedData},
    {"NullText", [] { return chain({textNode(1001, "A"), oxutNewRb(1000)}); }, Orma::eBadExtendedData},
    {"NullApplicationName", [] { return chain({oxutNewRb(1001), textNode(1000, "new")}); },
     Orma::eBadExtendedData},
    {"UnregisteredApplication", [] { return build(1001, "Z", 1000, "new"); }, Orma::eApplicationNotRegistered},
    {"UnregisteredSecondApplication", [] { return build(1001, "A", 1000, "new", 1001, "Z", 1000, "z"); },
     Orma::eApplicationNotRegistered},
    {"UnregisteredRemoval", [] { return build(1001, "B", 1001, "Z"); }, Orma::eApplicationNotRegistered},
};

// XdataTest already derives from gtest's Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class RefusedLists : public XdataTest, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(RefusedLists, ChangeNothing) {
    const RefusedCase& c = GetParam();
    set(build(1001, "A", 1000, "old", 1001, "B", 1000, "b"));
    const Lines before = stored();
    const std::int32_t bytesBefore = line->extendedDataBytes();
    const OwnedList list = c.list();
    // Only the NullList row may give null. Otherwise a builder that failed would quietly test the
    // null case in place of its own.
    ASSERT_TRUE(list != nullptr || std::strcmp(c.name, "NullList") == 0);

    EXPECT_EQ(line->setExtendedData(list.get()), c.expected);
    if (c.expected == Orma::eOk) {
        EXPECT_EQ(stored("A"), (Lines{"1001 A", "1000 new"}));
    } else {
        // Some rows start with a valid group, such as new data for A or the removal of B, before
        // the unregistered Z. Comparing the whole data shows that the valid part was not applied
        // either.
        EXPECT_EQ(stored(), before);
        EXPECT_EQ(line->extendedDataBytes(), bytesBefore);
    }
}

INSTANTIATE_TEST_SUITE_P(Database, RefusedLists, ::testing::ValuesIn(kRefusedCases),
                         [](const ::testing::TestParamInfo<RefusedCase>& info) { return info.param.name; });

// --- The size limit ---------------------------------------------------------------------------

// "A" counts 2 + 2; a text of n characters 2 + n + 1.
constexpr int kTextFillingTheLimit = OxDb::kMaxExtendedDataBytes - 4 - 3;

TEST_F(XdataTest, HoldsExactlyTheLimit) {
    // 4 for the application item, 2 for the text's code, the characters and 1 for the closing zero
    // add up to exactly the limit.
    const std::string text(kTextFillingTheLimit, 'x');
    set(build(1001, "A", 1000, text.c_str()));
    EXPECT_EQ(line->extendedDataBytes(), OxDb::kMaxExtendedDataBytes);
    EXPECT_EQ(stored("A"), (Lines{"1001 A", "1000 " + text}));
}

TEST_F(XdataTest, RefusesOneByteOverTheLimitAndKeepsWhatItHad) {
    set(build(1001, "A", 1000, "old"));
    // One character more brings the total to the limit plus 1, the smallest size that must be
    // refused.
    const std::string text(kTextFillingTheLimit + 1, 'x');
    const OwnedList tooLarge = build(1001, "A", 1000, text.c_str());
    EXPECT_EQ(line->setExtendedData(tooLarge.get()), Orma::eExtendedDataTooLarge);
    EXPECT_EQ(stored(), (Lines{"1001 A", "1000 old"}));
    // The old data still counts 4 for "A" and 2 + 3 + 1 for "old", 10 bytes in all.
    EXPECT_EQ(line->extendedDataBytes(), 4 + 6);
}

TEST_F(XdataTest, TheLimitCountsEveryApplicationTogether) {
    // B holds 2 + 2 + 2 + 2 (a 1070) = 8 bytes; A may then fill all but those.
    set(build(1001, "B", 1070, 1));
    const std::string fits(kTextFillingTheLimit - 8, 'x');
    set(build(1001, "A", 1000, fits.c_str()));
    EXPECT_EQ(line->extendedDataBytes(), OxDb::kMaxExtendedDataBytes);

    const OwnedList oneMore = build(1001, "C", 1070, 2);
    EXPECT_EQ(line->setExtendedData(oneMore.get()), Orma::eExtendedDataTooLarge);
    EXPECT_EQ(line->extendedData("C"), nullptr);
    // Freeing room in the same list makes it fit: the limit applies to the result.
    const OwnedList swap = build(1001, "B", 1001, "C", 1070, 2);
    EXPECT_EQ(line->setExtendedData(swap.get()), Orma::eOk);
    EXPECT_EQ(stored("C"), (Lines{"1001 C", "1070 2"}));
    EXPECT_EQ(line->extendedDataBytes(), OxDb::kMaxExtendedDataBytes);
}

// --- What reading and writing allocate --------------------------------------------------------

#if ORMA_HOOK_REACHES_HOST
TEST_F(XdataTest, ReadAllocatesOneBlockPerNodeAndPerTextOnly) {
    ASSERT_TRUE(AllocationHook::reachesHost());
    const double point[3] = {1, 2, 3};
    set(build(1001, "A", 1000, "t1", 1070, 1, 1002, "{", 1010, point, 1040, 1.0, 1002, "}",
              1001, "B", 1000, "other"));
    const AllocationWatch watch;
    ResultBuffer* copy = line->extendedData("A");
    const std::int64_t made = watch.counts().blocks();
    oxutRelRb(copy);
    const std::int64_t left = watch.counts().live();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(made, 7 + 4);  // 7 nodes, 4 texts
    EXPECT_EQ(left, 0);
}
#endif

#if ORMA_HOOK_REACHES_HOST
TEST_F(XdataTest, ReadOutOfMemoryGivesNullAndLeaksNothing) {
    ASSERT_TRUE(AllocationHook::reachesHost());
    set(build(1001, "A", 1000, "t1", 1071, 1, 1000, "t2"));
    for (int nth = 1; nth <= 7; ++nth) {
        const AllocationWatch watch;
        AllocationHook::failAllocation(nth);
        ResultBuffer* copy = line->extendedData(nullptr);
        const bool outOfMemory = oxdbExtendedDataOutOfMemory();
        const std::int64_t left = watch.counts().live();
        EXPECT_EQ(copy, nullptr) << "allocation " << nth << " failed";
        EXPECT_TRUE(outOfMemory) << "allocation " << nth << " failed, which reads as no data";
        EXPECT_EQ(left, 0) << "allocation " << nth << " failed";
        oxutRelRb(copy);
    }
    const AllocationWatch watch;
    AllocationHook::failAllocation(8);  // one past what the copy needs
    OwnedList copy(line->extendedData(nullptr));
    EXPECT_NE(copy, nullptr);
    EXPECT_FALSE(oxdbExtendedDataOutOfMemory());
}
#endif

// The test control: a copy that has data to make fails as for want of memory; one that has none
// is no data, failing or not.
TEST_F(XdataTest, InjectedCopyFailureReadsAsOutOfMemory) {
    set(build(1001, "A", 1000, "t1"));
    oxdbSetExtendedDataCopyFailure(line, true);
    EXPECT_EQ(line->extendedData("A"), nullptr);
    EXPECT_TRUE(oxdbExtendedDataOutOfMemory());
    EXPECT_EQ(line->extendedData("B"), nullptr);
    EXPECT_FALSE(oxdbExtendedDataOutOfMemory());
    oxdbSetExtendedDataCopyFailure(line, false);
    const OwnedList copy(line->extendedData("A"));
    EXPECT_NE(copy, nullptr);
    EXPECT_FALSE(oxdbExtendedDataOutOfMemory());
}

#if ORMA_HOOK_REACHES_HOST
// Every call answers anew: a null for want of data after one for want of memory is no data.
TEST_F(XdataTest, OutOfMemoryIsToldApartFromNoData) {
    ASSERT_TRUE(AllocationHook::reachesHost());
    set(build(1001, "A", 1000, "t1"));
    struct Case {
        const char* name;
        const char* app;
        bool failFirst;
        bool openForRead;
        bool copied;
        bool outOfMemory;
    };
    const Case cases[] = {
        {"copied", "A", false, true, true, false},
        {"memory ran out", "A", true, true, false, true},
        {"no data of the application", "B", true, true, false, false},
        {"not open", "A", true, false, false, false},
    };
    ASSERT_EQ(line->close(), Orma::eOk);
    for (const Case& c : cases) {
        const FailureContext context(c.name);
        if (c.openForRead) {
            ASSERT_EQ(open(id, OxDb::kForRead), line);
        }
        // A failed copy before it, so that a stale answer would show.
        {
            const AllocationWatch watch;
            AllocationHook::failAllocation(1);
            ASSERT_EQ(open(id, OxDb::kForRead), line);
            EXPECT_EQ(line->extendedData("A"), nullptr);
            ASSERT_TRUE(oxdbExtendedDataOutOfMemory());
            ASSERT_EQ(line->close(), Orma::eOk);
        }
        OwnedList copy;
        bool outOfMemory = false;
        {
            const AllocationWatch watch;
            if (c.failFirst) AllocationHook::failAllocation(1);
            copy.reset(line->extendedData(c.app));
            outOfMemory = oxdbExtendedDataOutOfMemory();
        }
        EXPECT_EQ(copy != nullptr, c.copied);
        EXPECT_EQ(outOfMemory, c.outOfMemory);
        if (c.openForRead) {
            ASSERT_EQ(line->close(), Orma::eOk);
        }
    }
    ASSERT_EQ(open(id, OxDb::kForWrite), line);
}
#endif

#if ORMA_HOOK_REACHES_HOST
TEST_F(XdataTest, WriteOutOfMemoryChangesNothing) {
    ASSERT_TRUE(AllocationHook::reachesHost());
    set(build(1001, "A", 1000, "a", 1001, "B", 1000, "b"));
    const Lines before = stored();
    const OwnedList list = build(1001, "B", 1000, "b2", 1001, "C", 1000, "c");
    int refusals = 0;
    for (int nth = 1; nth <= 10; ++nth) {
        Orma::ErrorStatus status;
        std::int64_t left;
        {
            const AllocationWatch watch;
            AllocationHook::failAllocation(nth);
            status = line->setExtendedData(list.get());
            left = watch.counts().live();
        }
        if (status == Orma::eOk) break;  // past the allocations a write makes
        ++refusals;
        EXPECT_EQ(status, Orma::eOutOfMemory) << "allocation " << nth << " failed";
        EXPECT_EQ(left, 0) << "allocation " << nth << " failed";
        EXPECT_EQ(stored(), before) << "allocation " << nth << " failed";
    }
    EXPECT_GT(refusals, 0);
    EXPECT_EQ(stored(), (Lines{"1001 A", "1000 a", "1001 B", "1000 b2", "1001 C", "1000 c"}));
}
#endif

}  // namespace
