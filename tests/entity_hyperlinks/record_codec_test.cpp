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
#include "testing/cases/record_cases.h"
#include "testing/failure_context.h"
#include "testing/items.h"
#include "testing/links.h"

// Each failing row prints in full; GoogleTest finds the printers beside the rows' types.
namespace cases {

std::ostream& operator<<(std::ostream& out, const RecordCase& c) {
    out << c.name << ": record " << itemsOf(c.record) << (c.oneOnly ? ", oneOnly" : "") << ", hyperlinks "
        << linksOf(c.hyperlinks);
    if (c.ways != RecordWays::kEncodeOnly) out << ", decoding gives " << Orma::statusName(c.status);
    return out;
}
void PrintTo(const RecordCase& c, std::ostream* out) { *out << c; }
void PrintTo(const Reading& reading, std::ostream* out) { *out << reading.name; }

}  // namespace cases

namespace {

using cases::Reading;
using cases::RecordCase;
using cases::RecordWays;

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

class Decoding : public ::testing::TestWithParam<std::tuple<RecordCase, Reading>> {};

TEST_P(Decoding, AppendsTheRecordsHyperlinksAtTheReadersLevel) {
    const RecordCase& c = std::get<0>(GetParam());
    const Reading& reading = std::get<1>(GetParam());
    const FailureContext context(::testing::PrintToString(c) + ", read " + reading.name);

    const OwnedList list = buildList(itemsOf(c.record));
    ASSERT_NE(list, nullptr);
    const CollectionPtr collection = collectionOf(linksOf(reading.before));
    EXPECT_EQ(decodeHyperlinkRecord(list.get(), collection.get(), c.oneOnly, reading.level), c.status);
    EXPECT_EQ(linksOf(collection.get()),
              joined({linksOf(reading.before), atLevel(linksOf(c.hyperlinks), reading.level)}));
    EXPECT_EQ(itemsOf(list.get()), itemsOf(c.record)) << "decoding changed the list";
}

std::vector<RecordCase> decodable() {
    std::vector<RecordCase> cases;
    for (const RecordCase& c : cases::kRecordCases) {
        if (c.ways != RecordWays::kEncodeOnly) cases.push_back(c);
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(
    Records, Decoding, ::testing::Combine(::testing::ValuesIn(decodable()), ::testing::ValuesIn(cases::kReadings)),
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

    const CollectionPtr collection = collectionOf(linksOf(c.hyperlinks));
    const OwnedList list(encodeHyperlinkRecord(collection.get()));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(itemsOf(list.get()), itemsOf(c.record));
    EXPECT_EQ(linksOf(collection.get()), linksOf(c.hyperlinks)) << "encoding changed the collection";
}

std::vector<RecordCase> encodable() {
    std::vector<RecordCase> cases;
    for (const RecordCase& c : cases::kRecordCases) {
        if (c.ways != RecordWays::kDecodeOnly) cases.push_back(c);
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Records, Encoding, ::testing::ValuesIn(encodable()),
                         [](const ::testing::TestParamInfo<RecordCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
