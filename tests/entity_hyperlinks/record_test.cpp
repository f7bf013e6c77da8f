// The "PE_URL" record end to end, through the loaded module: records stored on objects are read
// back at the reader's level, from an entity and through a block reference, and what a store
// writes reads back. The codec's every case is in record_codec_test.cpp, on plain lists.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "extension_fixture.h"
#include "testing/failure_context.h"

namespace {

// ---------------------------------------------------------------------------------------------
// Reading: a table of records (the items after the application item) and the hyperlinks they
// give. Each record is read from an entity (level 0) and from the block definition behind a
// reference that holds nothing itself (level 1).

struct DecodeCase {
    const char* name;
    Items record;
    bool oneOnly;
    Links expected;  // levels are the placement's
};

std::ostream& operator<<(std::ostream& out, const DecodeCase& c) {
    out << c.name << ": record " << c.record << (c.oneOnly ? ", oneOnly" : "") << ", expected [";
    for (std::size_t i = 0; i < c.expected.size(); ++i) out << (i ? ", " : "") << c.expected[i];
    return out << "]";
}

enum class Placement { kOnEntity, kInBlockDefinition };

std::ostream& operator<<(std::ostream& out, Placement placement) {
    return out << (placement == Placement::kOnEntity ? "on an entity, level 0"
                                                     : "in a block definition, level 1");
}

// The codec's control row, one irregular record, one it stops in, and a oneOnly read.
const DecodeCase kDecodeCases[] = {
    {"control_every_writer_shape",
     {text("a"), text("b"), groupOpen(), text("bd"), groupClose(), text("c"), groupOpen(),
      text("cd"), text("cs"), groupClose()},
     false,
     {{"a", "", "", 0}, {"b", "bd", "", 0}, {"c", "cd", "cs", 0}}},
    {"nested_flag_groups_entry_after_entry",
     {text("n1"), groupOpen(), text("d1"), text("s1"), groupOpen(), int32(1), groupClose(), groupClose(),
      text("n2"), groupOpen(), text("d2"), text("s2"), groupOpen(), int32(0), groupClose(), groupClose(),
      text("n3")},
     false,
     {{"n1", "d1", "s1", 0}, {"n2", "d2", "s2", 0}, {"n3", "", "", 0}}},
    {"number_where_an_entry_starts_stops", {text("a"), int32(7), text("b")}, false, {{"a", "", "", 0}}},
    {"one_only_takes_the_first_entry",
     {text("a"), groupOpen(), text("ad"), groupClose(), text("b")},
     true,
     {{"a", "ad", "", 0}}},
};

class Decoding : public ExtensionTest,
                 public ::testing::WithParamInterface<std::tuple<DecodeCase, Placement>> {};

TEST_P(Decoding, RecordGivesItsHyperlinksAtTheReadersLevel) {
    const DecodeCase& c = std::get<0>(GetParam());
    const Placement placement = std::get<1>(GetParam());
    const FailureContext context(::testing::PrintToString(c));

    // The record is read from `holder` itself, or through a reference that shows it.
    OxDbObjectId holder;
    OxDbObjectId readFrom;
    std::int32_t level = 0;
    if (placement == Placement::kOnEntity) {
        holder = readFrom = addEntity();
    } else {
        readFrom = addReference({}, {}, &holder);
        level = 1;
    }
    writeRecord(holder, c.record);

    const ReadResult result = read(readFrom, c.oneOnly, false);
    EXPECT_EQ(result.status, Orma::eOk);  // a malformed record is never reported
    EXPECT_TRUE(result.gotCollection);
    EXPECT_EQ(result.links, atLevel(c.expected, level));
}

INSTANTIATE_TEST_SUITE_P(
    Records, Decoding,
    ::testing::Combine(::testing::ValuesIn(kDecodeCases),
                       ::testing::Values(Placement::kOnEntity, Placement::kInBlockDefinition)),
    [](const ::testing::TestParamInfo<std::tuple<DecodeCase, Placement>>& info) {
        return std::string(std::get<0>(info.param).name) +
               (std::get<1>(info.param) == Placement::kOnEntity ? "_on_entity" : "_in_block_definition");
    });

using DecodingInto = ExtensionTest;

TEST_F(DecodingInto, DefinitionRecordIsAppendedAfterWhatTheCollectionHolds) {
    // The reference's own record ends in a fault; the definition's is read after it into the
    // same collection, which is not emptied first.
    const OxDbObjectId reference =
        addReference({text("own"), groupOpen(), text("d"), control("?")},
                     {text("def1"), groupClose(), text("def2"), groupOpen(), text(""), text("s")});
    const ReadResult result = read(reference);
    EXPECT_EQ(result.status, Orma::eOk);
    EXPECT_EQ(result.links, (Links{{"own", "d", "", 0}, {"def1", "", "", 1}, {"def2", "", "s", 1}}));
}

// ---------------------------------------------------------------------------------------------
// Writing.

using Writing = ExtensionTest;

TEST_F(Writing, WorkedLayoutItemByItem) {
    const CollectionPtr collection = collectionOf({{"first", "", "", 0},
                                                  {"", "", "", 0},
                                                  {"third", "third's description", "", 0},
                                                  {"fourth", "", "fourth's place", 0}});
    const OxDbObjectId id = addEntity();
    ASSERT_EQ(store(id, collection.get()), Orma::eOk);

    const Items expected = {text("first"),  text("third"), groupOpen(), text("third's description"),
                            groupClose(),   text("fourth"), groupOpen(), text(""),
                            text("fourth's place"), groupClose()};
    const Items written = recordOf(id);
    ASSERT_EQ(written.size(), expected.size()) << written;
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(describe(written[i]), describe(expected[i])) << "position " << i + 2;

    EXPECT_EQ(read(id).links, (Links{{"first", "", "", 0},
                                     {"third", "third's description", "", 0},
                                     {"fourth", "", "fourth's place", 0}}));
}

TEST_F(Writing, RoundTripKeepsOrderAndDropsOnlyWhollyEmptyHyperlinks) {
    const Links written = {{"http://example.invalid/a", "A", "", 0},
                           {"", "", "", 0},
                           {"b", "", "", 0},
                           {"", "only a description", "", 0},
                           {"c", "C", "view 3", 0},
                           {"", "", "", 0},
                           {"\xe4\x81\x40 8-bit \x82\xa0", "", "#sheet", 0},
                           {"{", "}", "{", 0}};
    const Links kept = {written[0], written[2], written[3], written[4], written[6], written[7]};
    const CollectionPtr collection = collectionOf(written);

    const OxDbObjectId entity = addEntity();
    ASSERT_EQ(store(entity, collection.get()), Orma::eOk);
    EXPECT_EQ(read(entity).links, kept);
    // The caller's collection is left as it was.
    EXPECT_EQ(linksOf(collection.get()), written);

    // Stored on a block definition, the same hyperlinks come back one level deeper.
    OxDbObjectId definition;
    const OxDbObjectId reference = addReference({}, {}, &definition);
    ASSERT_EQ(store(definition, collection.get()), Orma::eOk);
    EXPECT_EQ(read(reference).links, atLevel(kept, 1));
}

TEST_F(Writing, LevelIsNotStoredTheReaderStampsItsOwn) {
    const OxDbObjectId reference = addReference({}, {text("deep"), text("deeper")});
    OxDbObject* object = nullptr;
    ASSERT_EQ(oxdbOpenOxDbObject(object, reference, OxDb::kForRead), Orma::eOk);
    OxDbHyperlinkCollection* found = nullptr;
    ASSERT_EQ(extension->getHyperlinkCollection(object, found, false, false), Orma::eOk);
    const CollectionPtr owned(found);
    EXPECT_EQ(object->close(), Orma::eOk);
    ASSERT_EQ(linksOf(found), (Links{{"deep", "", "", 1}, {"deeper", "", "", 1}}));

    const OxDbObjectId entity = addEntity();
    ASSERT_EQ(store(entity, found), Orma::eOk);
    EXPECT_EQ(read(entity).links, (Links{{"deep", "", "", 0}, {"deeper", "", "", 0}}));
}

}  // namespace
