// SkString's sharing and copy on write, read from the block headers and from skHeap's
// accounting: who shares a block, what the heap handed out and what it got back.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <ostream>
#include <string>

#include "string_heap_fixture.h"
#include "support/string.h"
#include "testing/cases/string_cases.h"

// Rows print as their names; GoogleTest finds the printers beside the rows' types.
namespace cases {

void PrintTo(const EmptyAssignment& c, std::ostream* out) { *out << c.name; }

}  // namespace cases

namespace {

using SkStringSharing = StringHeapTest;

// The strings live in an inner scope, so the counts read after it cover their destructors as well
// as the constructors and assignments.
TEST_F(SkStringSharing, EmptyStringsTakeNoBlockAndNeverTouchTheHeap) {
    {
        SkString none;
        SkString fromNull(nullptr);
        SkString fromEmpty("");
        SkString copy(none);
        copy = fromEmpty;
        fromNull = "";
        fromEmpty = nullptr;
        for (const SkString* s : {&none, &fromNull, &fromEmpty, &copy}) {
            EXPECT_TRUE(s->isEmpty());
            EXPECT_STREQ(s->text(), "");
            EXPECT_TRUE(SkString::isSharedEmpty(s->data()));
            // Four strings point at the same representation here, yet none counts as shared: its
            // count stays at -1 and is not a number of owners.
            EXPECT_FALSE(s->isShared());
        }
    }
    const OxHeap::Stats now = heap->stats();
    EXPECT_EQ(now.allocations, start.allocations);
    EXPECT_EQ(now.frees, start.frees);
    EXPECT_EQ(now.refusedAllocations, start.refusedAllocations);
    EXPECT_EQ(now.badFrees, start.badFrees);
}

TEST_F(SkStringSharing, ATextGetsABlockOfExactlyItsLength) {
    SkString s("hello");
    EXPECT_STREQ(s.text(), "hello");
    EXPECT_FALSE(s.isEmpty());
    EXPECT_EQ(s.data()->text(), s.text()) << "the text follows the header directly";
    EXPECT_EQ(s.data()->refCount, 1);
    EXPECT_EQ(s.data()->textLength, 5);
    EXPECT_EQ(s.data()->capacity, 5);
    EXPECT_EQ(allocations(), 1);
    // For five characters that is the header plus 5 + 1 bytes, the extra one for the terminating
    // zero that the capacity leaves out.
    EXPECT_EQ(liveBytes(), blockBytes(5));
}

TEST_F(SkStringSharing, ACopySharesTheBlockUntilOneOfThemIsWritten) {
    SkString first("abc");
    SkString second(first);
    EXPECT_EQ(second.text(), first.text());
    EXPECT_EQ(first.data()->refCount, 2);
    EXPECT_TRUE(first.isShared());
    EXPECT_TRUE(second.isShared());
    EXPECT_EQ(allocations(), 1);

    // With a count of 2, writing through one owner must not touch the block. The writer takes a
    // new one and lowers the old count to 1, so nothing is freed yet.
    second = "xyz";
    EXPECT_STREQ(first.text(), "abc");
    EXPECT_STREQ(second.text(), "xyz");
    EXPECT_NE(second.data(), first.data());
    EXPECT_EQ(first.data()->refCount, 1);
    EXPECT_EQ(second.data()->refCount, 1);
    EXPECT_EQ(allocations(), 2);
    EXPECT_EQ(frees(), 0);

    // The block is now owned alone and has a capacity of 3, so another three-character text fits
    // in place.
    const char* ownBlock = second.text();
    second = "uvw";
    EXPECT_EQ(second.text(), ownBlock) << "a second write does not detach again";
    EXPECT_EQ(allocations(), 2);
}

TEST_F(SkStringSharing, AssignmentFromAStringSharesWithoutCopying) {
    SkString source("shared text");
    SkString target("old");
    target = source;
    EXPECT_EQ(target.text(), source.text());
    EXPECT_EQ(source.data()->refCount, 2);
    // Both allocations come from the two constructors; the assignment itself adds an owner to the
    // source's block and takes nothing from the heap.
    EXPECT_EQ(allocations(), 2);
    EXPECT_EQ(frees(), 1) << "the target's old block, which it owned alone";

    // A block that holds an empty text is still a block: it is shared like any other.
    SkString emptied("abc");
    // As sole owner it keeps its block, with length 0, instead of moving to the shared empty
    // representation. That gives the next assignment a real block to count owners on.
    emptied = "";
    SkString sharer;
    sharer = emptied;
    EXPECT_EQ(sharer.data(), emptied.data());
    EXPECT_EQ(emptied.data()->refCount, 2);
}

TEST_F(SkStringSharing, SelfAssignmentAndAssignmentBetweenCoOwnersChangeNoCount) {
    SkString first("abc");
    SkString second(first);
    // Assigning through the reference makes source and target the same object. The two assignments
    // after it have different objects that already share one block. Either way the count must end
    // at 2, with the text still readable.
    const SkString& alias = first;
    first = alias;
    first = second;
    second = first;
    EXPECT_EQ(first.data()->refCount, 2);
    EXPECT_EQ(first.text(), second.text());
    EXPECT_STREQ(first.text(), "abc");
    EXPECT_EQ(allocations(), 1);
    EXPECT_EQ(frees(), 0);
}

TEST_F(SkStringSharing, ASoleOwnerReusesItsBlockWhileTheTextFits) {
    SkString s("abcdef");
    const SkStringData* block = s.data();

    s = "xy";
    EXPECT_EQ(s.data(), block);
    EXPECT_STREQ(s.text(), "xy");
    EXPECT_EQ(s.data()->textLength, 2);
    EXPECT_EQ(s.data()->capacity, 6) << "a block never shrinks";

    // Six characters fill the capacity of 6 exactly, the largest text that may still be written in
    // place.
    s = "123456";
    EXPECT_EQ(s.data(), block);
    EXPECT_EQ(s.data()->textLength, 6);
    EXPECT_EQ(allocations(), 1);

    // One character more than the capacity forces a new block. The old one had no other owner, so
    // it goes back to the heap and a single block stays live.
    s = "1234567";
    EXPECT_STREQ(s.text(), "1234567");
    EXPECT_EQ(s.data()->capacity, 7) << "no spare room for growth";
    EXPECT_EQ(allocations(), 2);
    EXPECT_EQ(frees(), 1);
    EXPECT_EQ(liveBlocks(), 1);
    EXPECT_EQ(liveBytes(), blockBytes(7));
}

TEST_F(SkStringSharing, AssigningAStringItsOwnTextKeepsTheText) {
    SkString s("hello world");
    const SkStringData* block = s.data();
    // The source pointer lies inside the block being written, so the block must not be released or
    // cleared before the text has been read.
    s = s.text();
    EXPECT_STREQ(s.text(), "hello world");
    EXPECT_EQ(s.data(), block);

    s = s.text() + 6;  // the tail moves to the front of the same block
    EXPECT_STREQ(s.text(), "world");
    EXPECT_EQ(s.data(), block);
    EXPECT_EQ(s.data()->capacity, 11);

    // The source again lies in the string's own block, but now with two owners. The text has to be
    // copied out of the shared block into a new one, sized for the 5 characters of "world" and not
    // for the old capacity of 11.
    SkString coOwner(s);
    coOwner = coOwner.text();
    EXPECT_STREQ(coOwner.text(), "world");
    EXPECT_NE(coOwner.data(), s.data()) << "a co-owner writes into a block of its own";
    EXPECT_EQ(coOwner.data()->capacity, 5);
    EXPECT_EQ(s.data()->refCount, 1);
    EXPECT_EQ(allocations(), 2);
}

TEST_F(SkStringSharing, TheLastOfSeveralOwnersFreesTheBlockOnce) {
    // Held by pointer so that the test can destroy the string that made the block while the others
    // are still in scope.
    auto first = std::make_unique<SkString>("shared");
    {
        SkString second(*first);
        SkString third;
        third = second;
        EXPECT_EQ(first->data()->refCount, 3);
        first.reset();  // the string that made the block is not the last to go
        EXPECT_EQ(frees(), 0);
        EXPECT_EQ(third.data()->refCount, 2);
        EXPECT_STREQ(third.text(), "shared");
    }
    // Leaving the scope took the count from 2 to 0, and only the last step may free the block.
    EXPECT_EQ(allocations(), 1);
    EXPECT_EQ(frees(), 1);
    EXPECT_EQ(liveBlocks(), 0);
}

// The ways of storing an empty text: all behave as assigning "".
using cases::EmptyAssignment;

// Each test below runs once per row; the row's assign function stores an empty text into the
// string it is given.
class SkStringEmptyAssignment : public StringHeapTest,
                                public ::testing::WithParamInterface<EmptyAssignment> {};

TEST_P(SkStringEmptyAssignment, ASoleOwnerKeepsItsBlock) {
    SkString s("abcd");
    const SkStringData* block = s.data();
    GetParam().assign(s);
    EXPECT_TRUE(s.isEmpty());
    EXPECT_STREQ(s.text(), "");
    EXPECT_EQ(s.data(), block);
    EXPECT_EQ(s.data()->textLength, 0);
    EXPECT_EQ(s.data()->capacity, 4);
    EXPECT_EQ(frees(), 0);
}

// Unlike a sole owner, a co-owner has no block of its own to empty. It lets go of the shared one,
// whose count falls to 1, and needs no allocation.
TEST_P(SkStringEmptyAssignment, ACoOwnerMovesToSharedEmpty) {
    SkString kept("abcd");
    SkString s(kept);
    GetParam().assign(s);
    EXPECT_TRUE(SkString::isSharedEmpty(s.data()));
    EXPECT_EQ(kept.data()->refCount, 1);
    EXPECT_STREQ(kept.text(), "abcd");
    EXPECT_EQ(allocations(), 1);
    EXPECT_EQ(frees(), 0);
}

// The row names become part of the test names, so they must be unique and hold only characters
// GoogleTest accepts there.
INSTANTIATE_TEST_SUITE_P(
    Forms, SkStringEmptyAssignment, ::testing::ValuesIn(cases::kEmptyAssignments),
    [](const ::testing::TestParamInfo<EmptyAssignment>& info) { return std::string(info.param.name); });

// The write happens in a child process, so the parent can check afterwards that its own
// representation is unchanged. The threadsafe style runs the test binary afresh for that child. An
// empty pattern accepts whatever the child prints.
TEST(SkStringSharedEmptyDeathTest, AStrayWriteToTheSharedEmptyRepresentationFaults) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Volatile keeps the compiler from dropping a store whose result nobody reads.
    auto* count = const_cast<volatile std::int32_t*>(&SkString::sharedEmptyData()->refCount);
    EXPECT_DEATH(*count = 1, "");
    expectSharedEmptyIntact();
}

}  // namespace
