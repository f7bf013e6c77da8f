// The "PE_URL" record codec on plain host lists, with no database and no object: one table of
// records and the hyperlinks they stand for, decoded and, where the record is in the form the
// writer makes, encoded too. The decoder runs at several levels and into a collection that
// already holds a hyperlink; every failing row prints in full.
#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <ostream>
#include <string>
#include <tuple>

#include "entity_hyperlinks/record.h"
#include "hyperlink/collection_impl.h"
#include "hyperlink/hyperlink_impl.h"
#include "testing/failure_context.h"
#include "testing/items.h"
#include "testing/links.h"

namespace {

enum class Ways { kBoth, kDecodeOnly, kEncodeOnly };

struct RecordCase {
    const char* name;
    Items record;       // the whole list, its application item first
    Links hyperlinks;   // what the record decodes to (at level 0), or what encodes to it
    Ways ways;
    bool oneOnly;                // decoding only
    Orma::ErrorStatus status;    // of decoding
};

std::ostream& operator<<(std::ostream& out, const RecordCase& c) {
    out << c.name << ": record " << c.record << (c.oneOnly ? ", oneOnly" : "") << ", hyperlinks "
        << c.hyperlinks;
    if (c.ways != Ways::kEncodeOnly) out << ", decoding gives " << Orma::statusName(c.status);
    return out;
}
void PrintTo(const RecordCase& c, std::ostream* out) { *out << c; }

// A record: the application item 1001 "PE_URL", then `entries`.
Items withHead(std::initializer_list<Item> entries) { return peUrlRecord(entries); }

constexpr Orma::ErrorStatus kOk = Orma::eOk;
constexpr Orma::ErrorStatus kMalformed = Orma::eMalformedExtendedData;

const RecordCase kRecordCases[] = {
    // Control: one entry of each shape the writer makes, read back as written.
    {"control_one_entry_of_each_shape",
     withHead({text("a"), text("b"), groupOpen(), text("bd"), groupClose(), text("c"), groupOpen(),
               text("cd"), text("cs"), groupClose()}),
     {{"a", "", "", 0}, {"b", "bd", "", 0}, {"c", "cd", "cs", 0}}, Ways::kBoth, false, kOk},

    // --- What the writer makes, both ways.
    {"no_hyperlink_is_the_application_item_alone", withHead({}), {}, Ways::kBoth, false, kOk},
    {"name_only", withHead({text("n")}), {{"n", "", "", 0}}, Ways::kBoth, false, kOk},
    {"described", withHead({text("n"), groupOpen(), text("d"), groupClose()}), {{"n", "d", "", 0}},
     Ways::kBoth, false, kOk},
    {"described_with_empty_name", withHead({text(""), groupOpen(), text("d"), groupClose()}),
     {{"", "d", "", 0}}, Ways::kBoth, false, kOk},
    {"full", withHead({text("n"), groupOpen(), text("d"), text("s"), groupClose()}), {{"n", "d", "s", 0}},
     Ways::kBoth, false, kOk},
    {"full_with_empty_description", withHead({text("n"), groupOpen(), text(""), text("s"), groupClose()}),
     {{"n", "", "s", 0}}, Ways::kBoth, false, kOk},
    {"full_with_only_a_sub_location", withHead({text(""), groupOpen(), text(""), text("s"), groupClose()}),
     {{"", "", "s", 0}}, Ways::kBoth, false, kOk},
    {"texts_as_they_are_held",
     withHead({text(" {"), groupOpen(), text("}"), text(" a\tb "), groupClose()}),
     {{" {", "}", " a\tb ", 0}}, Ways::kBoth, false, kOk},
    {"braces_in_text_items_are_ordinary_text",
     withHead({text("{"), text("}"), groupOpen(), text("{"), groupClose()}),
     {{"{", "", "", 0}, {"}", "{", "", 0}}, Ways::kBoth, false, kOk},
    {"eight_bit_texts_as_they_are",
     withHead({text("\xe4\x81\x40 8-bit \x82\xa0"), groupOpen(), text(""), text("#sheet"), groupClose()}),
     {{"\xe4\x81\x40 8-bit \x82\xa0", "", "#sheet", 0}}, Ways::kBoth, false, kOk},

    // --- Encoding only: what is not stored.
    {"wholly_empty_hyperlinks_are_not_written",
     withHead({text("first"), text("third"), groupOpen(), text("third's description"), groupClose(),
               text("fourth"), groupOpen(), text(""), text("fourth's place"), groupClose()}),
     {{"first", "", "", 0}, {"", "", "", 0}, {"third", "third's description", "", 0},
      {"fourth", "", "fourth's place", 0}, {"", "", "", 0}},
     Ways::kEncodeOnly, false, kOk},
    {"level_is_not_written", withHead({text("deep"), text("deeper")}),
     {{"deep", "", "", 1}, {"deeper", "", "", 7}}, Ways::kEncodeOnly, false, kOk},

    // --- Irregular forms other writers leave, read on.
    {"application_item_text_is_not_compared", {applicationItem("OTHER"), text("a")}, {{"a", "", "", 0}},
     Ways::kDecodeOnly, false, kOk},
    {"empty_group_is_consumed", withHead({text("a"), groupOpen(), groupClose(), text("b")}),
     {{"a", "", "", 0}, {"b", "", "", 0}}, Ways::kDecodeOnly, false, kOk},
    {"closer_without_opener_is_consumed", withHead({text("a"), groupClose(), text("b")}),
     {{"a", "", "", 0}, {"b", "", "", 0}}, Ways::kDecodeOnly, false, kOk},
    {"third_text_in_a_group_names_one_more_hyperlink",
     withHead({text("a"), groupOpen(), text("d"), text("s"), text("x"), groupClose(), text("b")}),
     {{"a", "d", "s", 0}, {"x", "", "", 0}, {"b", "", "", 0}}, Ways::kDecodeOnly, false, kOk},
    {"nested_group_right_after_the_opener",
     withHead({text("a"), groupOpen(), groupOpen(), text("n"), groupClose(), text("d"), groupClose(),
               text("b")}),
     {{"a", "", "", 0}, {"b", "", "", 0}}, Ways::kDecodeOnly, false, kOk},
    {"nested_group_after_the_description",
     withHead({text("a"), groupOpen(), text("d"), groupOpen(), text("n"), groupClose(), groupClose(),
               text("b")}),
     {{"a", "d", "", 0}, {"b", "", "", 0}}, Ways::kDecodeOnly, false, kOk},
    {"nested_group_after_the_sub_location",
     withHead({text("a"), groupOpen(), text("d"), text("s"), groupOpen(), text("n"), groupOpen(), text("m"),
               groupClose(), groupClose(), groupClose(), text("b")}),
     {{"a", "d", "s", 0}, {"b", "", "", 0}}, Ways::kDecodeOnly, false, kOk},
    // The form other writers leave: a flag group after the sub-location, entry after entry.
    {"nested_flag_groups_entry_after_entry",
     withHead({text("n1"), groupOpen(), text("d1"), text("s1"), groupOpen(), int32(1), groupClose(),
               groupClose(), text("n2"), groupOpen(), text("d2"), text("s2"), groupOpen(), int32(0),
               groupClose(), groupClose(), text("n3")}),
     {{"n1", "d1", "s1", 0}, {"n2", "d2", "s2", 0}, {"n3", "", "", 0}}, Ways::kDecodeOnly, false, kOk},
    {"skip_reaching_a_last_text_names_one_more_hyperlink",
     withHead({text("a"), groupOpen(), text("d"), text("s"), groupOpen(), text("n"), text("x")}),
     {{"a", "d", "s", 0}, {"x", "", "", 0}}, Ways::kDecodeOnly, false, kOk},
    {"nested_opener_as_the_last_item", withHead({text("a"), groupOpen(), text("d"), groupOpen()}),
     {{"a", "d", "", 0}}, Ways::kDecodeOnly, false, kOk},
    {"record_ending_after_an_opener", withHead({text("a"), groupOpen()}), {{"a", "", "", 0}},
     Ways::kDecodeOnly, false, kOk},
    {"record_ending_after_a_description", withHead({text("a"), groupOpen(), text("d")}),
     {{"a", "d", "", 0}}, Ways::kDecodeOnly, false, kOk},
    {"one_only_takes_the_first_entry",
     withHead({text("a"), groupOpen(), text("ad"), groupClose(), text("b")}), {{"a", "ad", "", 0}},
     Ways::kDecodeOnly, true, kOk},
    {"one_only_ignores_what_follows_the_first_entry", withHead({text("a"), int32(3), groupClose()}),
     {{"a", "", "", 0}}, Ways::kDecodeOnly, true, kOk},

    // --- Where an entry cannot start, decoding stops and keeps what it decoded.
    {"head_is_not_an_application_item", {text("a"), text("b")}, {}, Ways::kDecodeOnly, false, kMalformed},
    {"control_item_where_the_first_entry_starts", withHead({groupOpen(), text("x"), groupClose()}), {},
     Ways::kDecodeOnly, false, kMalformed},
    {"number_where_an_entry_starts", withHead({text("a"), int32(7), text("b")}), {{"a", "", "", 0}},
     Ways::kDecodeOnly, false, kMalformed},
    {"unknown_control_text_after_a_description",
     withHead({text("a"), groupOpen(), text("d"), control("["), text("b")}), {{"a", "d", "", 0}},
     Ways::kDecodeOnly, false, kMalformed},
    {"control_text_must_match_whole", withHead({text("a"), control("{ "), text("d"), groupClose()}),
     {{"a", "", "", 0}}, Ways::kDecodeOnly, false, kMalformed},
    {"skip_reaching_a_last_closer_stops_there",
     withHead({text("a"), groupOpen(), text("d"), text("s"), groupOpen(), int32(1), groupClose(),
               groupClose()}),
     {{"a", "d", "s", 0}}, Ways::kDecodeOnly, false, kMalformed},
};

using CollectionPtr = std::unique_ptr<OxDbHyperlinkCollectionImpl>;

// A collection of the module's holding `links`, levels included.
CollectionPtr collectionOf(const Links& links) {
    CollectionPtr collection(createHyperlinkCollection());
    for (const Link& link : links) {
        OxDbHyperlinkImpl* hyperlink = createHyperlink();
        hyperlink->setName(link.name.c_str());
        hyperlink->setDescription(link.description.c_str());
        hyperlink->setSubLocation(link.subLocation.c_str());
        hyperlink->setNestingLevel(link.level);
        collection->append(hyperlink);
    }
    return collection;
}

// ---------------------------------------------------------------------------------------------
// Decoding: each record at a level, into an empty collection or after what one holds.

struct Reading {
    const char* name;
    std::int32_t level;
    Links before;  // what the collection holds when decoding starts
};

void PrintTo(const Reading& reading, std::ostream* out) { *out << reading.name; }

const Reading kReadings[] = {
    {"at_level_0", 0, {}},
    {"at_level_1", 1, {}},
    {"at_level_7_after_a_hyperlink", 7, {{"before", "held", "", 5}}},
};

class Decoding : public ::testing::TestWithParam<std::tuple<RecordCase, Reading>> {};

TEST_P(Decoding, AppendsTheRecordsHyperlinksAtTheReadersLevel) {
    const RecordCase& c = std::get<0>(GetParam());
    const Reading& reading = std::get<1>(GetParam());
    const FailureContext context(::testing::PrintToString(c) + ", read " + reading.name);

    const OwnedList list = buildList(c.record);
    ASSERT_NE(list, nullptr);
    const CollectionPtr collection = collectionOf(reading.before);
    EXPECT_EQ(decodeHyperlinkRecord(list.get(), collection.get(), c.oneOnly, reading.level), c.status);
    EXPECT_EQ(linksOf(collection.get()), joined({reading.before, atLevel(c.hyperlinks, reading.level)}));
    EXPECT_EQ(itemsOf(list.get()), c.record) << "decoding changed the list";
}

std::vector<RecordCase> decodable() {
    std::vector<RecordCase> cases;
    for (const RecordCase& c : kRecordCases) {
        if (c.ways != Ways::kEncodeOnly) cases.push_back(c);
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(
    Records, Decoding, ::testing::Combine(::testing::ValuesIn(decodable()), ::testing::ValuesIn(kReadings)),
    [](const ::testing::TestParamInfo<std::tuple<RecordCase, Reading>>& info) {
        return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
    });

TEST(DecodingNothing, NoListAppendsNothing) {
    const CollectionPtr collection = collectionOf({{"before", "", "", 0}});
    EXPECT_EQ(decodeHyperlinkRecord(nullptr, collection.get(), false, 3), Orma::eOk);
    EXPECT_EQ(linksOf(collection.get()), (Links{{"before", "", "", 0}}));
}

// ---------------------------------------------------------------------------------------------
// Encoding: the hyperlinks of a collection to a new list, the collection left as it was.

class Encoding : public ::testing::TestWithParam<RecordCase> {};

TEST_P(Encoding, WritesTheRecordOfTheHyperlinks) {
    const RecordCase& c = GetParam();
    const FailureContext context(::testing::PrintToString(c));

    const CollectionPtr collection = collectionOf(c.hyperlinks);
    const OwnedList list(encodeHyperlinkRecord(collection.get()));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(itemsOf(list.get()), c.record);
    EXPECT_EQ(linksOf(collection.get()), c.hyperlinks) << "encoding changed the collection";
}

std::vector<RecordCase> encodable() {
    std::vector<RecordCase> cases;
    for (const RecordCase& c : kRecordCases) {
        if (c.ways != Ways::kDecodeOnly) cases.push_back(c);
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Records, Encoding, ::testing::ValuesIn(encodable()),
                         [](const ::testing::TestParamInfo<RecordCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
