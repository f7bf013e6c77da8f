// The registered-application table through Services: which names it takes, and finding or
// making the record of a name.
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "host/database.h"
#include "host_controls/controls.h"
#include "db_test_support.h"

namespace {

const Services& services() { return *OxDbSymbolUtilities::servicesPtr106(); }

// One name with two expected answers: strict is the status when the second argument of
// checkApplicationName is false, permissive when it is true.
struct NameCase {
    const char* label;
    std::string name;
    Orma::ErrorStatus strict;
    Orma::ErrorStatus permissive;
};

std::ostream& operator<<(std::ostream& out, const NameCase& c) {
    // Prints the length and not the name, since some names are 256 characters long or hold a tab
    // or a byte outside ASCII.
    return out << c.label << " (" << c.name.size() << " characters)";
}

const Orma::ErrorStatus kOk = Orma::eOk;
const Orma::ErrorStatus kBad = Orma::eBadApplicationName;

// 255 characters pass and 256 do not. The bar is the one row where the two answers differ:
// "DRAWING|APP" fails the strict check and passes the permissive one.
const NameCase kNameCases[] = {
    {"Usual", "PE_URL", kOk, kOk},
    {"EveryAllowedKind", "azAZ09$-_", kOk, kOk},
    {"OneCharacter", "x", kOk, kOk},
    {"LongestAllowed", std::string(255, 'n'), kOk, kOk},
    {"OneTooLong", std::string(256, 'n'), kBad, kBad},
    {"Empty", "", kBad, kBad},
    {"Space", "PE URL", kBad, kBad},
    {"Dot", "PE.URL", kBad, kBad},
    {"Bar", "DRAWING|APP", kBad, kOk},
    {"EightBitLetter", "caf\xe9", kBad, kBad},
    {"Control", "A\tB", kBad, kBad},
};

class ApplicationNames : public ::testing::TestWithParam<NameCase> {};

TEST_P(ApplicationNames, AreCheckedStrictlyAndPermissively) {
    const NameCase& c = GetParam();
    EXPECT_EQ(services().checkApplicationName(c.name.c_str(), false), c.strict);
    EXPECT_EQ(services().checkApplicationName(c.name.c_str(), true), c.permissive);
}

INSTANTIATE_TEST_SUITE_P(Services, ApplicationNames, ::testing::ValuesIn(kNameCases),
                         [](const ::testing::TestParamInfo<NameCase>& info) { return info.param.label; });

// Null is reported apart from the empty name, which gives eBadApplicationName. It has its own test
// because a std::string in the table cannot hold null.
TEST(ApplicationNamesNull, IsInvalidInput) {
    EXPECT_EQ(services().checkApplicationName(nullptr, false), Orma::eInvalidInput);
    EXPECT_EQ(services().checkApplicationName(nullptr, true), Orma::eInvalidInput);
}

TEST(ServicesObject, IsOneForTheHost) {
    ASSERT_NE(OxDbSymbolUtilities::servicesPtr106(), nullptr);
    // Two calls must give the same pointer, so callers may keep it or ask again.
    EXPECT_EQ(OxDbSymbolUtilities::servicesPtr106(), OxDbSymbolUtilities::servicesPtr106());
}

TEST_F(DatabaseTest, MakeApplicationRecordRegistersTheNameAndHandsTheRecordOpenForWrite) {
    OxDbRegAppTableRecord* record = nullptr;
    ASSERT_EQ(services().makeApplicationRecord(record, "PE_URL", &db), Orma::eOk);
    ASSERT_NE(record, nullptr);
    EXPECT_STREQ(record->name(), "PE_URL");
    EXPECT_TRUE(record->isWriteEnabled());
    EXPECT_TRUE(oxdbOpenStats(record).writer);
    EXPECT_EQ(record->database(), &db);
    EXPECT_TRUE(db.isApplicationRegistered("PE_URL"));
    EXPECT_EQ(db.numRegisteredApplications(), 1);
    EXPECT_STREQ(db.registeredApplicationAt(0), "PE_URL");
    EXPECT_EQ(db.applicationRecordId("PE_URL"), record->objectId());
    EXPECT_EQ(db.numObjects(), 0);
    EXPECT_EQ(record->close(), Orma::eOk);
    EXPECT_EQ(db.numOpenObjects(), 0);
}

TEST_F(DatabaseTest, MakeApplicationRecordFindsTheRecordItMadeBefore) {
    OxDbRegAppTableRecord* first = nullptr;
    ASSERT_EQ(services().makeApplicationRecord(first, "A", &db), Orma::eOk);
    // The record must be closed first: makeApplicationRecord opens it for write, which a standing
    // open would prevent.
    ASSERT_EQ(first->close(), Orma::eOk);
    // A second name is registered in between, so finding "A" again cannot succeed by just
    // returning the latest record.
    registerApplication("B");
    OxDbRegAppTableRecord* again = nullptr;
    ASSERT_EQ(services().makeApplicationRecord(again, "A", &db), Orma::eOk);
    EXPECT_EQ(again, first);
    EXPECT_TRUE(again->isWriteEnabled());
    EXPECT_EQ(again->close(), Orma::eOk);
    // Two names, not three: the second request for "A" found its record and added none. "B" keeps
    // index 1, and an index past the end gives null.
    EXPECT_EQ(db.numRegisteredApplications(), 2);
    EXPECT_STREQ(db.registeredApplicationAt(1), "B");
    EXPECT_EQ(db.registeredApplicationAt(2), nullptr);
    EXPECT_FALSE(db.isApplicationRegistered("a"));  // names are compared exactly
    EXPECT_TRUE(db.applicationRecordId("a").isNull());
}

TEST_F(DatabaseTest, MakeApplicationRecordPassesOnTheOpenStatusOfAHeldRecord) {
    registerApplication("A");
    OxDbObject* reader = open(db.applicationRecordId("A"), OxDb::kForRead);
    ASSERT_NE(reader, nullptr);
    // Starts out non-null, so the null check after the call shows that a refused request clears
    // the pointer.
    OxDbRegAppTableRecord* record = reinterpret_cast<OxDbRegAppTableRecord*>(reader);
    EXPECT_EQ(services().makeApplicationRecord(record, "A", &db), Orma::eWasOpenForRead);
    EXPECT_EQ(record, nullptr);
    EXPECT_EQ(reader->close(), Orma::eOk);
}

TEST_F(DatabaseTest, MakeApplicationRecordRefusesBadInput) {
    OxDbRegAppTableRecord* record = nullptr;
    EXPECT_EQ(services().makeApplicationRecord(record, "A", nullptr), Orma::eInvalidInput);
    EXPECT_EQ(services().makeApplicationRecord(record, nullptr, &db), Orma::eInvalidInput);
    EXPECT_EQ(services().makeApplicationRecord(record, "", &db), Orma::eBadApplicationName);
    // The permissive check would let the bar through, so this refusal shows that making a record
    // goes by the strict rules.
    EXPECT_EQ(services().makeApplicationRecord(record, "A|B", &db), Orma::eBadApplicationName);
    EXPECT_EQ(record, nullptr);
    // None of the refused calls may leave a name behind in the table.
    EXPECT_EQ(db.numRegisteredApplications(), 0);
}

TEST_F(DatabaseTest, ARegisteredApplicationMayHoldExtendedData) {
    auto* line = new OxDbLine;
    const OxDbObjectId id = add(line);
    // The line is open for write before the data is set, so the first refusal can only come from
    // the missing registration.
    ASSERT_EQ(open(id, OxDb::kForWrite), line);
    OwnedList list(oxutBuildList(1001, "APP", 1000, "x", 0));
    EXPECT_EQ(line->setExtendedData(list.get()), Orma::eApplicationNotRegistered);
    registerApplication("APP");
    // The same list is passed again after the refusal. It still belongs to the test, and what
    // changed between the two calls is the registration.
    EXPECT_EQ(line->setExtendedData(list.get()), Orma::eOk);
    EXPECT_EQ(line->close(), Orma::eOk);
}

}  // namespace
