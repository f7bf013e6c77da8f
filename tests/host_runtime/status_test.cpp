// Status names, as host programs and test messages print them. The statuses come from the
// header's one list of them, so a status added there is checked here too.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>

#include "host/status.h"

namespace {

using namespace Orma;

struct ListedStatus {
    ErrorStatus status;
    std::int32_t value;
    const char* spelling;
};

#define ORMA_LISTED_STATUS(name, value) {name, value, #name},
const ListedStatus kEveryStatus[] = {ORMA_ERROR_STATUSES(ORMA_LISTED_STATUS)};
#undef ORMA_LISTED_STATUS

bool isListed(std::int32_t value) {
    for (const ListedStatus& listed : kEveryStatus)
        if (listed.value == value) return true;
    return false;
}

TEST(StatusName, EveryStatusIsNamedAsItIsSpelled) {
    for (const ListedStatus& listed : kEveryStatus) {
        const char* name = statusName(listed.status);
        ASSERT_NE(name, nullptr) << listed.spelling;
        EXPECT_STREQ(name, listed.spelling);
        EXPECT_EQ(static_cast<std::int32_t>(listed.status), listed.value) << listed.spelling;
    }
}

TEST(StatusName, StatusesHaveDistinctValuesInRisingOrder) {
    std::set<std::string> names;
    std::int32_t previous = -1;
    for (const ListedStatus& listed : kEveryStatus) {
        EXPECT_GT(listed.value, previous) << listed.spelling << " comes after a status of value " << previous;
        previous = listed.value;
        EXPECT_TRUE(names.insert(statusName(listed.status)).second) << "two statuses named " << listed.spelling;
        EXPECT_STRNE(statusName(listed.status), "eUnknownStatus");
    }
    EXPECT_EQ(kEveryStatus[0].value, 0) << "success is 0 and comes first";
}

// The values modules see and pass on stay what they are.
TEST(StatusName, NamesTheValuesTheModuleProduces) {
    EXPECT_STREQ(statusName(eOk), "eOk");
    EXPECT_STREQ(statusName(static_cast<ErrorStatus>(6)), "eOutOfMemory");
    EXPECT_STREQ(statusName(static_cast<ErrorStatus>(46)), "eWrongObjectType");
    EXPECT_STREQ(statusName(static_cast<ErrorStatus>(52)), "eMalformedExtendedData");
    EXPECT_STREQ(statusName(static_cast<ErrorStatus>(61)), "eExtendedDataTooLarge");
}

// Every value between and around the listed ones that is not listed has no name.
TEST(StatusName, ValuesWithoutANameAreUnknown) {
    const std::int32_t last = kEveryStatus[sizeof kEveryStatus / sizeof kEveryStatus[0] - 1].value;
    for (std::int32_t value = -2; value <= last + 2; ++value) {
        if (isListed(value)) continue;
        EXPECT_STREQ(statusName(static_cast<ErrorStatus>(value)), "eUnknownStatus") << value;
    }
    for (std::int32_t value : {5100, -5001, INT32_MAX, INT32_MIN})
        EXPECT_STREQ(statusName(static_cast<ErrorStatus>(value)), "eUnknownStatus") << value;
}

}  // namespace
