// OxDbObjectIdArray: the object sets callers hand to modules, grown by a fixed step and read in
// place with the layout modules expect.
#include "host/object_id_array.h"

#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "testing/failure_context.h"

namespace {

constexpr std::size_t roundUp(std::size_t n, std::size_t to) { return (n + to - 1) / to * to; }
static_assert(sizeof(OxDbObjectIdArray) ==
                  roundUp(sizeof(void*) + 3 * sizeof(std::int32_t), alignof(void*)),
              "an id array is a pointer and three 32-bit fields");

std::vector<std::uint32_t> values(const OxDbObjectIdArray& array) {
    std::vector<std::uint32_t> seen;
    for (const OxDbObjectId id : array) seen.push_back(id.value());
    return seen;
}

TEST(ObjectIdArrayTest, NewArrayHoldsNothingOrTheAskedPlaces) {
    const OxDbObjectIdArray none;
    EXPECT_TRUE(none.isEmpty());
    EXPECT_EQ(none.capacity(), 0);
    EXPECT_EQ(none.begin(), nullptr);
    EXPECT_EQ(none.growStep(), 8);

    const OxDbObjectIdArray some(3, 2);
    EXPECT_TRUE(some.isEmpty());
    EXPECT_EQ(some.capacity(), 3);
    EXPECT_NE(some.begin(), nullptr);
}

TEST(ObjectIdArrayTest, GrowsByItsGrowLengthAndKeepsTheOrder) {
    struct Case {
        const char* name;
        std::int32_t initial;
        std::int32_t grow;
        std::vector<std::int32_t> capacities;  // after each of five appends
    };
    const Case cases[] = {
        {"no_storage_up_front", 0, 2, {2, 2, 4, 4, 6}},
        {"storage_up_front", 3, 2, {3, 3, 3, 5, 5}},
        {"grow_length_below_one_grows_by_one", 0, 0, {1, 2, 3, 4, 5}},
    };
    for (const Case& c : cases) {
        const FailureContext context(c.name);
        OxDbObjectIdArray array(c.initial, c.grow);
        std::vector<std::int32_t> capacities;
        for (std::uint32_t i = 0; i < 5; ++i) {
            EXPECT_EQ(array.append(OxDbObjectId(100 + i)), static_cast<std::int32_t>(i));
            capacities.push_back(array.capacity());
        }
        EXPECT_EQ(capacities, c.capacities);
        EXPECT_EQ(array.length(), 5);
        EXPECT_EQ(values(array), (std::vector<std::uint32_t>{100, 101, 102, 103, 104}));
        EXPECT_EQ(array.at(4).value(), 104u);
    }
}

}  // namespace
