// The object-set operations, through the loaded module: one nesting level along the set, the
// walk and where it stops, counts and tests, and what is printed.
#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "extension_fixture.h"
#include "host_controls/controls.h"
#include "testing/cases/set_cases.h"
#include "testing/print_capture.h"

// Each failing row prints in full; GoogleTest finds the printer beside the rows' type.
namespace cases {

void PrintTo(const SetCase& c, std::ostream* out) {
    *out << c.name << ": members";
    for (const Member& m : c.members) {
        static const char* const kKinds[] = {"entity", "reference", "dictionary", "block definition"};
        *out << " [" << kKinds[static_cast<int>(m.kind)] << " " << itemsOf(m.own);
        if (m.kind == MemberKind::kReference) *out << ", definition " << itemsOf(m.definition);
        if (m.definitionOpenFailure != Orma::eOk) *out << ", definition opens fail " << Orma::statusName(m.definitionOpenFailure);
        if (m.closeFailure != Orma::eOk) *out << ", closes fail " << Orma::statusName(m.closeFailure);
        if (m.heldOpenForWrite) *out << ", held open for write";
        *out << "]";
    }
    *out << "; set";
    for (int place : c.set) *out << " " << place;
    *out << (c.oneOnly ? ", oneOnly" : "") << (c.ignoreBlockDef ? ", ignoreBlockDef" : "") << " -> "
         << Orma::statusName(c.status) << " " << linksOf(c.links);
}

}  // namespace cases

namespace {

using Ids = std::vector<OxDbObjectId>;

class SetTest : public ExtensionTest {
protected:
    std::int32_t opensOf(OxDbObjectId id) const { return oxdbOpenStats(objectOf(id)).opensForRead; }
};

using cases::Member;
using cases::MemberKind;
using cases::SetCase;

// Opens for read of each member and of its definition, as the rows give them.
using OpensList = std::vector<std::pair<std::int32_t, std::int32_t>>;

OpensList opensIn(std::initializer_list<cases::Opens> rows) {
    OpensList opens;
    for (const cases::Opens& row : rows) opens.emplace_back(row.object, row.definition);
    return opens;
}

class SetCases : public SetTest, public ::testing::WithParamInterface<SetCase> {
protected:
    OpensList opensNow() const {
        OpensList opens;
        for (std::size_t i = 0; i < members.size(); ++i) {
            opens.emplace_back(opensOf(members[i]), definitions[i].isNull() ? 0 : opensOf(definitions[i]));
        }
        return opens;
    }

    std::vector<OxDbObjectId> members;
    std::vector<OxDbObjectId> definitions;  // null for members without one
};

TEST_P(SetCases, ReadCountAndTestGiveWhatTheWalkFinds) {
    const SetCase& c = GetParam();
    std::vector<OxDbObject*> writers;
    for (const Member& m : c.members) {
        OxDbObjectId id;
        OxDbObjectId definition;
        switch (m.kind) {
        case MemberKind::kEntity: id = addEntity(itemsOf(m.own)); break;
        case MemberKind::kReference: id = addReference(itemsOf(m.own), itemsOf(m.definition), &definition); break;
        case MemberKind::kDictionary: id = add(new OxDbDictionary); break;
        case MemberKind::kBlockDefinition: id = add(new OxDbBlockTableRecord); break;
        }
        if (m.kind == MemberKind::kDictionary || m.kind == MemberKind::kBlockDefinition) {
            writeRecord(id, itemsOf(m.own));
        }
        if (m.definitionOpenFailure != Orma::eOk) oxdbSetOpenFailure(objectOf(definition), m.definitionOpenFailure);
        if (m.closeFailure != Orma::eOk) oxdbSetCloseFailure(objectOf(id), m.closeFailure);
        if (m.heldOpenForWrite) {
            OxDbObject* writer = nullptr;
            ASSERT_EQ(oxdbOpenOxDbObject(writer, id, OxDb::kForWrite), Orma::eOk);
            writers.push_back(writer);
        }
        members.push_back(id);
        definitions.push_back(definition);
    }
    Ids set;
    for (int place : c.set) set.push_back(place == cases::kNullId ? OxDbObjectId() : members[place]);
    const std::int32_t heldOpen = static_cast<std::int32_t>(writers.size());

    {
        PrintCapture printed;
        const ReadResult result = readSet(set, c.oneOnly, c.ignoreBlockDef);
        EXPECT_EQ(result.status, c.status);
        EXPECT_TRUE(result.gotCollection);
        EXPECT_EQ(result.links, linksOf(c.links));
        EXPECT_EQ(printed.texts(), textsOf(c.printed));
    }
    EXPECT_EQ(db.numOpenObjects(), heldOpen) << "the read left objects open";
    if (c.opensAfterRead.size() != 0) {
        EXPECT_EQ(opensNow(), opensIn(c.opensAfterRead)) << "after the read";
    }
    {
        PrintCapture printed;
        const Summary s = summarizeSet(set, c.ignoreBlockDef);
        EXPECT_EQ(s.countStatus, c.summary.countStatus);
        EXPECT_EQ(s.count, c.summary.count);
        EXPECT_EQ(s.hasStatus, c.summary.hasStatus);
        EXPECT_EQ(s.has, c.summary.has);
        EXPECT_EQ(printed.texts(), textsOf(c.summaryPrinted));
    }
    EXPECT_EQ(db.numOpenObjects(), heldOpen) << "the count or the test left objects open";
    if (c.opensAfterSummary.size() != 0) {
        EXPECT_EQ(opensNow(), opensIn(c.opensAfterSummary)) << "after the count and the test";
    }

    for (OxDbObject* writer : writers) EXPECT_EQ(writer->close(), Orma::eOk);
    for (std::size_t i = 0; i < members.size(); ++i) {
        oxdbSetCloseFailure(objectOf(members[i]), Orma::eOk);
        if (!definitions[i].isNull()) oxdbSetOpenFailure(objectOf(definitions[i]), Orma::eOk);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, SetCases, ::testing::ValuesIn(cases::kSetCases),
                         [](const ::testing::TestParamInfo<SetCase>& info) { return std::string(info.param.name); });

TEST_F(SetTest, NullArrayGivesAnEmptyCollectionAndInvalidInput) {
    // The typed pointer selects the overload for id arrays. The outputs must be set even though
    // the input is refused: an empty collection, 0 and false.
    OxDbObjectIdArray* none = nullptr;
    OxDbHyperlinkCollection* collection = nullptr;
    EXPECT_EQ(extension->getHyperlinkCollection(none, collection, false, false), Orma::eInvalidInput);
    const CollectionPtr owned(collection);
    ASSERT_NE(collection, nullptr);
    EXPECT_EQ(collection->count(), 0);

    std::int32_t count = -1;
    EXPECT_EQ(extension->getHyperlinkCount(none, count, false), Orma::eInvalidInput);
    EXPECT_EQ(count, 0);
    bool has = true;
    EXPECT_EQ(extension->hasHyperlink(none, has, false), Orma::eInvalidInput);
    EXPECT_FALSE(has);
}

using SetDeathTest = SetTest;

TEST_F(SetDeathTest, FailedCloseOfANonEntityAborts) {
    const OxDbObjectId e = addEntity({text("e")});
    const OxDbObjectId dictionary = add(new OxDbDictionary);
    oxdbSetCloseFailure(objectOf(dictionary), Orma::eNotApplicable);
    EXPECT_DEATH(readSet({e, dictionary}), "Failed OxDbObject::close\\(\\)");
    oxdbSetCloseFailure(objectOf(dictionary), Orma::eOk);
}

}  // namespace
