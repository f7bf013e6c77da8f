// OxArray: growth by a fixed step, storage moved seldom, moves of plain values, and indexes out
// of range.
#include "hyperlink/array.h"

#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "testing/cases/hyperlink_cases.h"

namespace {

// The layout other modules read: a pointer, then three 32-bit fields, padded to the pointer's
// alignment and no more.
constexpr std::size_t roundUp(std::size_t n, std::size_t to) { return (n + to - 1) / to * to; }
// With 8-byte pointers this is 8 + 12 = 20 bytes rounded up to 24, with 4-byte pointers 4 + 12 =
// 16. A virtual function in OxArray would add a table pointer and stop the build here.
static_assert(sizeof(OxArray<void*>) == roundUp(sizeof(void*) + 3 * sizeof(std::int32_t), alignof(void*)),
              "OxArray is a pointer and three 32-bit fields");

using IntArray = OxArray<std::int32_t>;

// Comparing the copy with a whole vector checks length, order and contents in one assertion.
std::vector<std::int32_t> values(const IntArray& array) {
    return std::vector<std::int32_t>(array.begin(), array.end());
}

// The array must come in empty: append returns the index of the new element, so with one element
// already there the first call would return 1 where 0 is expected. A failed ASSERT leaves this
// helper only, and the calling test runs on.
void fill(IntArray& array, std::int32_t n) {
    for (std::int32_t i = 0; i < n; ++i) ASSERT_EQ(array.append(i), i);
}

TEST(OxArrayTest, NewArrayHoldsNothingOrTheAskedPlaces) {
    IntArray none;
    EXPECT_EQ(none.length(), 0);
    EXPECT_EQ(none.capacity(), 0);
    EXPECT_EQ(none.begin(), nullptr);
    // Later tests build arrays with the default constructor and count on this step when they
    // expect a capacity of 8 after a few appends.
    EXPECT_EQ(none.growStep(), 8);

    IntArray some(4, 8);
    EXPECT_EQ(some.length(), 0);
    EXPECT_EQ(some.capacity(), 4);
    EXPECT_NE(some.begin(), nullptr);
}

TEST(OxArrayTest, GrowsByItsGrowLengthNeverByDoubling) {
    IntArray array(0, 8);
    const auto* row = cases::kArrayCapacities.begin();
    for (std::int32_t i = 0; i < cases::kArrayAppends; ++i) {
        ASSERT_EQ(array.append(i), i);
        if (row != cases::kArrayCapacities.end() && row->index == i) {
            EXPECT_EQ(array.capacity(), row->capacity) << "after element " << i;
            ++row;
        }
    }
    EXPECT_EQ(row, cases::kArrayCapacities.end());
    std::vector<std::int32_t> expected(cases::kArrayAppends);
    for (std::int32_t i = 0; i < cases::kArrayAppends; ++i) expected[i] = i;
    EXPECT_EQ(values(array), expected);
}

// The storage behind the places holds a quarter more at most, so an array that grows by its
// step again and again moves its elements O(log n) times, not once per step, and never loses
// one on the way.
TEST(OxArrayTest, GrowingStepByStepMovesTheStorageLogarithmicallyOften) {
    IntArray array(0, 8);
    constexpr std::int32_t kElements = 100000;
    std::int32_t moves = 0;
    const std::int32_t* storage = array.begin();
    for (std::int32_t i = 0; i < kElements; ++i) {
        ASSERT_EQ(array.append(i), i);
        if (array.begin() != storage) ++moves;
        storage = array.begin();
    }
    EXPECT_EQ(array.capacity(), kElements);  // still 8 places at a time, as callers see it
    // 12,500 steps of 8 places; four moves to each doubling of the storage is about 56.
    EXPECT_LE(moves, 60);
    EXPECT_GE(moves, 40);
    for (std::int32_t i = 0; i < kElements; ++i) ASSERT_EQ(array.at(i), i);
}

TEST(OxArrayTest, RemovalKeepsTheStorage) {
    IntArray array(0, 8);
    // Nine elements need a second step, so the capacity is already 16 before the first removal.
    fill(array, 9);
    while (!array.isEmpty()) ASSERT_TRUE(array.removeAt(0));
    EXPECT_EQ(array.capacity(), 16);
}

TEST(OxArrayTest, GrowLengthBelowOneGrowsByOne) {
    for (std::int32_t grow : cases::kArrayGrowLengthsBelowOne) {
        IntArray array(0, grow);
        EXPECT_EQ(array.growStep(), 1) << "grow length " << grow;
        fill(array, 3);
        EXPECT_EQ(array.capacity(), 3) << "grow length " << grow;
        EXPECT_EQ(values(array), (std::vector<std::int32_t>{0, 1, 2})) << "grow length " << grow;
    }
}

TEST(OxArrayTest, InsertAtMovesLaterElementsUp) {
    IntArray array;
    fill(array, 3);
    // From 0 1 2 the steps give 10 0 1 2, then 10 0 11 1 2. The last index equals the length,
    // which is allowed and appends.
    ASSERT_TRUE(array.insertAt(0, 10));
    ASSERT_TRUE(array.insertAt(2, 11));
    ASSERT_TRUE(array.insertAt(array.length(), 12));
    EXPECT_EQ(values(array), (std::vector<std::int32_t>{10, 0, 11, 1, 2, 12}));
}

// The element is a reference into the storage that growth moves away.
TEST(OxArrayTest, InsertingItsOwnElementWhileGrowingStoresTheValueFromBefore) {
    for (const cases::ArrayOwnElementCase& c : cases::kArrayOwnElementCases) {
        IntArray array(0, 8);
        std::vector<std::int32_t> expected;
        for (std::int32_t i = 0; i < 8; ++i) {
            array.append(100 + i);
            expected.push_back(100 + i);
        }
        ASSERT_EQ(array.capacity(), 8);
        expected.insert(expected.begin() + c.to, expected[c.from]);
        ASSERT_TRUE(array.insertAt(c.to, array.at(c.from)));
        EXPECT_EQ(array.capacity(), 16);
        EXPECT_EQ(values(array), expected) << "element " << c.from << " inserted at " << c.to;
    }
}

// Without growth the element's place is overwritten by the move up.
TEST(OxArrayTest, InsertingItsOwnElementBeforeItselfStoresTheValueFromBefore) {
    IntArray array(8, 8);
    fill(array, 4);
    // The reference points at slot 2. Moving up first puts 1 into that slot, so reading the
    // reference afterwards would give 0 1 1 2 3.
    ASSERT_TRUE(array.insertAt(1, array.at(2)));
    EXPECT_EQ(array.capacity(), 8);
    EXPECT_EQ(values(array), (std::vector<std::int32_t>{0, 2, 1, 2, 3}));
}

TEST(OxArrayTest, RemoveAtBothEndsAndInside) {
    IntArray array;
    fill(array, 5);
    ASSERT_TRUE(array.removeAt(0));
    EXPECT_EQ(values(array), (std::vector<std::int32_t>{1, 2, 3, 4}));
    // Four elements are left after the first removal, so index 3 is now the last one.
    ASSERT_TRUE(array.removeAt(3));
    EXPECT_EQ(values(array), (std::vector<std::int32_t>{1, 2, 3}));
    ASSERT_TRUE(array.removeAt(1));
    EXPECT_EQ(values(array), (std::vector<std::int32_t>{1, 3}));
    ASSERT_TRUE(array.removeFirst());
    EXPECT_EQ(values(array), (std::vector<std::int32_t>{3}));
}

TEST(OxArrayTest, RemoveLastDropsOnlyTheLast) {
    IntArray array;
    fill(array, 3);
    // The address is kept to show that removal neither reallocates nor moves the elements.
    const std::int32_t* storage = array.begin();
    ASSERT_TRUE(array.removeLast());
    EXPECT_EQ(values(array), (std::vector<std::int32_t>{0, 1}));
    EXPECT_EQ(array.last(), 1);
    EXPECT_EQ(array.begin(), storage);
    EXPECT_EQ(array.capacity(), 8);
    ASSERT_TRUE(array.removeLast());
    ASSERT_TRUE(array.removeLast());
    // The fourth removal meets an empty array: it reports false and the length stays 0 instead of
    // turning negative.
    EXPECT_FALSE(array.removeLast());
    EXPECT_EQ(array.length(), 0);
}

// The last element of an empty array reads nothing: neither before null storage nor before
// storage that holds no element any more. Run in the optimised build, where no assert guards it.
TEST(OxArrayTest, LastOfAnEmptyArrayReadsNothing) {
    IntArray none;
    EXPECT_EQ(none.last(), 0);
    IntArray emptied(0, 8);
    fill(emptied, 2);
    ASSERT_TRUE(emptied.removeLast());
    ASSERT_TRUE(emptied.removeLast());
    ASSERT_NE(emptied.begin(), nullptr);
    EXPECT_EQ(emptied.last(), 0);
    OxArray<void*> pointers;
    EXPECT_EQ(pointers.last(), nullptr);
}

TEST(OxArrayTest, IndexesOutOfRangeChangeNothing) {
    IntArray array;
    fill(array, 3);
    EXPECT_FALSE(array.insertAt(-1, 9));
    // With three elements, index 3 would still be a valid place to insert, so 4 is the first one
    // refused. For removal 3 is already out of range.
    EXPECT_FALSE(array.insertAt(4, 9));
    EXPECT_FALSE(array.removeAt(-1));
    EXPECT_FALSE(array.removeAt(3));
    EXPECT_FALSE(array.setPhysicalLength(-1));
    EXPECT_EQ(values(array), (std::vector<std::int32_t>{0, 1, 2}));
    EXPECT_EQ(array.capacity(), 8);

    IntArray empty;
    EXPECT_FALSE(empty.removeAt(0));
    EXPECT_FALSE(empty.removeFirst());
    EXPECT_EQ(empty.length(), 0);
}

TEST(OxArrayTest, ShrinkingDropsTheElementsBeyondTheNewEnd) {
    IntArray array;
    fill(array, 5);
    ASSERT_TRUE(array.setPhysicalLength(3));
    // The capacity becomes exactly the asked number and is not rounded up to the grow step; the
    // length is cut down with it.
    EXPECT_EQ(array.capacity(), 3);
    EXPECT_EQ(values(array), (std::vector<std::int32_t>{0, 1, 2}));

    ASSERT_TRUE(array.setPhysicalLength(6));  // growing keeps what is there
    EXPECT_EQ(array.capacity(), 6);
    EXPECT_EQ(values(array), (std::vector<std::int32_t>{0, 1, 2}));

    ASSERT_TRUE(array.setPhysicalLength(0));
    EXPECT_EQ(array.capacity(), 0);
    EXPECT_EQ(array.length(), 0);
    EXPECT_EQ(array.begin(), nullptr);
    EXPECT_EQ(array.append(7), 0);  // and it grows again from nothing
    // The grow step survives the release of the storage, so the first append takes 8 places again.
    EXPECT_EQ(array.capacity(), 8);
}

}  // namespace
