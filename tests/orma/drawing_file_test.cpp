// Drawing files through orma: every kind of bad file is refused with exit status 2 and a
// message naming the file, the place and the problem, and nothing is written; a file loaded
// and saved comes back with the same objects, handles, extended data and applications.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <ostream>

#include "orma_runner.h"
#include "testing/failure_context.h"

namespace {

using nlohmann::json;

// A drawing with `objects` (the text of the array's items) and PE_URL registered.
std::string drawingWith(const std::string& objects, const std::string& apps = "[\"PE_URL\"]") {
    // Both arguments are pasted in as raw JSON text, unchecked and unescaped, which lets a case
    // break one place at a time: `apps` of "[7]" gives a list holding a number, and `objects` of
    // "1" gives an array whose one item is not an object. The default registers PE_URL, so cases
    // about objects don't fail earlier over an unknown application.
    return "{\"drawing\": 1, \"registeredApplications\": " + apps + ", \"objects\": [" + objects + "]}";
}
// One OxDbLine with handle 1F, holding `extendedData` as raw JSON text. The handle is fixed
// because expected messages quote it as "objects[0] (handle 1F)" and because BadFile runs its set
// command on 1F.
std::string lineWith(const std::string& extendedData) {
    return "{\"handle\": \"1F\", \"class\": \"OxDbLine\", \"extendedData\": " + extendedData + "}";
}

// One file content and two fragments of the message it must lead to. The fragments are searched
// for separately, so the wording between them may change without breaking a case. In the control
// both are empty and are not looked at.
struct BadFileCase {
    const char* name;
    // A std::string and not a char pointer, since some contents hold zero bytes. Such a case must
    // give its length, as `binary_bytes` does with 4, or append the zero as a character; a plain
    // literal would end at the first zero.
    std::string content;
    const char* place;    // a part of the message naming the place
    const char* problem;  // a part of the message naming what is wrong
};

// GoogleTest prints a failing test's parameter through this operator; the name says more than a
// dump of the struct's bytes would.
std::ostream& operator<<(std::ostream& out, const BadFileCase& c) { return out << c.name; }

// Byte positions in messages count from 1: the document `{"drawing": 1, "objects": []}` is 29
// bytes long and a space or line feed is the 30th, so what follows is "byte 31". Number cases sit
// just past their edge: 32768 is one above the 16-bit range, -2147483649 one below the 32-bit
// range, and handle 10000000000000000, a 1 and sixteen zeros in hexadecimal, is 2^64. Handles
// compare by value, so "01f" repeats "1F". A place includes "(handle 1F)" once the handle could be
// read; faults in the handle itself have the index alone.
const BadFileCase kBadFiles[] = {
    // The control: the harness must see a good file load.
    {"control_good_file", drawingWith(lineWith("[[1001, \"PE_URL\"], [1000, \"x\"]]")), "", ""},

    {"empty_file", "", "not JSON", "parse error"},
    {"not_json", "{\"drawing\": 1,", "not JSON", "parse error"},
    {"binary_bytes", std::string("\0\xff\xfe{", 4), "not JSON", "byte 1 is a zero byte"},
    {"number_beyond_double", "{\"drawing\": 1e400, \"objects\": []}", "not JSON", "1e400"},
    {"document_not_object", "[1]", "the document", "must be a JSON object"},
    {"text_after_document", "{\"drawing\": 1, \"objects\": []} {}", "after the document", "byte 31 is \"{\""},
    {"zero_byte_after_document", std::string("{\"drawing\": 1, \"objects\": []}\n") + '\0' + "{\"drawing\"",
     "after the document", "byte 31 is a zero byte"},
    {"unknown_top_field", "{\"drawing\": 1, \"objects\": [], \"layers\": []}", "the document", "unknown field \"layers\""},
    {"missing_version", "{\"objects\": []}", "the document", "\"drawing\" is missing"},
    {"wrong_version", "{\"drawing\": 2, \"objects\": []}", "\"drawing\"", "must be 1"},
    {"version_as_text", "{\"drawing\": \"1\", \"objects\": []}", "\"drawing\"", "must be 1"},
    {"missing_objects", "{\"drawing\": 1}", "the document", "\"objects\" is missing"},
    {"objects_not_array", "{\"drawing\": 1, \"objects\": {}}", "\"objects\"", "must be an array"},
    {"applications_not_array", drawingWith("", "\"PE_URL\""), "\"registeredApplications\"", "must be an array"},
    {"application_not_text", drawingWith("", "[7]"), "\"registeredApplications\"[0]", "must be a text"},
    {"application_bad_name", drawingWith("", "[\"PE URL\"]"), "\"registeredApplications\"[0]", "eBadApplicationName"},
    {"application_twice", drawingWith("", "[\"PE_URL\", \"PE_URL\"]"), "\"registeredApplications\"[1]", "listed twice"},
    {"object_not_object", drawingWith("1"), "objects[0]", "must be a JSON object"},
    {"unknown_object_field", drawingWith("{\"handle\": \"1F\", \"class\": \"OxDbLine\", \"colour\": 1}"), "objects[0]",
     "unknown field \"colour\""},
    {"missing_handle", drawingWith("{\"class\": \"OxDbLine\"}"), "objects[0]", "\"handle\" is missing"},
    {"handle_not_text", drawingWith("{\"handle\": 31, \"class\": \"OxDbLine\"}"), "objects[0], \"handle\"",
     "hexadecimal"},
    {"handle_not_hex", drawingWith("{\"handle\": \"1G\", \"class\": \"OxDbLine\"}"), "objects[0], \"handle\"",
     "hexadecimal"},
    {"handle_zero", drawingWith("{\"handle\": \"000\", \"class\": \"OxDbLine\"}"), "objects[0], \"handle\"", "non-zero"},
    {"handle_beyond_64_bits", drawingWith("{\"handle\": \"10000000000000000\", \"class\": \"OxDbLine\"}"),
     "objects[0], \"handle\"", "64 bits"},
    {"duplicate_key",
     drawingWith("{\"handle\": \"1F\", \"class\": \"OxDbLine\", \"extendedData\": [[1001, \"PE_URL\"], [1000, \"a\"]], "
                 "\"extendedData\": [[1001, \"PE_URL\"], [1000, \"b\"]]}"),
     "objects[0] (handle 1F)", "duplicate key \"extendedData\""},
    {"duplicate_handle",
     drawingWith("{\"handle\": \"1F\", \"class\": \"OxDbLine\"}, {\"handle\": \"01f\", \"class\": \"OxDbCircle\"}"),
     "objects[1] (handle 1F), \"handle\"", "duplicate handle, also objects[0]"},
    {"missing_class", drawingWith("{\"handle\": \"1F\"}"), "objects[0] (handle 1F)", "\"class\" is missing"},
    {"class_not_text", drawingWith("{\"handle\": \"1F\", \"class\": []}"), "objects[0] (handle 1F), \"class\"",
     "must be a text"},
    {"unknown_class", drawingWith("{\"handle\": \"1F\", \"class\": \"OxDbSpline\"}"), "objects[0] (handle 1F), \"class\"",
     "unknown class \"OxDbSpline\""},
    {"not_a_database_class", drawingWith("{\"handle\": \"1F\", \"class\": \"OxRxDictionary\"}"),
     "objects[0] (handle 1F), \"class\"", "not a database object class"},
    {"class_without_constructor", drawingWith("{\"handle\": \"1F\", \"class\": \"OxDbEntity\"}"),
     "objects[0] (handle 1F), \"class\"", "cannot be created"},
    {"name_on_a_line", drawingWith("{\"handle\": \"1F\", \"class\": \"OxDbLine\", \"name\": \"A\"}"),
     "objects[0] (handle 1F), \"name\"", "only a block definition"},
    {"name_not_text", drawingWith("{\"handle\": \"1F\", \"class\": \"OxDbBlockTableRecord\", \"name\": 1}"),
     "objects[0] (handle 1F), \"name\"", "must be a text"},
    {"name_with_zero", drawingWith("{\"handle\": \"1F\", \"class\": \"OxDbBlockTableRecord\", \"name\": \"A\\u0000B\"}"),
     "objects[0] (handle 1F), \"name\"", "without zero characters"},
    {"block_on_a_line", drawingWith("{\"handle\": \"1F\", \"class\": \"OxDbLine\", \"block\": \"1F\"}"),
     "objects[0] (handle 1F), \"block\"", "only a block reference"},
    {"block_not_handle", drawingWith("{\"handle\": \"1F\", \"class\": \"OxDbBlockReference\", \"block\": 5}"),
     "objects[0] (handle 1F), \"block\"", "handle of an object"},
    {"block_names_no_object", drawingWith("{\"handle\": \"1F\", \"class\": \"OxDbBlockReference\", \"block\": \"99\"}"),
     "objects[0] (handle 1F), \"block\"", "names no object of the drawing (handle 99)"},
    {"erased_not_boolean", drawingWith("{\"handle\": \"1F\", \"class\": \"OxDbLine\", \"erased\": 1}"),
     "objects[0] (handle 1F), \"erased\"", "true or false"},
    {"extended_data_not_array", drawingWith(lineWith("{}")), "objects[0] (handle 1F), \"extendedData\"",
     "[code, value] pairs"},
    {"item_not_pair", drawingWith(lineWith("[[1001]]")), "\"extendedData\"[0]", "must be a [code, value] pair"},
    {"code_not_integer", drawingWith(lineWith("[[\"1001\", \"PE_URL\"]]")), "\"extendedData\"[0]",
     "code must be an integer"},
    {"unknown_code", drawingWith(lineWith("[[1001, \"PE_URL\"], [1020, \"x\"]]")), "\"extendedData\"[1]",
     "unknown code 1020"},
    {"first_item_not_application", drawingWith(lineWith("[[1000, \"x\"]]")), "\"extendedData\"[0]",
     "must start with a 1001 item"},
    {"text_code_with_number", drawingWith(lineWith("[[1001, \"PE_URL\"], [1000, 5]]")), "\"extendedData\"[1]",
     "value of code 1000 must be a text"},
    {"real_code_with_text", drawingWith(lineWith("[[1001, \"PE_URL\"], [1040, \"1.5\"]]")), "\"extendedData\"[1]",
     "value of code 1040 must be a number"},
    {"int16_code_with_fraction", drawingWith(lineWith("[[1001, \"PE_URL\"], [1070, 1.5]]")), "\"extendedData\"[1]",
     "value of code 1070 must be an integer from -32768 to 32767"},
    {"int16_code_out_of_range", drawingWith(lineWith("[[1001, \"PE_URL\"], [1070, 32768]]")), "\"extendedData\"[1]",
     "from -32768 to 32767"},
    {"int32_code_out_of_range", drawingWith(lineWith("[[1001, \"PE_URL\"], [1071, -2147483649]]")),
     "\"extendedData\"[1]", "from -2147483648 to 2147483647"},
    {"point_of_two_numbers", drawingWith(lineWith("[[1001, \"PE_URL\"], [1010, [1, 2]]]")), "\"extendedData\"[1]",
     "point [x, y, z]"},
    {"application_not_registered", drawingWith(lineWith("[[1001, \"SURVEY\"], [1000, \"x\"]]")),
     "\"extendedData\"[0]", "application \"SURVEY\" is not registered"},
    {"application_part_twice", drawingWith(lineWith("[[1001, \"PE_URL\"], [1000, \"a\"], [1001, \"PE_URL\"], [1000, \"b\"]]")),
     "\"extendedData\"[2]", "second part"},
    {"application_part_empty", drawingWith(lineWith("[[1001, \"PE_URL\"]]")), "objects[0] (handle 1F), \"extendedData\"",
     "holds no items"},
    {"extended_data_over_limit",
     drawingWith(lineWith("[[1001, \"PE_URL\"], [1000, \"" + std::string(16400, 'x') + "\"]]")),
     "objects[0] (handle 1F), \"extendedData\"", "eExtendedDataTooLarge"},
};

// WithParamInterface adds just the parameter. TestWithParam would bring in a second
// ::testing::Test base beside the one OrmaCliTest already has.
class BadFile : public OrmaCliTest, public ::testing::WithParamInterface<BadFileCase> {};

// Runs a reading command and a writing one on the same file. For a bad file both must fail alike,
// with all of the explanation on standard error. The control goes through the same steps and must
// succeed, which shows that the refusals come from the contents and not from the way the commands
// are called.
TEST_P(BadFile, IsRefusedWithExitTwoAndAMessageAndIsNotWritten) {
    const BadFileCase& c = GetParam();
    const std::string file = writeScratch("drawing.json", c.content);
    // The control is recognised by its name, so renaming that entry in the table means changing
    // this text too; otherwise it would be expected to fail.
    const bool control = std::string(c.name) == "control_good_file";
    // Cut to 300 bytes because the case over the extended data limit holds a text of 16400
    // characters, which would flood a failure report.
    const FailureContext fileContext(c.content.substr(0, 300));
    // The order matters for the control: set may rewrite the file, so list reads it first, as the
    // case gave it. A refused file must reach set with its bytes unchanged by list.
    for (const char* command : {"list", "set"}) {
        const FailureContext commandContext(command);
        std::vector<std::string> arguments = {command, file};
        // set needs a handle and a link to be a complete command. Without them an exit status of 2
        // could come from the arguments instead of from the file.
        if (std::string(command) == "set") arguments.insert(arguments.end(), {"1F", "--link", "x"});
        arguments.push_back("--json");
        const ChildResult run = orma(arguments);
        if (control) {
            EXPECT_EQ(run.exitCode, 0) << describeRun(run);
            continue;
        }
        EXPECT_EQ(run.exitCode, 2) << describeRun(run);
        // Holds although --json was asked for: a failure gives no partial or empty JSON document
        // on standard output.
        EXPECT_EQ(run.out, "");
        // rfind with position 0 can match only at the start, so this tests that the message begins
        // with the program and the file, not merely that it mentions them.
        EXPECT_EQ(run.err.rfind("orma: " + file + ": ", 0), 0u) << "the message names the file\n" << run.err;
        EXPECT_NE(run.err.find(c.place), std::string::npos) << "the message names the place\n" << run.err;
        EXPECT_NE(run.err.find(c.problem), std::string::npos) << "the message names the problem\n" << run.err;
        // Compared as bytes and after each command, so even a rewrite that kept the meaning but
        // changed the spacing would fail.
        EXPECT_EQ(readBytes(file), c.content) << "a refused file is not written";
    }
}

// The case name becomes the end of the test's name. GoogleTest accepts letters, digits and
// underscores there and requires the names to be unique within the suite, so a new case must keep
// to that.
INSTANTIATE_TEST_SUITE_P(Orma, BadFile, ::testing::ValuesIn(kBadFiles),
                         [](const ::testing::TestParamInfo<BadFileCase>& info) { return std::string(info.param.name); });

// extended_data.json: three applications, every value type at its edges, texts with quotes,
// backslashes and non-ASCII characters, an erased object, a reference without a block, and
// handles at the top of the range, FFFFFFFFFFFFFFFF among them.
TEST_F(OrmaCliTest, LoadAndSaveKeepEverything) {
    const std::string file = copyFixture("extended_data.json");
    // Kept as a parsed value because the fixture's layout and key order need not be those orma
    // writes. Comparing json values ignores both, while the order of array items, and so of
    // objects and extended data, still counts.
    const json original = json::parse(readBytes(file));

    // Storing on 2C the hyperlink it already holds, as its last application's part, writes the
    // same record again: the saved drawing is the loaded one.
    const ChildResult same = orma({"set", file, "2C", "--link", "https://example.com/x"});
    ASSERT_EQ(same.exitCode, 0) << describeRun(same);
    // From here on the baseline is text that orma itself wrote, so later saves can be compared
    // byte for byte.
    const std::string firstSave = readBytes(file);
    EXPECT_EQ(json::parse(firstSave), original) << firstSave;
    ASSERT_EQ(orma({"set", file, "2C", "--link", "https://example.com/x"}).exitCode, 0);
    EXPECT_EQ(readBytes(file), firstSave) << "saving is stable";

    // The objects with the largest handles are read and written by them like any other.
    const ChildResult top = orma({"set", file, "FFFFFFFFFFFFFFFF", "--link", "at the top"});
    ASSERT_EQ(top.exitCode, 0) << describeRun(top);
    // The handle is asked for in lower case and, as checked below, reported in capitals: handles
    // are matched by value, not by spelling.
    const json links = document(orma({"list", file, "--object", "ffffffffffffffff", "--json"}))["hyperlinks"];
    // An assertion that stops the test, since links[0] on an empty constant array would be
    // undefined behaviour.
    ASSERT_EQ(links.size(), 1u) << links;
    EXPECT_EQ(links[0]["name"], "at the top");
    EXPECT_EQ(links[0]["handle"], "FFFFFFFFFFFFFFFF");
    // set without --link takes the object's hyperlink away again. Equality with the first save
    // shows that storing and then removing leaves no trace, such as a PE_URL item with nothing
    // after it.
    ASSERT_EQ(orma({"set", file, "FFFFFFFFFFFFFFFF"}).exitCode, 0);
    EXPECT_EQ(readBytes(file), firstSave);
    // Here the handle is a plain argument after the file, where the call above used --object; both
    // ways of choosing an object are covered. The neighbouring handle, one lower, must still give
    // its own link and not that of the top object.
    const json nearTop = document(orma({"list", file, "FFFFFFFFFFFFFFFE", "--json"}))["hyperlinks"];
    ASSERT_EQ(nearTop.size(), 1u) << nearTop;
    EXPECT_EQ(nearTop[0]["name"], "near the top");

    // A new record goes after the object's other applications, which stay as they were.
    ASSERT_EQ(orma({"set", file, "2B", "--link", "added"}).exitCode, 0);
    // The expected drawing starts from the loaded one and not from the latest save, so the
    // comparison below also proves that none of the earlier commands left a change behind.
    json expected = original;
    // A reference into `expected`, so the two appends change it in place. Each appends one [code,
    // value] pair as an array of two: 1001 opens the application's part and 1000 carries the
    // link's text. Reversed, the text would belong to the application before it.
    json& xdata = expected["objects"][1]["extendedData"];
    xdata.push_back({1001, "PE_URL"});
    xdata.push_back({1000, "added"});
    EXPECT_EQ(json::parse(readBytes(file)), expected);

    // No temporary file is left beside the target.
    EXPECT_FALSE(std::filesystem::exists(file + ".saving"));
}

// A drawing a Windows editor saved with a UTF-8 byte-order mark opens, and the next save writes
// it without the mark.
TEST_F(OrmaCliTest, AByteOrderMarkIsReadPastAndNotWrittenBack) {
    // The unmarked text serves twice: with the three bytes of the mark put before it as the input,
    // and from its own file as the reference for the count below.
    const std::string original = readBytes(fixturePath("sample.json"));
    const std::string file = writeScratch("marked.json", "\xEF\xBB\xBF" + original);
    const ChildResult count = orma({"count", file, "--json"});
    ASSERT_EQ(count.exitCode, 0) << describeRun(count);
    // Comparing with the unmarked file's count, rather than with a number written here, keeps the
    // test valid if the sample gains hyperlinks.
    EXPECT_EQ(document(count), document(orma({"count", fixturePath("sample.json"), "--json"})));
    const ChildResult set = orma({"set", file, "13", "--link", "https://example.com/marked"});
    ASSERT_EQ(set.exitCode, 0) << describeRun(set);
    const std::string saved = readBytes(file);
    // rfind from position 0 gives either 0 or npos, so "not npos" means that the very first byte
    // is the brace.
    EXPECT_NE(saved.rfind("{", 0), std::string::npos) << "the saved file starts with the document:\n" << saved;
    EXPECT_EQ(saved.find("\xEF\xBB\xBF"), std::string::npos) << "no byte-order mark is written";
    // Reading the saved file back shows that set stored its link in the marked drawing, and did
    // not merely rewrite the file without its mark.
    EXPECT_EQ(document(orma({"list", file, "13", "--json"}))["hyperlinks"][0]["name"], "https://example.com/marked");
}

// An erased object still counts: the classes add up to 1 + 2 + 2 + 1 + 1 = 7, the same as
// "objects", and the one under "erased" is among them. The readable form must give the same
// numbers, with "application" in the singular for one.
TEST_F(OrmaCliTest, InfoCountsObjectsPerClass) {
    const std::string file = copyFixture("sample.json");
    const ChildResult run = orma({"info", file, "--json"});
    EXPECT_EQ(run.exitCode, 0) << describeRun(run);
    EXPECT_EQ(document(run), (json{{"objects", 7},
                                   {"erased", 1},
                                   {"registeredApplications", 1},
                                   {"classes",
                                    {{"OxDbBlockTableRecord", 1},
                                     {"OxDbBlockReference", 2},
                                     {"OxDbLine", 2},
                                     {"OxDbCircle", 1},
                                     {"OxDbDictionary", 1}}}}));
    const ChildResult readable = orma({"info", file});
    EXPECT_NE(readable.out.find("7 objects (1 erased), 1 registered application"), std::string::npos) << readable.out;
}

// Checks chosen lines of the printed report and then the saved file through a separate run of
// list, so the second half depends on what reached the disk and not on the demo's own output.
TEST_F(OrmaCliTest, DemoShowsTheModuleAtWorkAndSavesItsDrawing) {
    const std::string file = (std::string(mScratch) + "/demo.json");
    const ChildResult demo = orma({"demo", "--save", file});
    ASSERT_EQ(demo.exitCode, 0) << describeRun(demo);
    EXPECT_EQ(demo.err, "");
    // Each text is searched for on its own, so their order in the output is not tested, but
    // spacing inside a line is. In the last one the doubled backslash stands for a backslash and
    // an n as two characters: the demo shows the line feed of the module's message in escaped
    // form.
    for (const char* line : {"Stored with setHyperlinkCollection:", "  21  OxDbBlockReference -> 1B WINDOW  1 hyperlink   eOk",
                             "        level 1  Door datasheet",
                             "5 hyperlinks (eOk); getHyperlinkCount 5, 2 with ignoreBlockDef; hasHyperlink true",
                             "status: eWrongObjectType (46), 1 hyperlink kept from the first",
                             "(the module printed \"\\noxdbOpenObject failed:\")"})
        EXPECT_NE(demo.out.find(line), std::string::npos) << "missing: " << line << "\n" << demo.out;

    // The saved drawing holds what the demo stored, and reads back the same through list.
    const ChildResult list = orma({"list", file, "--json"});
    EXPECT_EQ(list.exitCode, 0) << describeRun(list);
    const json links = document(list)["hyperlinks"];
    ASSERT_EQ(links.size(), 5u) << links;
    // The levels are gathered into one vector so that a failure shows the whole sequence. It
    // checks order as well as depth: 1, 2, 3, 3, 4 has two links on the third level, and links[3]
    // below is the second of them.
    std::vector<int> levels;
    for (const json& l : links) levels.push_back(l["nestingLevel"].get<int>());
    EXPECT_EQ(levels, (std::vector<int>{1, 2, 3, 3, 4}));
    EXPECT_EQ(links[3]["displayString"], "https://example.com/plans.pdf - page 4");
}

#if !defined(_WIN32)
// A file name is printed as given, but a control character in it reaches the terminal escaped,
// in every message and in what set prints.
TEST_F(OrmaCliTest, ControlCharactersOfFileNamesAreEscaped) {
    // The hexadecimal escape in this literal ends at the bracket, which is no hexadecimal digit; a
    // letter from a to f or a digit there would be taken into it. Windows allows no such
    // characters in file names, so the test is built for other platforms only.
    const std::string bad = writeScratch("bad\x1b[2J.json", "{\"drawing\": 1,");
    const ChildResult load = orma({"list", bad});
    EXPECT_EQ(load.exitCode, 2) << describeRun(load);
    // The one escape byte of the name must come out as the four characters \x1b, while "[2J",
    // being printable, stays as it is.
    EXPECT_EQ(load.err.rfind("orma: " + mScratch + "/bad\\x1b[2J.json: not JSON: ", 0), 0u) << load.err;

    const std::string good = writeScratch("good\n\x1b.json", readBytes(fixturePath("sample.json")));
    const ChildResult set = orma({"set", good, "13", "--link", "x"});
    EXPECT_EQ(set.exitCode, 0) << describeRun(set);
    // The line feed in the name is printed as a backslash and an n, so the message remains a
    // single line whose one real line feed is its last character.
    EXPECT_EQ(set.out, "stored 1 hyperlink on 13; saved " + mScratch + "/good\\n\\x1b.json\n");
    // Looks at both streams of both runs, so an escape byte that slipped through in some other
    // part of the output is found too.
    for (const ChildResult* run : {&load, &set})
        EXPECT_EQ((run->out + run->err).find('\x1b'), std::string::npos) << "an escape byte reached the terminal";
}
#endif

// The words NEW, TARGET and MISSING stand for paths that are known only once the scratch folder
// exists; the test replaces an argument that equals one of them as a whole. NEW is a name in that
// folder which no file has yet.
struct DemoSaveCase {
    const char* name;
    std::vector<std::string> arguments;  // after "demo"; TARGET is a file that exists, MISSING one in no folder
    int exitCode;
    const char* error;  // a part of standard error; empty for none
};

std::ostream& operator<<(std::ostream& out, const DemoSaveCase& c) { return out << c.name; }

// The file must be the second argument in a case that succeeds, because the test looks there to
// learn which file to read back. The two empty names cover both spellings, a separate empty
// argument and an equals sign with nothing after it.
const DemoSaveCase kDemoSaves[] = {
    {"new_file", {"--save", "NEW"}, 0, ""},
    {"existing_file", {"--save", "TARGET"}, 2, "exists; --force replaces it"},
    {"existing_file_forced", {"--save", "TARGET", "--force"}, 0, ""},
    {"folder_that_does_not_exist", {"--save", "MISSING"}, 2, "cannot save there: the folder "},
    {"empty_name", {"--save", ""}, 2, "--save needs a file name"},
    {"empty_name_with_equals", {"--save="}, 2, "--save needs a file name"},
};

class DemoSave : public OrmaCliTest, public ::testing::WithParamInterface<DemoSaveCase> {};

// demo --save writes a new file, replaces one only with --force, and when it cannot save prints
// nothing on standard output and writes nothing.
TEST_P(DemoSave, SavesAllOrPrintsAndWritesNothing) {
    const DemoSaveCase& c = GetParam();
    // Written in every case, even where the command doesn't name it, so the failing cases can
    // check that it kept its contents. It is valid JSON but no drawing, which matters for the
    // check after a forced save.
    const std::string target = writeScratch("precious.json", "{\"precious\": true}");
    const std::string fresh = mScratch + "/new.json";
    std::vector<std::string> arguments = {"demo"};
    for (const std::string& a : c.arguments)
        arguments.push_back(a == "TARGET" ? target : a == "NEW" ? fresh : a == "MISSING" ? mScratch + "/no-such-folder/x.json" : a);
    const ChildResult run = orma(arguments);
    EXPECT_EQ(run.exitCode, c.exitCode) << describeRun(run);
    if (c.exitCode == 0) {
        EXPECT_NE(run.out.find("Saved the sample drawing to"), std::string::npos) << run.out;
        // Works because --save comes first and its value second in the successful cases. Anything
        // but NEW there is taken to be the existing file.
        const std::string saved = c.arguments[1] == "NEW" ? fresh : target;
        // The count proves that a drawing was saved: in the forced case the old contents would
        // have been refused as a drawing, so reading five hyperlinks means that they were
        // replaced.
        EXPECT_EQ(document(orma({"count", saved, "--json"}))["count"], 5);
        return;
    }
    EXPECT_EQ(run.out, "") << "nothing printed before the failure";
    EXPECT_NE(run.err.find(c.error), std::string::npos) << describeRun(run);
    // The table's text for this case stops at "the folder " because the path after it differs from
    // run to run. The end of the message is checked here, so that the folder, and not the file, is
    // what it calls missing.
    if (std::find(c.arguments.begin(), c.arguments.end(), "MISSING") != c.arguments.end()) {
        EXPECT_NE(run.err.find("no-such-folder does not exist"), std::string::npos) << "the folder is named as missing\n"
                                                                                   << run.err;
    }
    // These checks apply to each failing case, whichever path it named: the existing file is
    // intact, the absent folder was not created to make room for the save, and no new drawing
    // appeared.
    EXPECT_EQ(readBytes(target), "{\"precious\": true}");
    EXPECT_FALSE(std::filesystem::exists(mScratch + "/no-such-folder"));
    EXPECT_FALSE(std::filesystem::exists(fresh));
}

// As for BadFile, the case names end the test names, so they must be unique and made of letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Orma, DemoSave, ::testing::ValuesIn(kDemoSaves),
                         [](const ::testing::TestParamInfo<DemoSaveCase>& info) { return std::string(info.param.name); });

}  // namespace
