// The rules every drawing loader keeps for the JSON text itself, whatever JSON reader it is
// built on: a key appears once in each object, anywhere in the document, and nothing but white
// space follows the document, a zero byte included. Each row is a document and the message the
// loader must give; rows whose message depends on the JSON reader give only its start.
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>

#include "drawing/drawing_file.h"
#include "drawing_testing/load_ways.h"

namespace {

constexpr const char* kSource = "doc.json";

// A drawing with PE_URL registered and `objects` (the text of the array's items).
std::string drawingWith(const std::string& objects) {
    return "{\"drawing\": 1, \"registeredApplications\": [\"PE_URL\"], \"objects\": [" + objects + "]}";
}
const std::string kEmpty = "{\"drawing\": 1, \"objects\": []}";
const std::string kLine = "{\"handle\": \"1F\", \"class\": \"OxDbLine\"}";

std::string message(const std::string& place, const std::string& problem) {
    return std::string(kSource) + ": " + place + ": " + problem;
}
// `before`, a zero byte, then `after`.
std::string zeroBetween(const std::string& before, const std::string& after) { return before + '\0' + after; }
// The message for a zero byte at `offset` (from 0) inside the document.
std::string zeroInside(std::size_t offset) {
    return message("not JSON", "byte " + std::to_string(offset + 1) + " is a zero byte, which JSON text cannot hold");
}
// The message for the byte at `offset` (from 0) after the document.
std::string after(std::size_t offset, const std::string& what) {
    return message("after the document",
                   "byte " + std::to_string(offset + 1) + " is " + what + "; only white space may follow the document");
}

// `levels` arrays nested around `inner`: [[...[inner]...]].
std::string arrays(std::size_t levels, const std::string& inner = "") {
    return std::string(levels, '[') + inner + std::string(levels, ']');
}
// `levels` objects nested around `inner`: {"a": {"a": ... inner}}.
std::string objects(std::size_t levels, const std::string& inner = "1") {
    std::string text;
    for (std::size_t i = 0; i < levels; ++i) text += "{\"a\": ";
    return text + inner + std::string(levels, '}');
}
// The message for arrays and objects nested past the limit at `place`.
std::string tooDeep(const std::string& place) {
    return message(place, "nested too deeply: more than 1000 levels of arrays and objects");
}
// A line whose extended data holds `value` as the value of a 1000 item (at level 6).
std::string lineWithValue(const std::string& value) {
    return drawingWith("{\"handle\": \"1F\", \"class\": \"OxDbLine\", \"extendedData\": [[1001, \"PE_URL\"], [1000, " +
                       value + "]]}");
}

// The message for a byte-order mark where none may be, read up to byte `byte` (from 1).
std::string misplacedMark(std::size_t byte) {
    return message("not JSON", "parse error at byte " + std::to_string(byte) +
                                   ": a byte that is not JSON here (a UTF-8 byte-order mark, EF BB BF, may stand only "
                                   "once, at the start of the file)");
}

enum class Match { kExact, kStart };

struct LoaderCase {
    const char* name;
    std::string document;
    DrawingFileStatus status;
    std::string message;  // empty for a document that loads
    Match match;
};

std::ostream& operator<<(std::ostream& out, const LoaderCase& c) { return out << c.name; }

const LoaderCase kCases[] = {
    // The controls: the harness must see good documents load.
    {"control_one_object", drawingWith(kLine), DrawingFileStatus::kOk, "", Match::kExact},
    {"control_same_key_in_two_objects",
     drawingWith(kLine + ", {\"handle\": \"20\", \"class\": \"OxDbCircle\"}"), DrawingFileStatus::kOk, "",
     Match::kExact},
    {"control_white_space_after", kEmpty + " \t\r\n\n", DrawingFileStatus::kOk, "", Match::kExact},

    {"duplicate_top_level_key", "{\"drawing\": 1, \"objects\": [], \"objects\": []}",
     DrawingFileStatus::kBadDrawing, message("the document", "duplicate key \"objects\""), Match::kExact},
    {"duplicate_key_in_object",
     drawingWith("{\"handle\": \"1F\", \"class\": \"OxDbLine\", \"class\": \"OxDbCircle\"}"),
     DrawingFileStatus::kBadDrawing, message("objects[0] (handle 1F)", "duplicate key \"class\""), Match::kExact},
    // The object is named by its handle even when the handle comes after the duplicate.
    {"duplicate_key_before_handle",
     drawingWith(kLine + ", {\"class\": \"OxDbLine\", \"class\": \"OxDbLine\", \"handle\": \"2a\"}"),
     DrawingFileStatus::kBadDrawing, message("objects[1] (handle 2A)", "duplicate key \"class\""), Match::kExact},
    // The objects after one with a fault are read as carefully as the first: a fault among them
    // is named with the object's handle, by every reader.
    {"duplicate_key_after_a_faulty_object",
     drawingWith("{\"e\": 1}, {\"handle\": \"C\", \"class\": \"OxDbLine\", \"class\": \"OxDbLine\"}"),
     DrawingFileStatus::kBadDrawing, message("objects[1] (handle C)", "duplicate key \"class\""), Match::kExact},
    {"duplicate_handle_key", drawingWith("{\"handle\": \"1F\", \"handle\": \"20\", \"class\": \"OxDbLine\"}"),
     DrawingFileStatus::kBadDrawing, message("objects[0] (handle 1F)", "duplicate key \"handle\""), Match::kExact},
    // A second "extendedData" is refused: keeping either one would drop the other at the next save.
    {"duplicate_extended_data",
     drawingWith("{\"handle\": \"1F\", \"class\": \"OxDbLine\", \"extendedData\": [[1001, \"PE_URL\"], [1000, \"a\"]], "
                 "\"extendedData\": [[1001, \"PE_URL\"], [1000, \"b\"]]}"),
     DrawingFileStatus::kBadDrawing, message("objects[0] (handle 1F)", "duplicate key \"extendedData\""),
     Match::kExact},
    // Keys are compared after their escapes are read.
    {"duplicate_key_spelled_with_escape",
     drawingWith("{\"handle\": \"1F\", \"class\": \"OxDbLine\", \"cl\\u0061ss\": \"OxDbLine\"}"),
     DrawingFileStatus::kBadDrawing, message("objects[0] (handle 1F)", "duplicate key \"class\""), Match::kExact},
    {"duplicate_key_deep_in_a_value",
     drawingWith("{\"handle\": \"1F\", \"class\": \"OxDbLine\", \"extendedData\": [[1001, \"PE_URL\"], "
                 "[1000, {\"a\": 1, \"b\": {\"c\": 1, \"c\": 2}}]]}"),
     DrawingFileStatus::kBadDrawing, message("objects[0] (handle 1F), \"extendedData\"[1][1], \"b\"", "duplicate key \"c\""),
     Match::kExact},
    {"duplicate_key_in_applications", "{\"drawing\": 1, \"registeredApplications\": [{\"a\": 1, \"a\": 1}], \"objects\": []}",
     DrawingFileStatus::kBadDrawing, message("\"registeredApplications\"[0]", "duplicate key \"a\""), Match::kExact},
    {"duplicate_key_shown_escaped", "{\"drawing\": 1, \"objects\": [], \"\\u001b[2J\": 1, \"\\u001b[2J\": 2}",
     DrawingFileStatus::kBadDrawing, message("the document", "duplicate key \"\\x1b[2J\""), Match::kExact},
    // The values of a duplicate go nowhere, duplicates inside them included: none of them reaches
    // the object being read.
    {"duplicates_inside_a_duplicates_value",
     "{\"drawing\": 1, \"drawing\": {\"a\": 1, \"a\": {\"b\": 1, \"b\": 2, \"c\": 3}, \"d\": 4}, \"objects\": []}",
     DrawingFileStatus::kBadDrawing, message("the document", "duplicate key \"drawing\""), Match::kExact},
    {"duplicate_key_in_an_object_that_is_no_drawing", "[{\"a\": 1, \"a\": 2}]", DrawingFileStatus::kBadDrawing,
     message("the document[0]", "duplicate key \"a\""), Match::kExact},

    {"text_after_the_document", kEmpty + "x", DrawingFileStatus::kNotJson, after(kEmpty.size(), "\"x\""),
     Match::kExact},
    {"second_document", kEmpty + "\n" + kEmpty, DrawingFileStatus::kNotJson, after(kEmpty.size() + 1, "\"{\""),
     Match::kExact},
    {"closer_after_the_document", kEmpty + "}", DrawingFileStatus::kNotJson, after(kEmpty.size(), "\"}\""),
     Match::kExact},
    {"zero_byte_right_after_the_document", kEmpty + std::string(1, '\0'), DrawingFileStatus::kNotJson,
     after(kEmpty.size(), "a zero byte"), Match::kExact},
    // A file a failed write left behind: one document, zero bytes, then a fragment of another.
    {"zero_bytes_then_a_fragment", kEmpty + "\n" + std::string(3, '\0') + "\"objects\": [{\"handle\"",
     DrawingFileStatus::kNotJson, after(kEmpty.size() + 1, "a zero byte"), Match::kExact},
    {"control_byte_after_the_document", kEmpty + "\x1b", DrawingFileStatus::kNotJson,
     after(kEmpty.size(), "\"\\x1b\""), Match::kExact},
    // A zero cannot lead a number, so the first zero is the whole document and the second a value after it.
    {"two_zeros", "00", DrawingFileStatus::kNotJson, message("not JSON", "parse error at byte 2: more than one value"),
     Match::kExact},
    {"text_after_a_number_document", "12x", DrawingFileStatus::kNotJson, after(2, "\"x\""), Match::kExact},
    {"zero_byte_inside_the_document", zeroBetween("{\"drawing\": 1,", " \"objects\": []}"), DrawingFileStatus::kNotJson,
     zeroInside(14), Match::kExact},
    {"zero_byte_inside_a_text", zeroBetween("{\"drawing\": 1, \"objects\": [], \"a", "\": 1}"),
     DrawingFileStatus::kNotJson, zeroInside(32), Match::kExact},
    // Nesting: the document's own object is level 1; 1000 levels are read, 1001 refused, in
    // every kind of field, whichever way it is read (a value, or elements of an array).
    {"drawing_object_nested_to_the_limit", "{\"drawing\": " + objects(999) + ", \"objects\": []}",
     DrawingFileStatus::kBadDrawing, message("\"drawing\"", "must be 1, the format version this host reads"),
     Match::kExact},
    {"drawing_object_nested_past_the_limit", "{\"drawing\": " + objects(1000) + ", \"objects\": []}",
     DrawingFileStatus::kBadDrawing, tooDeep("\"drawing\", \"a\""), Match::kExact},
    {"drawing_array_nested_to_the_limit", "{\"drawing\": " + arrays(999) + ", \"objects\": []}",
     DrawingFileStatus::kBadDrawing, message("the document", "the field \"drawing\" is missing"), Match::kExact},
    {"drawing_array_nested_past_the_limit", "{\"drawing\": " + arrays(1000) + ", \"objects\": []}",
     DrawingFileStatus::kBadDrawing, tooDeep("\"drawing\"[0]"), Match::kExact},
    {"unknown_top_level_field_nested_to_the_limit", "{\"drawing\": 1, \"objects\": [], \"layers\": " + arrays(999) + "}",
     DrawingFileStatus::kBadDrawing, message("the document", "unknown field \"layers\""), Match::kExact},
    {"unknown_top_level_field_nested_past_the_limit",
     "{\"drawing\": 1, \"objects\": [], \"layers\": " + arrays(1000) + "}", DrawingFileStatus::kBadDrawing,
     tooDeep("\"layers\"[0]"), Match::kExact},
    {"unknown_object_field_nested_to_the_limit",
     drawingWith("{\"handle\": \"1F\", \"class\": \"OxDbLine\", \"layers\": " + arrays(997) + "}"),
     DrawingFileStatus::kBadDrawing, message("objects[0]", "unknown field \"layers\""), Match::kExact},
    {"unknown_object_field_nested_past_the_limit",
     drawingWith("{\"handle\": \"1F\", \"class\": \"OxDbLine\", \"layers\": " + objects(998) + "}"),
     DrawingFileStatus::kBadDrawing, tooDeep("objects[0] (handle 1F), \"layers\""), Match::kExact},
    // The handle names the object only when it came before the fault: reading stops there.
    {"nested_past_the_limit_before_the_handle",
     drawingWith("{\"class\": \"OxDbLine\", \"layers\": " + arrays(998) + ", \"handle\": \"1F\"}"),
     DrawingFileStatus::kBadDrawing, tooDeep("objects[0], \"layers\""), Match::kExact},
    {"extended_data_value_nested_to_the_limit", lineWithValue(arrays(995)), DrawingFileStatus::kBadDrawing,
     message("objects[0] (handle 1F), \"extendedData\"[1]", "the value of code 1000 must be a text without zero characters"),
     Match::kExact},
    {"extended_data_value_nested_past_the_limit", lineWithValue(arrays(996)), DrawingFileStatus::kBadDrawing,
     tooDeep("objects[0] (handle 1F), \"extendedData\""), Match::kExact},
    {"extended_data_value_nested_far_past_the_limit", lineWithValue(objects(50000)), DrawingFileStatus::kBadDrawing,
     tooDeep("objects[0] (handle 1F), \"extendedData\""), Match::kExact},
    {"application_nested_past_the_limit",
     "{\"drawing\": 1, \"registeredApplications\": [" + arrays(999) + "], \"objects\": []}",
     DrawingFileStatus::kBadDrawing, tooDeep("\"registeredApplications\"[0]"), Match::kExact},
    {"document_array_nested_to_the_limit", arrays(1000), DrawingFileStatus::kBadDrawing,
     message("the document", "must be a JSON object"), Match::kExact},
    {"document_array_nested_past_the_limit", arrays(1001), DrawingFileStatus::kBadDrawing, tooDeep("the document[0]"),
     Match::kExact},
    // The first fault in file order: a text that is not JSON before the nesting, or after it.
    {"not_json_before_nesting_past_the_limit",
     "{\"drawing\": 1, \"objects\": [{\"handle\": x}, " + arrays(1000) + "]}", DrawingFileStatus::kNotJson,
     message("not JSON", ""), Match::kStart},
    {"nesting_past_the_limit_before_what_is_not_json",
     "{\"drawing\": 1, \"objects\": [" + arrays(1000) + ", {\"handle\": x}]}", DrawingFileStatus::kBadDrawing,
     tooDeep("objects[0]"), Match::kExact},
    // A UTF-8 byte-order mark before the document is read past; anywhere else it is no JSON.
    {"control_byte_order_mark", "\xEF\xBB\xBF" + kEmpty, DrawingFileStatus::kOk, "", Match::kExact},
    {"byte_order_mark_then_white_space", "\xEF\xBB\xBF \n" + kEmpty, DrawingFileStatus::kOk, "", Match::kExact},
    {"two_byte_order_marks", "\xEF\xBB\xBF\xEF\xBB\xBF" + kEmpty, DrawingFileStatus::kNotJson,
     misplacedMark(5), Match::kExact},
    {"byte_order_mark_after_white_space", " \xEF\xBB\xBF" + kEmpty, DrawingFileStatus::kNotJson, misplacedMark(3),
     Match::kExact},
    {"half_a_byte_order_mark", "\xEF\xBB" + kEmpty, DrawingFileStatus::kNotJson, misplacedMark(2), Match::kExact},
    {"byte_order_mark_alone", "\xEF\xBB\xBF", DrawingFileStatus::kNotJson,
     message("not JSON", "parse error at byte 4: the text holds no JSON value"), Match::kExact},
    {"cut_short", "{\"drawing\": 1, \"objects\": [", DrawingFileStatus::kNotJson, message("not JSON", ""),
     Match::kStart},
    {"empty", "", DrawingFileStatus::kNotJson, message("not JSON", ""), Match::kStart},
};

class LoaderRules : public ::testing::TestWithParam<LoaderCase> {};

TEST_P(LoaderRules, GiveTheirMessage) {
    const LoaderCase& c = GetParam();
    std::unique_ptr<OxDbDatabase> database;
    const DrawingFileResult result = loadDrawingText(c.document, kSource, database);
    EXPECT_EQ(result.status, c.status) << result.message;
    if (c.match == Match::kExact) EXPECT_EQ(result.message, c.message);
    else EXPECT_EQ(result.message.rfind(c.message, 0), 0u) << result.message;
    EXPECT_EQ(database != nullptr, c.status == DrawingFileStatus::kOk) << "a drawing exactly when it loads";
}

#if defined(ORMA_DRAWING_TWO_READERS)
// The build reads with simdjson; the nlohmann-json reader must give every row the same answer.
TEST_P(LoaderRules, TheSameThroughTheOtherReader) {
    const LoaderCase& c = GetParam();
    std::unique_ptr<OxDbDatabase> database;
    const DrawingFileResult result = loadDrawingText(c.document, kSource, database);
    LoadWay nlohmann;
    nlohmann.nlohmannReader = true;
    std::unique_ptr<OxDbDatabase> other;
    const DrawingFileResult otherResult = loadDrawingTextWay(c.document, kSource, other, nlohmann);
    EXPECT_EQ(otherResult.status, result.status);
    EXPECT_EQ(otherResult.message, result.message);
}
#endif

INSTANTIATE_TEST_SUITE_P(Drawing, LoaderRules, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<LoaderCase>& info) { return std::string(info.param.name); });

}  // namespace
