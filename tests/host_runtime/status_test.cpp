// Status names, as host programs and test messages print them.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "host/status.h"

namespace {

using namespace Orma;

// Kept by hand: a status missing from this list is not checked by the test below.
const ErrorStatus kEveryStatus[] = {
    eOk, eNotImplemented, eNotApplicable, eInvalidInput, eOutOfMemory, eNullObjectId,
    eUnknownObjectId, eWasErased, eWasOpenForRead, eWasOpenForWrite, eWasNotOpen,
    eNotOpenForWrite, eWrongObjectType, eMalformedExtendedData, eApplicationNotRegistered,
    eExtendedDataTooLarge, eBadExtendedData, eBadApplicationName, eNotInDatabase,
    eAlreadyInDatabase, eDuplicateHandle, eModuleNotFound, eModuleLoadFailed,
    eModuleExportMissing, eModuleWrongVersion, eModuleAlreadyLoaded, eModuleNotLoaded,
};

TEST(StatusName, EveryStatusHasADistinctName) {
    std::set<std::string> names;
    for (ErrorStatus status : kEveryStatus) {
        const char* name = statusName(status);
        ASSERT_NE(name, nullptr);
        // An unnamed status still gets a non-null text starting with e, so the fallback has to be
        // ruled out explicitly.
        EXPECT_STRNE(name, "eUnknownStatus") << "status " << status;
        EXPECT_EQ(name[0], 'e') << name;
        names.insert(name);
    }
    // The set drops repeated names, so two statuses sharing one would leave it smaller than the
    // array.
    EXPECT_EQ(names.size(), sizeof kEveryStatus / sizeof kEveryStatus[0]);
}

TEST(StatusName, NamesTheValuesTheModuleProduces) {
    EXPECT_STREQ(statusName(eOk), "eOk");
    // Casting from plain numbers pins the values themselves; renumbering the enum would fail here
    // even if its names stayed right.
    EXPECT_STREQ(statusName(static_cast<ErrorStatus>(6)), "eOutOfMemory");
    EXPECT_STREQ(statusName(static_cast<ErrorStatus>(46)), "eWrongObjectType");
    EXPECT_STREQ(statusName(static_cast<ErrorStatus>(52)), "eMalformedExtendedData");
}

TEST(StatusName, ValuesWithoutANameAreUnknown) {
    // 2 lies below the named value 6 and 99 above 52, so gaps in the numbering need the fallback
    // as much as negative values do.
    for (int value : {-1, 2, 99, 5100, -5001}) {
        EXPECT_STREQ(statusName(static_cast<ErrorStatus>(value)), "eUnknownStatus") << value;
    }
}

}  // namespace
