// The "PE_URL" record's cases: records and the hyperlinks they stand for. The codec's table test
// decodes them at several levels and encodes those in the writer's form; the build in
// Microsoft's C++ ABI runs the same rows through its codec and through the loaded module.
#pragma once

#include <cstdint>

#include "host/status.h"
#include "testing/cases/rows.h"

namespace cases {

/// Which way a record and its hyperlinks are proved.
enum class RecordWays { kBoth, kDecodeOnly, kEncodeOnly };

struct RecordCase {
    const char* name;
    ItemRows record;      // the whole list, its application item first
    LinkRows hyperlinks;  // what the record decodes to (at level 0), or what encodes to it
    RecordWays ways;
    bool oneOnly;               // decoding only
    Orma::ErrorStatus status;   // of decoding
};

constexpr Orma::ErrorStatus kOk = Orma::eOk;
constexpr Orma::ErrorStatus kMalformed = Orma::eMalformedExtendedData;

inline const RecordCase kRecordCases[] = {
    // Control: one entry of each shape the writer makes, read back as written.
    {"control_one_entry_of_each_shape",
     {peUrl(), text("a"), text("b"), groupOpen(), text("bd"), groupClose(), text("c"), groupOpen(),
      text("cd"), text("cs"), groupClose()},
     {{"a", "", "", 0}, {"b", "bd", "", 0}, {"c", "cd", "cs", 0}}, RecordWays::kBoth, false, kOk},

    // --- What the writer makes, both ways.
    {"no_hyperlink_is_the_application_item_alone", {peUrl()}, {}, RecordWays::kBoth, false, kOk},
    {"name_only", {peUrl(), text("n")}, {{"n", "", "", 0}}, RecordWays::kBoth, false, kOk},
    {"described", {peUrl(), text("n"), groupOpen(), text("d"), groupClose()}, {{"n", "d", "", 0}},
     RecordWays::kBoth, false, kOk},
    {"described_with_empty_name", {peUrl(), text(""), groupOpen(), text("d"), groupClose()},
     {{"", "d", "", 0}}, RecordWays::kBoth, false, kOk},
    {"full", {peUrl(), text("n"), groupOpen(), text("d"), text("s"), groupClose()}, {{"n", "d", "s", 0}},
     RecordWays::kBoth, false, kOk},
    {"full_with_empty_description", {peUrl(), text("n"), groupOpen(), text(""), text("s"), groupClose()},
     {{"n", "", "s", 0}}, RecordWays::kBoth, false, kOk},
    {"full_with_only_a_sub_location", {peUrl(), text(""), groupOpen(), text(""), text("s"), groupClose()},
     {{"", "", "s", 0}}, RecordWays::kBoth, false, kOk},
    {"texts_as_they_are_held",
     {peUrl(), text(" {"), groupOpen(), text("}"), text(" a\tb "), groupClose()},
     {{" {", "}", " a\tb ", 0}}, RecordWays::kBoth, false, kOk},
    {"braces_in_text_items_are_ordinary_text",
     {peUrl(), text("{"), text("}"), groupOpen(), text("{"), groupClose()},
     {{"{", "", "", 0}, {"}", "{", "", 0}}, RecordWays::kBoth, false, kOk},
    {"eight_bit_texts_as_they_are",
     {peUrl(), text("\xe4\x81\x40 8-bit \x82\xa0"), groupOpen(), text(""), text("#sheet"), groupClose()},
     {{"\xe4\x81\x40 8-bit \x82\xa0", "", "#sheet", 0}}, RecordWays::kBoth, false, kOk},

    // --- Encoding only: what is not stored.
    {"wholly_empty_hyperlinks_are_not_written",
     {peUrl(), text("first"), text("third"), groupOpen(), text("third's description"), groupClose(),
      text("fourth"), groupOpen(), text(""), text("fourth's place"), groupClose()},
     {{"first", "", "", 0}, {"", "", "", 0}, {"third", "third's description", "", 0},
      {"fourth", "", "fourth's place", 0}, {"", "", "", 0}},
     RecordWays::kEncodeOnly, false, kOk},
    {"level_is_not_written", {peUrl(), text("deep"), text("deeper")},
     {{"deep", "", "", 1}, {"deeper", "", "", 7}}, RecordWays::kEncodeOnly, false, kOk},

    // --- Irregular forms other writers leave, read on.
    {"application_item_text_is_not_compared", {applicationItem("OTHER"), text("a")}, {{"a", "", "", 0}},
     RecordWays::kDecodeOnly, false, kOk},
    {"empty_group_is_consumed", {peUrl(), text("a"), groupOpen(), groupClose(), text("b")},
     {{"a", "", "", 0}, {"b", "", "", 0}}, RecordWays::kDecodeOnly, false, kOk},
    {"closer_without_opener_is_consumed", {peUrl(), text("a"), groupClose(), text("b")},
     {{"a", "", "", 0}, {"b", "", "", 0}}, RecordWays::kDecodeOnly, false, kOk},
    {"third_text_in_a_group_names_one_more_hyperlink",
     {peUrl(), text("a"), groupOpen(), text("d"), text("s"), text("x"), groupClose(), text("b")},
     {{"a", "d", "s", 0}, {"x", "", "", 0}, {"b", "", "", 0}}, RecordWays::kDecodeOnly, false, kOk},
    {"nested_group_right_after_the_opener",
     {peUrl(), text("a"), groupOpen(), groupOpen(), text("n"), groupClose(), text("d"), groupClose(),
      text("b")},
     {{"a", "", "", 0}, {"b", "", "", 0}}, RecordWays::kDecodeOnly, false, kOk},
    {"nested_group_after_the_description",
     {peUrl(), text("a"), groupOpen(), text("d"), groupOpen(), text("n"), groupClose(), groupClose(),
      text("b")},
     {{"a", "d", "", 0}, {"b", "", "", 0}}, RecordWays::kDecodeOnly, false, kOk},
    {"nested_group_after_the_sub_location",
     {peUrl(), text("a"), groupOpen(), text("d"), text("s"), groupOpen(), text("n"), groupOpen(), text("m"),
      groupClose(), groupClose(), groupClose(), text("b")},
     {{"a", "d", "s", 0}, {"b", "", "", 0}}, RecordWays::kDecodeOnly, false, kOk},
    // The form other writers leave: a flag group after the sub-location, entry after entry.
    {"nested_flag_groups_entry_after_entry",
     {peUrl(), text("n1"), groupOpen(), text("d1"), text("s1"), groupOpen(), int32(1), groupClose(),
      groupClose(), text("n2"), groupOpen(), text("d2"), text("s2"), groupOpen(), int32(0),
      groupClose(), groupClose(), text("n3")},
     {{"n1", "d1", "s1", 0}, {"n2", "d2", "s2", 0}, {"n3", "", "", 0}}, RecordWays::kDecodeOnly, false, kOk},
    {"skip_reaching_a_last_text_names_one_more_hyperlink",
     {peUrl(), text("a"), groupOpen(), text("d"), text("s"), groupOpen(), text("n"), text("x")},
     {{"a", "d", "s", 0}, {"x", "", "", 0}}, RecordWays::kDecodeOnly, false, kOk},
    {"nested_opener_as_the_last_item", {peUrl(), text("a"), groupOpen(), text("d"), groupOpen()},
     {{"a", "d", "", 0}}, RecordWays::kDecodeOnly, false, kOk},
    {"record_ending_after_an_opener", {peUrl(), text("a"), groupOpen()}, {{"a", "", "", 0}},
     RecordWays::kDecodeOnly, false, kOk},
    {"record_ending_after_a_description", {peUrl(), text("a"), groupOpen(), text("d")},
     {{"a", "d", "", 0}}, RecordWays::kDecodeOnly, false, kOk},
    {"one_only_takes_the_first_entry",
     {peUrl(), text("a"), groupOpen(), text("ad"), groupClose(), text("b")}, {{"a", "ad", "", 0}},
     RecordWays::kDecodeOnly, true, kOk},
    {"one_only_ignores_what_follows_the_first_entry", {peUrl(), text("a"), int32(3), groupClose()},
     {{"a", "", "", 0}}, RecordWays::kDecodeOnly, true, kOk},

    // --- Where an entry cannot start, decoding stops and keeps what it decoded.
    {"head_is_not_an_application_item", {text("a"), text("b")}, {}, RecordWays::kDecodeOnly, false, kMalformed},
    {"control_item_where_the_first_entry_starts", {peUrl(), groupOpen(), text("x"), groupClose()}, {},
     RecordWays::kDecodeOnly, false, kMalformed},
    {"number_where_an_entry_starts", {peUrl(), text("a"), int32(7), text("b")}, {{"a", "", "", 0}},
     RecordWays::kDecodeOnly, false, kMalformed},
    {"unknown_control_text_after_a_description",
     {peUrl(), text("a"), groupOpen(), text("d"), control("["), text("b")}, {{"a", "d", "", 0}},
     RecordWays::kDecodeOnly, false, kMalformed},
    {"control_text_must_match_whole", {peUrl(), text("a"), control("{ "), text("d"), groupClose()},
     {{"a", "", "", 0}}, RecordWays::kDecodeOnly, false, kMalformed},
    {"skip_reaching_a_last_closer_stops_there",
     {peUrl(), text("a"), groupOpen(), text("d"), text("s"), groupOpen(), int32(1), groupClose(),
      groupClose()},
     {{"a", "d", "s", 0}}, RecordWays::kDecodeOnly, false, kMalformed},
};

/// Where a record is decoded: at a level, into a collection that already holds hyperlinks.
struct Reading {
    const char* name;
    std::int32_t level;
    LinkRows before;  // what the collection holds when decoding starts
};

inline const Reading kReadings[] = {
    {"at_level_0", 0, {}},
    {"at_level_1", 1, {}},
    {"at_level_7_after_a_hyperlink", 7, {{"before", "held", "", 5}}},
};

}  // namespace cases
