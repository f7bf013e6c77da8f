// Result-buffer lists: the value types of codes, building lists with oxutBuildList (the 5023
// splice above all), and that a refused build frees what it built and what it took in.
#include <climits>
#include <cstdarg>
#include <cstring>
#include <ostream>
#include <vector>

#include <gtest/gtest.h>

#include "db_test_support.h"
#include "host/result_buffer.h"
#include "testing/allocation_hook.h"

namespace {

struct TypeCase {
    int code;
    OxXd::ValueType type;
};

// The codes sit on both sides of the range edges: 1009 is still text, 1010 and 1013 are points,
// 1014 is nothing. The splice code has no value type, as its argument is a list to link in.
TEST(ValueTypeOf, GivesTheTypeOfEachCodeRange) {
    using T = OxXd::ValueType;
    const TypeCase cases[] = {
        {0, T::kNone},       {999, T::kNone},     {1000, T::kText},   {1001, T::kText},
        {1002, T::kText},    {1009, T::kText},    {1010, T::kPoint},  {1013, T::kPoint},
        {1014, T::kNone},    {1039, T::kNone},    {1040, T::kReal},   {1042, T::kReal},
        {1043, T::kNone},    {1069, T::kNone},    {1070, T::kInt16},  {1071, T::kInt32},
        {1072, T::kNone},    {OxXd::kSpliceList, T::kNone},          {-1001, T::kNone},
    };
    // The casts to int make a failing check print plain numbers, and the code is added to tell the
    // rows apart.
    for (const TypeCase& c : cases)
        EXPECT_EQ(static_cast<int>(OxXd::valueTypeOf(c.code)), static_cast<int>(c.type)) << "code " << c.code;
}

TEST(BuildList, EveryValueTypeIsStoredAsGiven) {
    const char* text = "hello";
    const double point[3] = {1.5, -2.0, 1e10};
    // Six code and value pairs, closed by the code 0, must give six nodes in the same order.
    OwnedList list(oxutBuildList(1000, text, 1005, "", 1011, point, 1041, -0.125, 1070, -2, 1071, INT_MAX, 0));
    ASSERT_NE(list, nullptr);
    const std::vector<const ResultBuffer*> n = nodesOf(list.get());
    ASSERT_EQ(n.size(), 6u);
    EXPECT_EQ(n[0]->type, 1000);
    EXPECT_STREQ(n[0]->value.text, "hello");
    EXPECT_NE(n[0]->value.text, text);  // copied into the list
    EXPECT_EQ(n[1]->type, 1005);
    // An empty text is stored as an empty string, not as null.
    EXPECT_STREQ(n[1]->value.text, "");
    EXPECT_EQ(n[2]->type, 1011);
    // Exact comparison of doubles is right here, because the values are stored and not computed.
    EXPECT_EQ(n[2]->value.point[0], 1.5);
    EXPECT_EQ(n[2]->value.point[1], -2.0);
    EXPECT_EQ(n[2]->value.point[2], 1e10);
    EXPECT_EQ(n[3]->type, 1041);
    EXPECT_EQ(n[3]->value.real, -0.125);
    EXPECT_EQ(n[4]->type, 1070);
    EXPECT_EQ(n[4]->value.int16, -2);
    EXPECT_EQ(n[5]->type, 1071);
    EXPECT_EQ(n[5]->value.int32, INT_MAX);
    EXPECT_EQ(n[5]->next, nullptr);
}

// The closing 0 comes first, so there is no node to return and the result is null.
TEST(BuildList, NoPairsGiveNoList) { EXPECT_EQ(oxutBuildList(0), nullptr); }

// Two lists from one forwarded argument list: the second read finds the same pairs.
std::vector<Lines> forwardedTwice(int code, ...) {
    va_list values;
    va_start(values, code);
    OwnedList first(oxutBuildListV(code, values));
    OwnedList second(oxutBuildListV(code, values));
    va_end(values);
    return {describe(first.get()), describe(second.get())};
}

TEST(BuildListV, ReadsTheCallersArgumentsWithoutUsingThemUp) {
    const double point[3] = {1.0, 2.0, 3.0};
    const std::vector<Lines> lists = forwardedTwice(1000, "a", 1010, point, 1040, 0.5, 1070, -3, 1071, 7, 0);
    EXPECT_EQ(lists[0], (Lines{"1000 a", "1010 1,2,3", "1040 0.5", "1070 -3", "1071 7"}));
    EXPECT_EQ(lists[1], lists[0]);
}

TEST(NewRb, IsOneNodeWithAZeroValue) {
    OwnedList text(oxutNewRb(1000));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->type, 1000);
    // A new text node holds null until someone sets it, so code that reads such a list must allow
    // for a null text.
    EXPECT_EQ(text->value.text, nullptr);
    EXPECT_EQ(text->next, nullptr);
    OwnedList point(oxutNewRb(1010));
    ASSERT_NE(point, nullptr);
    EXPECT_EQ(point->value.point[0], 0.0);
    EXPECT_EQ(point->value.point[2], 0.0);
    // Releasing a null list is allowed and reports success.
    EXPECT_EQ(oxutRelRb(nullptr), OxUt::kNormal);
}

// --- The 5023 splice --------------------------------------------------------------------------

class Splice : public ::testing::Test {
protected:
    // Released only as part of the list it is spliced into.
    ResultBuffer* spliced = oxutBuildList(1000, "a", 1070, 1, 1000, "b", 0);
    // The node addresses are noted before any splice. Afterwards a walk from spliced would run on
    // into the nodes that follow it, and the originals could not be told from the added ones.
    std::vector<const ResultBuffer*> splicedNodes = nodesOf(spliced);
};

TEST_F(Splice, AtTheStartPutsTheSameNodesFirst) {
    OwnedList list(oxutBuildList(OxXd::kSpliceList, spliced, 1000, "c", 0));
    ASSERT_NE(list, nullptr);
    // The splice links the given nodes and copies none, so a list spliced at the start supplies
    // the head of the result.
    EXPECT_EQ(list.get(), spliced);
    const std::vector<const ResultBuffer*> n = nodesOf(list.get());
    ASSERT_EQ(n.size(), 4u);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(n[i], splicedNodes[i]) << "node " << i;
    EXPECT_EQ(describe(list.get()), (Lines{"1000 a", "1070 1", "1000 b", "1000 c"}));
}

TEST_F(Splice, InTheMiddleLinksItsTailToWhatFollows) {
    OwnedList list(oxutBuildList(1000, "x", OxXd::kSpliceList, spliced, 1071, 9, 0));
    ASSERT_NE(list, nullptr);
    const std::vector<const ResultBuffer*> n = nodesOf(list.get());
    ASSERT_EQ(n.size(), 5u);
    EXPECT_EQ(n[0]->next, splicedNodes[0]);
    // The node for x takes index 0, which shifts the spliced nodes to 1, 2 and 3 and puts the 1071
    // node at 4.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(n[i + 1], splicedNodes[i]) << "node " << i;
    EXPECT_EQ(splicedNodes[2]->next, n[4]);
    EXPECT_EQ(describe(list.get()), (Lines{"1000 x", "1000 a", "1070 1", "1000 b", "1071 9"}));
}

TEST_F(Splice, TwoListsInARowAndAtTheEnd) {
    ResultBuffer* second = oxutBuildList(1000, "s", 0);
    OwnedList list(oxutBuildList(OxXd::kSpliceList, spliced, OxXd::kSpliceList, second, 0));
    ASSERT_NE(list, nullptr);
    // The tail of the first list must point straight at the head of the second, with no node in
    // between.
    EXPECT_EQ(splicedNodes[2]->next, second);
    EXPECT_EQ(describe(list.get()), (Lines{"1000 a", "1070 1", "1000 b", "1000 s"}));
}

// The way a record is built entry by entry: each call splices the list built so far.
TEST(BuildList, GrowsAListCallByCall) {
    ResultBuffer* list = oxutBuildList(1001, "APP", 0);
    const ResultBuffer* head = list;
    // The call takes over the list passed in, so its result has to replace the old pointer. The
    // size goes 1, 4, 7, 10, and the head stays the first 1001 node.
    for (int i = 0; i < 3; ++i) list = oxutBuildList(OxXd::kSpliceList, list, 1000, "n", 1002, "{", 1002, "}", 0);
    // Ownership is taken after the last call, because until then the list is passed on from build
    // to build.
    OwnedList owned(list);
    EXPECT_EQ(owned.get(), head);
    EXPECT_EQ(nodesOf(owned.get()).size(), 10u);
}

ResultBuffer* gSpareNode = nullptr;  // made by a case, freed by the test

// The list built last is spliced without a walk; what changed it since must still be found.
struct RegrowCase {
    const char* name;
    /// Changes the list built last (its head given) before it is spliced again; returns its
    /// head then.
    ResultBuffer* (*change)(ResultBuffer* list);
    Lines expected;  // the list after one more "1000 z" is spliced on
};

std::ostream& operator<<(std::ostream& out, const RegrowCase& c) { return out << c.name; }

const RegrowCase kRegrowCases[] = {
    {"Unchanged", [](ResultBuffer* list) { return list; }, {"1000 a", "1000 b", "1000 z"}},
    {"NodesAppendedByHand",
     [](ResultBuffer* list) {
         ResultBuffer* tail = list;
         while (tail->next) tail = tail->next;
         tail->next = oxutBuildList(1000, "h1", 1000, "h2", 0);
         return list;
     },
     {"1000 a", "1000 b", "1000 h1", "1000 h2", "1000 z"}},
    {"AnotherListBuiltSince",
     [](ResultBuffer* list) {
         oxutRelRb(oxutBuildList(1000, "other", 0));
         return list;
     },
     {"1000 a", "1000 b", "1000 z"}},
    {"ItsTailFreedAndCut",
     [](ResultBuffer* list) {
         oxutRelRb(list->next);
         list->next = nullptr;
         return list;
     },
     {"1000 a", "1000 z"}},
    {"FreedAndItsPlacesTakenByHand",
     [](ResultBuffer* list) {
         oxutRelRb(list);
         // The allocator often hands places out again, the last freed first: the old tail's
         // place to a spare node, the old head's to the new head. The remembered tail must not
         // be taken for the new list's end.
         gSpareNode = oxutNewRb(1070);
         ResultBuffer* head = oxutNewRb(1070);
         head->value.int16 = 1;
         head->next = oxutNewRb(1070);
         head->next->value.int16 = 2;
         return head;
     },
     {"1070 1", "1070 2", "1000 z"}},
};

class RegrowLastBuilt : public ::testing::TestWithParam<RegrowCase> {};

TEST_P(RegrowLastBuilt, SplicesAtTheListsRealEnd) {
    ResultBuffer* list = oxutBuildList(1000, "a", 0);
    list = oxutBuildList(OxXd::kSpliceList, list, 1000, "b", 0);
    ASSERT_NE(list, nullptr);
    list = GetParam().change(list);
    OwnedList owned(oxutBuildList(OxXd::kSpliceList, list, 1000, "z", 0));
    ASSERT_NE(owned, nullptr);
    EXPECT_EQ(describe(owned.get()), GetParam().expected);
    oxutRelRb(gSpareNode);
    gSpareNode = nullptr;
}

INSTANTIATE_TEST_SUITE_P(ResultBuffer, RegrowLastBuilt, ::testing::ValuesIn(kRegrowCases),
                         [](const ::testing::TestParamInfo<RegrowCase>& info) { return info.param.name; });

// --- Refused builds ---------------------------------------------------------------------------

struct RefusedBuild {
    const char* name;
    ResultBuffer* (*build)(ResultBuffer* spliced);  // builds with `spliced` somewhere, then fails
};

std::ostream& operator<<(std::ostream& out, const RefusedBuild& c) { return out << c.name; }

// The rows differ in where the failure falls: before the splice, after it, or at a second splice.
// In all of them the list s must be freed with the rest.
const RefusedBuild kRefusedBuilds[] = {
    {"UnknownCode", [](ResultBuffer* s) { return oxutBuildList(1000, "a", OxXd::kSpliceList, s, 999, "x", 0); }},
    {"NullText", [](ResultBuffer* s) { return oxutBuildList(OxXd::kSpliceList, s, 1000, "a", 1000, nullptr, 0); }},
    {"NullTextBeforeTheSplice", [](ResultBuffer* s) {
         // The first pair already fails here, yet its argument and those after it can still be
         // read, so the later splice must be found and its list freed. The cast gives the null the
         // pointer type that a text value has.
         return oxutBuildList(1000, static_cast<const char*>(nullptr), OxXd::kSpliceList, s, 1000, "x", 0);
     }},
    {"NullPoint", [](ResultBuffer* s) {
         return oxutBuildList(OxXd::kSpliceList, s, 1010, static_cast<const double*>(nullptr), 0);
     }},
    {"NullSplicedList", [](ResultBuffer* s) {
         // By the time the null list turns up, s has already been taken in, along with a node of
         // the new list.
         return oxutBuildList(1000, "a", OxXd::kSpliceList, s, OxXd::kSpliceList,
                              static_cast<ResultBuffer*>(nullptr), 0);
     }},
    {"UnknownCodeAfterValues", [](ResultBuffer* s) {
         // Several nodes with and without text come before the unknown code 5022, so there is more
         // to undo than the spliced list.
         return oxutBuildList(OxXd::kSpliceList, s, 1070, 1, 1004, "b", 1001, "c", 5022, 0);
     }},
};

class RefusedBuilds : public ::testing::TestWithParam<RefusedBuild> {};

TEST_P(RefusedBuilds, GiveNullAndFreeEverything) {
    const bool counting = AllocationHook::reachesHost();
    const AllocationWatch watch;  // armed before the spliced list is made, so it is counted too
    ResultBuffer* spliced = oxutBuildList(1000, "old", 1071, 5, 0);
    ASSERT_NE(spliced, nullptr);
    ResultBuffer* list = GetParam().build(spliced);
    const std::int64_t left = watch.counts().live();
    EXPECT_EQ(list, nullptr);
    if (counting) {
        EXPECT_EQ(left, 0) << "blocks left after the refused build";
    }
}

INSTANTIATE_TEST_SUITE_P(ResultBuffer, RefusedBuilds, ::testing::ValuesIn(kRefusedBuilds),
                         [](const ::testing::TestParamInfo<RefusedBuild>& info) { return info.param.name; });

// Past an unknown code the arguments cannot be read, so a list given after it is not taken.
TEST(BuildList, ListsAfterAnUnknownCodeStayTheCallers) {
    const bool counting = AllocationHook::reachesHost();
    const AllocationWatch watch;
    ResultBuffer* later = oxutBuildList(1000, "later", 0);
    EXPECT_EQ(oxutBuildList(1000, "a", 999, OxXd::kSpliceList, later, 0), nullptr);
    const std::int64_t left = watch.counts().live();
    EXPECT_EQ(describe(later), (Lines{"1000 later"}));
    oxutRelRb(later);
    if (counting) {
        EXPECT_EQ(left, 2);  // the later list's node and text, nothing else
    }
}

#if ORMA_HOOK_REACHES_HOST
TEST(BuildList, OutOfMemoryAtAnyAllocationFreesEverything) {
    ASSERT_TRUE(AllocationHook::reachesHost());
    // 3 nodes and 2 texts are made here; the spliced list is made before failures begin.
    for (int nth = 1; nth <= 5; ++nth) {
        const AllocationWatch watch;
        ResultBuffer* spliced = oxutBuildList(1000, "s", 0);
        AllocationHook::failAllocation(nth);
        ResultBuffer* list = oxutBuildList(1000, "a", OxXd::kSpliceList, spliced, 1040, 1.0, 1000, "b", 0);
        const std::int64_t left = watch.counts().live();
        EXPECT_EQ(list, nullptr) << "allocation " << nth << " failed";
        EXPECT_EQ(left, 0) << "allocation " << nth << " failed";
    }
}
#endif

}  // namespace
