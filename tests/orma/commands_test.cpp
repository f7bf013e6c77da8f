// orma's list, count, has and set through its command line: the selection forms, the JSON
// documents, exit statuses 0, 1 and 2, and what reaches standard output and standard error.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <ostream>
#include <utility>

#include "orma_runner.h"

namespace {

using nlohmann::json;

// sample.json: 10 block definition DOOR (door.pdf, "Door datasheet"); 11 reference to it;
// 12 reference to it with "ref-link"; 13 line ("line-link", sub-location "sub"); 14 circle;
// 15 erased line; 16 dictionary ("dict-link").
// The definition's hyperlink, reached from `readFrom` (the definition itself when read alone).
json door(int level, const std::string& readFrom) {
    // Only the level and `readFrom` vary, because the hyperlink is the same stored one wherever it
    // is reached from: handle 10, index 0, block name DOOR. Read through reference 11 as the first
    // entity it is `door(1, "11")`; read alone, with `--object 10`, it is `door(0, "10")`. The
    // display text is the description, which takes the place of the name.
    return where(link("https://example.com/door.pdf", "Door datasheet", "", level, "Door datasheet"), "10", readFrom, 0,
                 "OxDbBlockTableRecord", "DOOR");
}
// The hyperlink is stored on the reference itself, so the handle and the object it was read from
// are both 12, and no block name is passed. With neither description nor sub-location, the display
// text is the name.
json refLink(int level) { return where(link("ref-link", "", "", level, "ref-link"), "12", "12", 0, "OxDbBlockReference"); }
// The display text has two parts here: with no description the name stands first, and the
// sub-location follows after " - ", giving "line-link - sub".
json lineLink(int level) { return where(link("line-link", "", "sub", level, "line-link - sub"), "13", "13", 0, "OxDbLine"); }

// Vectors, not JSON initializer lists: a list of one JSON value is read as that value by some
// compilers and as an array of it by others.
using Links = std::vector<json>;
using Messages = std::vector<std::string>;

// The explicit `json(...)` around both vectors keeps them arrays whatever their length: no
// hyperlinks gives `[]`, and one hyperlink gives an array of one rather than the bare object. Key
// order plays no part when two json objects are compared, so tests that care about the order match
// the raw output text instead.
json listDocument(int status, const char* name, const Links& hyperlinks, const Messages& messages = {}) {
    return {{"status", status}, {"statusName", name}, {"hyperlinks", json(hyperlinks)}, {"messages", json(messages)}};
}
// `count` is what was counted up to a failure, so it can be above 0 beside a failed status:
// counting 13 and the erased 15 expects status 22 with count 1.
json countDocument(int status, const char* name, int count, const Messages& messages = {}) {
    return {{"status", status}, {"statusName", name}, {"count", count}, {"messages", json(messages)}};
}
// The third key is a real JSON boolean, so an output of 0 or 1 would not compare equal to it.
json hasDocument(int status, const char* name, bool has, const Messages& messages = {}) {
    return {{"status", status}, {"statusName", name}, {"has", has}, {"messages", json(messages)}};
}

// The text starts with a line break and ends without one, and the "messages" array is expected to
// hold it exactly so. In the readable form the same text is expected on standard error with a line
// break after it.
const char kSetOpenFailed[] = "\noxdbOpenObject failed:";
// Expected when the definition behind a block reference cannot be opened, whereas the message
// above belongs to an object named in the set of handles.
const char kBlockOpenFailed[] = "\noxdbOpenObject of Block Definition failed:";

// One run that reads a drawing, with the document it must print. The test puts in the copied file
// and `--json` itself, so a row leaves both out.
struct ReadCase {
    // Becomes the last part of the test's name, so it must be unique in the table and made of
    // letters, digits and underscores, as GoogleTest requires.
    const char* name;
    const char* fixture;
    // Must hold at least the command: the printer reads element 0, and the test inserts the file
    // right after it.
    std::vector<std::string> arguments;  // the command, then what follows the file
    // 0 where the expected status is 0 and 1 where it is not. Status 2 belongs to faulty command
    // lines, which have a table of their own further down.
    int exitCode;
    json expected;
};

// GoogleTest uses this to show the parameter of a test; without it a struct is shown as raw bytes.
// It must stay in the namespace of `ReadCase` to be found. The row `list_one_only` prints as
// "list_one_only: orma list sample.json --one-only --json", close to a command line that can be
// tried by hand.
std::ostream& operator<<(std::ostream& out, const ReadCase& c) {
    out << c.name << ": orma " << c.arguments[0] << " " << c.fixture;
    // Starts at 1 because the command, element 0, already stands before the file name.
    for (std::size_t i = 1; i < c.arguments.size(); ++i) out << " " << c.arguments[i];
    return out << " --json";
}

// Levels in the expected hyperlinks run on through the whole walk, and an object takes one even
// when it has no hyperlink. For `list` on sample.json, 11 takes 0, its definition 1, 12 takes 2,
// the definition again 3, and 13 takes 4. With `--ignore-block-def` 12 and 13 move to 1 and 2. A
// definition that cannot be opened takes none, so in damaged.json handle 24 is at 3. There the
// status is that of the first failure, 46 from handle 21, although 23 fails later with 22.
const ReadCase kReadCases[] = {
    // Without handles: every entity that is not erased, in file order (11, 12, 13, 14).
    {"list_every_live_entity", "sample.json", {"list"}, 0,
     listDocument(0, "eOk", {door(1, "11"), refLink(2), door(3, "12"), lineLink(4)})},
    {"list_one_only", "sample.json", {"list", "--one-only"}, 0, listDocument(0, "eOk", {door(1, "11")})},
    {"list_ignore_block_def", "sample.json", {"list", "--ignore-block-def"}, 0,
     listDocument(0, "eOk", {refLink(1), lineLink(2)})},
    {"list_handles_in_given_order", "sample.json", {"list", "13", "11"}, 0,
     listDocument(0, "eOk", {lineLink(0), door(2, "11")})},
    {"list_same_handle_twice", "sample.json", {"list", "13", "013"}, 0,
     listDocument(0, "eOk", {lineLink(0), lineLink(1)})},
    {"list_object_reference", "sample.json", {"list", "--object", "12"}, 0,
     listDocument(0, "eOk", {refLink(0), door(1, "12")})},
    {"list_object_ignore_block_def", "sample.json", {"list", "--object", "12", "--ignore-block-def"}, 0,
     listDocument(0, "eOk", {refLink(0)})},
    {"list_object_one_only_from_block", "sample.json", {"list", "--object", "11", "--one-only"}, 0,
     listDocument(0, "eOk", {door(1, "11")})},
    {"list_object_block_definition", "sample.json", {"list", "--object", "10"}, 0, listDocument(0, "eOk", {door(0, "10")})},
    {"list_object_not_an_entity", "sample.json", {"list", "--object", "16"}, 0,
     listDocument(0, "eOk", {where(link("dict-link", "", "", 0, "dict-link"), "16", "16", 0, "OxDbDictionary")})},
    {"list_object_without_hyperlinks", "sample.json", {"list", "--object", "14"}, 0,
     listDocument(0, "eOk", Links{})},
    {"count_every_live_entity", "sample.json", {"count"}, 0, countDocument(0, "eOk", 4)},
    {"count_ignore_block_def", "sample.json", {"count", "--ignore-block-def"}, 0, countDocument(0, "eOk", 2)},
    {"count_object", "sample.json", {"count", "--object", "12"}, 0, countDocument(0, "eOk", 2)},
    {"has_every_live_entity", "sample.json", {"has"}, 0, hasDocument(0, "eOk", true)},
    {"has_entity_without_hyperlinks", "sample.json", {"has", "14"}, 0, hasDocument(0, "eOk", false)},
    {"has_object_ignore_block_def", "sample.json", {"has", "--object", "11", "--ignore-block-def"}, 0,
     hasDocument(0, "eOk", false)},

    // An erased object named by its handle is passed on: the module's open fails on it.
    {"list_erased_in_set", "sample.json", {"list", "13", "15", "14"}, 1,
     listDocument(22, "eWasErased", {lineLink(0)}, {kSetOpenFailed})},
    {"count_erased_in_set", "sample.json", {"count", "13", "15"}, 1, countDocument(22, "eWasErased", 1, {kSetOpenFailed})},
    {"has_erased_in_set", "sample.json", {"has", "15"}, 1, hasDocument(22, "eWasErased", false, {kSetOpenFailed})},
    {"list_non_entity_in_set", "sample.json", {"list", "13", "16"}, 1,
     listDocument(46, "eWrongObjectType", {lineLink(0)}, {kSetOpenFailed})},
    // --object on an object the host cannot open: its status, as a module status would be.
    {"list_object_erased", "sample.json", {"list", "--object", "15"}, 1,
     listDocument(22, "eWasErased", Links{})},
    {"count_object_erased", "sample.json", {"count", "--object", "15"}, 1, countDocument(22, "eWasErased", 0)},
    {"has_object_erased", "sample.json", {"has", "--object", "15"}, 1, hasDocument(22, "eWasErased", false)},

    // damaged.json: 20 line; 21 reference showing the line; 22 erased block definition;
    // 23 reference showing it; 24 line. The walk goes on past each failed block definition.
    {"list_damaged_references", "damaged.json", {"list"}, 1,
     listDocument(46, "eWrongObjectType",
                  {where(link("line-link", "", "", 0, "line-link"), "20", "20", 0, "OxDbLine"),
                   where(link("shows-a-line", "", "", 1, "shows-a-line"), "21", "21", 0, "OxDbBlockReference"),
                   where(link("after", "", "", 3, "after"), "24", "24", 0, "OxDbLine")},
                  {kBlockOpenFailed, kBlockOpenFailed})},
    {"list_object_erased_block_definition", "damaged.json", {"list", "--object", "23"}, 1,
     listDocument(22, "eWasErased", Links{}, {kBlockOpenFailed})},
};

// Joins the command line fixture, which supplies the helpers the test calls, with GoogleTest's
// parameter interface, which supplies `GetParam()`.
class ReadCommand : public OrmaCliTest, public ::testing::WithParamInterface<ReadCase> {};

// Builds the command line from the row, runs it on a private copy of the fixture and checks four
// things: the exit status, the document, an empty standard error and an unchanged file. The checks
// are all EXPECT, so one run reports everything that differs.
TEST_P(ReadCommand, PrintsItsDocumentAndExitStatus) {
    const ReadCase& c = GetParam();
    // The run works on a copy, so that the comparison at the end has an untouched original to hold
    // it against.
    const std::string file = copyFixture(c.fixture);
    std::vector<std::string> arguments = c.arguments;
    // The file goes between the command and the rest: `{"list", "13", "11"}` becomes `list FILE 13
    // 11`. `begin() + 1` is valid only because each row has at least its command.
    arguments.insert(arguments.begin() + 1, file);
    arguments.push_back("--json");
    const ChildResult run = orma(arguments);
    EXPECT_EQ(run.exitCode, c.exitCode) << describeRun(run);
    // Parsed values are compared here, not text, so spacing and key order are left to the tests
    // that match raw output.
    EXPECT_EQ(document(run), c.expected) << describeRun(run);
    EXPECT_EQ(run.err, "") << "with --json the module's prints go into \"messages\"";
    // Compares bytes rather than parsed JSON, so that a file saved again with the same content but
    // another layout would also be caught.
    EXPECT_EQ(readBytes(file), readBytes(fixturePath(c.fixture))) << "a read must not write the file";
}

// The last argument names each test after its row instead of its position, so a test can be picked
// with a filter such as `*list_one_only` and keeps its name when rows are added before it.
INSTANTIATE_TEST_SUITE_P(Orma, ReadCommand, ::testing::ValuesIn(kReadCases),
                         [](const ::testing::TestParamInfo<ReadCase>& info) { return std::string(info.param.name); });

// A hyperlink stored on the circle 14, the `index`th of its own.
json circleLink(const std::string& name, const std::string& description, const std::string& subLocation, int index,
                const std::string& display) {
    // The level is fixed at 0 because the circle is read alone with `--object 14`, which makes it
    // the first object of the walk. Handle and `readFrom` are equal since the hyperlink is its
    // own.
    return where(link(name, description, subLocation, 0, display), "14", "14", index, "OxDbCircle");
}

// Three `set` runs work on the same file, and each replaces what the circle held before. The reads
// at the end therefore see the third run's hyperlinks, and the order of the runs matters.
TEST_F(OrmaCliTest, SetThenListGivesTheStoredHyperlinks) {
    const std::string file = copyFixture("sample.json");
    // A `--description` or `--sub-location` belongs to the `--link` before it. Four links are
    // given: the first has a name alone, "b" has the description "B", "c" has the sub-location "C"
    // and an empty description, and the last has no text in any field. That last one is dropped,
    // hence 3 stored.
    const ChildResult set = orma({"set", file, "14", "--link", "https://a.example", "--link", "b", "--description", "B",
                                  "--link", "c", "--sub-location", "C", "--description", "", "--link", "",
                                  "--description", "", "--json"});
    // The output is compared as raw text, which also fixes the key order and the closing line
    // break. `json(file).dump()` quotes the path and escapes it as JSON needs, for instance the
    // backslashes of a Windows path.
    EXPECT_EQ(set.exitCode, 0) << describeRun(set);
    // What was stored and saved: the wholly empty hyperlink is not among the three.
    EXPECT_EQ(set.out, "{\"status\":0,\"statusName\":\"eOk\",\"handle\":\"14\",\"stored\":3,\"saved\":true,"
                       "\"file\":" + json(file).dump() + ",\"definitionHyperlinks\":0,\"messages\":[]}\n");
    // The empty link now stands between two others, which shows that dropping it does not cut off
    // those after it: "x" and "y" are both stored. Without `--json` the sentence has to explain
    // why fewer were stored than given.
    const ChildResult readable = orma({"set", file, "14", "--link", "x", "--link", "", "--link", "y"});
    EXPECT_EQ(readable.out, "stored 2 hyperlinks on 14 (a hyperlink without any text is not stored); saved " + file + "\n");
    // The circle holds "x" and "y" at this point, so the three hyperlinks are set again for the
    // reads below. This is an ASSERT because those reads would mean nothing if it failed.
    ASSERT_EQ(orma({"set", file, "14", "--link", "https://a.example", "--link", "b", "--description", "B", "--link", "c",
                    "--sub-location", "C"}).exitCode, 0);

    // The indexes run 0, 1, 2 in the order the links were given. The display text follows from the
    // fields: "b" shows its description "B", and "c", which has none, shows "c - C".
    const ChildResult list = orma({"list", file, "--object", "14", "--json"});
    EXPECT_EQ(list.exitCode, 0) << describeRun(list);
    // The wholly empty hyperlink is not stored.
    EXPECT_EQ(document(list), listDocument(0, "eOk",
                                           {circleLink("https://a.example", "", "", 0, "https://a.example"),
                                            circleLink("b", "B", "", 1, "B"), circleLink("c", "", "C", 2, "c - C")}));
    // The order of the keys is the documented one.
    EXPECT_EQ(list.out.rfind("{\"status\":0,\"statusName\":\"eOk\",\"hyperlinks\":[{\"handle\":\"14\",\"readFrom\":\"14\","
                             "\"index\":0,\"class\":\"OxDbCircle\",\"blockName\":null,\"name\":\"https://a.example\","
                             "\"description\":\"\",\"subLocation\":\"\",\"nestingLevel\":0,\"isOutermost\":true,"
                             "\"displayString\":\"https://a.example\"},",
                             0),
              0u)
        << list.out;

    // The count agrees with the three hyperlinks listed, and both this document and the one for
    // `has` are matched as whole lines of raw text to fix their key order too.
    const ChildResult count = orma({"count", file, "--object", "14", "--json"});
    EXPECT_EQ(count.out, "{\"status\":0,\"statusName\":\"eOk\",\"count\":3,\"messages\":[]}\n");
    const ChildResult has = orma({"has", file, "--object", "14", "--json"});
    EXPECT_EQ(has.out, "{\"status\":0,\"statusName\":\"eOk\",\"has\":true,\"messages\":[]}\n");
}

// `set` with a handle and no `--link` means an empty list, which clears the object. The test looks
// at the result twice: through `list`, and in the saved file itself, since a record left behind
// empty would look the same to `list`.
TEST_F(OrmaCliTest, SetWithoutLinksRemovesTheHyperlinksAndTheirRecord) {
    const std::string file = copyFixture("sample.json");
    const ChildResult set = orma({"set", file, "13"});
    EXPECT_EQ(set.exitCode, 0) << describeRun(set);
    EXPECT_NE(set.out.find("removed the hyperlinks of 13"), std::string::npos) << set.out;
    EXPECT_EQ(document(orma({"list", file, "--object", "13", "--json"})), listDocument(0, "eOk", Links{}));
    // Parses the file directly rather than through orma, to see what was really written.
    const json saved = json::parse(readBytes(file));
    // Makes sure that index 3 is still the line: the objects stand in file order 10, 11, 12, 13.
    // Without this check the next one could pass by looking at another object that never had the
    // key.
    EXPECT_EQ(saved["objects"][3]["handle"], "13");
    // The key itself must be gone, not merely hold an empty array.
    EXPECT_FALSE(saved["objects"][3].contains("extendedData")) << saved["objects"][3];
}

// Handle 15 is in the drawing but erased. That is a failed status with exit status 1 and a full
// document, unlike a handle the drawing does not have at all, which is a fault of the command line
// and exits with 2.
TEST_F(OrmaCliTest, SetOnAnObjectThatCannotBeOpenedReportsItsStatusAndWritesNothing) {
    const std::string file = copyFixture("sample.json");
    const ChildResult set = orma({"set", file, "15", "--link", "x", "--json"});
    EXPECT_EQ(set.exitCode, 1) << describeRun(set);
    // The expected object stands in parentheses because EXPECT_EQ is a macro: commas inside braces
    // alone would be taken as separating its arguments. `messages` is an empty array here, as with
    // `--object` on the same erased handle; the status alone tells of the failure.
    EXPECT_EQ(document(set), (json{{"status", 22}, {"statusName", "eWasErased"}, {"handle", "15"}, {"stored", 0},
                                   {"saved", false}, {"file", file}, {"definitionHyperlinks", 0},
                                   {"messages", json::array()}}));
    // Checks the file itself, so that `"saved": false` in the document is not taken on its word.
    EXPECT_EQ(readBytes(file), readBytes(fixturePath("sample.json")));
}

TEST_F(OrmaCliTest, ReadableListShowsTableSummaryAndStatusAndSendsModulePrintsToStandardError) {
    const std::string file = copyFixture("sample.json");
    // Naming 12 alone gives two rows, its own hyperlink and the one of the definition it shows,
    // yet the summary says "from 1 object": the definition is not counted as an object of its own.
    const ChildResult ok = orma({"list", file, "12"});
    EXPECT_EQ(ok.exitCode, 0) << describeRun(ok);
    // Matching the whole table fixes the column widths: a column is as wide as its longest cell,
    // plus two spaces. The longest name, the 28 characters of the door's address, puts
    // "description" 30 columns after the start of "name". The block cell is blank for 12, which is
    // not a definition.
    EXPECT_EQ(ok.out,
              "handle  index  block  read from  level  name                          description     sub-location  display text\n"
              "12      0             12         0      ref-link                                                    ref-link\n"
              "10      0      DOOR   12         1      https://example.com/door.pdf  Door datasheet                Door datasheet\n"
              "2 hyperlinks from 1 object\n");
    EXPECT_EQ(ok.err, "");

    // The erased 15 comes last, so the hyperlink of 13 has already been read when the failure
    // occurs.
    const ChildResult failed = orma({"list", file, "13", "15"});
    EXPECT_EQ(failed.exitCode, 1) << describeRun(failed);
    EXPECT_NE(failed.out.find("line-link - sub"), std::string::npos) << failed.out;
    // The row read before the failure is kept, and the summary counts both objects asked for,
    // although one could not be opened. A single hyperlink is written without the plural "s". The
    // status line appears only in this failed run; the successful table above ends with its
    // summary.
    EXPECT_NE(failed.out.find("1 hyperlink from 2 objects\nstatus: eWasErased (22)\n"), std::string::npos) << failed.out;
    // Without `--json` there is no "messages" array, so the module's print goes to standard error,
    // which keeps the table on standard output free of it.
    EXPECT_EQ(failed.err, "\noxdbOpenObject failed:\n");
}

// A drawing's texts reach the terminal escaped, one row per hyperlink, and columns line up by
// the columns the characters take, not by their bytes.
TEST_F(OrmaCliTest, ReadableTableEscapesControlCharactersAndAlignsWideCharacters) {
    const std::string file = writeScratch(
        "texts.json",
        "{\"drawing\": 1, \"registeredApplications\": [\"PE_URL\"], \"objects\": ["
        "{\"handle\": \"1\", \"class\": \"OxDbLine\", \"extendedData\": [[1001, \"PE_URL\"],"
        " [1000, \"\u56f3\u9762.pdf\"], [1002, \"{\"], [1000, \"two\\nlines\"], [1002, \"}\"],"
        " [1000, \"\\u001b[31mred\"], [1002, \"{\"], [1000, \"\"], [1000, \"x\"], [1002, \"}\"]]}]}");
    const ChildResult run = orma({"list", file});
    EXPECT_EQ(run.exitCode, 0) << describeRun(run);
    // The widest name is the escaped `\x1b[31mred` with 11 columns. The other name has two
    // characters that take two columns each and four that take one, 8 in all, so 5 spaces follow
    // it to reach 13. Padding by its 10 bytes would give 3 spaces and shift the rest of the row by
    // two columns.
    EXPECT_EQ(run.out,
              "handle  index  block  read from  level  name         description  sub-location  display text\n"
              "1       0             1          0      \xe5\x9b\xb3\xe9\x9d\xa2.pdf     two\\nlines                 two\\nlines\n"
              "1       1             1          0      \\x1b[31mred               x             \\x1b[31mred - x\n"
              "2 hyperlinks from 1 object\n");
    // --json gives the texts exactly.
    const json links = document(orma({"list", file, "--json"}))["hyperlinks"];
    // Must be an ASSERT: the lines below index the first two elements, which have to exist.
    ASSERT_EQ(links.size(), 2u);
    // This is a real line break, where the table shows a backslash and an "n": escaping belongs to
    // the readable output, not to the stored text.
    EXPECT_EQ(links[0]["description"], "two\nlines");
    EXPECT_EQ(links[1]["name"], "\x1b[31mred");
}

// A value given with "=" is the value, also when it is empty: "--description=" is an empty
// description, and the argument after it is not taken in its place.
TEST_F(OrmaCliTest, AnEmptyValueGivenWithEqualsIsEmpty) {
    // Starts from the circle, which has no hyperlinks in the fixture, so the two listed afterwards
    // can come only from this `set`.
    const std::string file = copyFixture("sample.json");
    // If the empty description took the next argument, the first link would be described as
    // "--sub-location=loc" and lose its sub-location. The second link shows the other use of "=":
    // "--y" and "--z" are accepted as values although they look like options. Its display text is
    // the description, "--z".
    const ChildResult set = orma({"set", file, "14", "--link=x", "--description=", "--sub-location=loc", "--link=--y",
                                  "--description=--z"});
    EXPECT_EQ(set.exitCode, 0) << describeRun(set);
    EXPECT_EQ(document(orma({"list", file, "--object", "14", "--json"})),
              listDocument(0, "eOk", {circleLink("x", "", "loc", 0, "x - loc"), circleLink("--y", "--z", "", 1, "--z")}));
}

TEST_F(OrmaCliTest, VersionNamesOrmaAndTheModulesApiVersion) {
    // `--version` loads the hyperlink module in order to report on it, as the usage case where the
    // module is a folder also shows, so this test needs a module that can be loaded.
    const ChildResult run = orma({"--version"});
    EXPECT_EQ(run.exitCode, 0) << describeRun(run);
    // `rfind(text, 0)` can match at position 0 alone, so a result of 0 means that the output
    // starts with the text. The line break in it keeps a longer version such as 1.0.01 from
    // passing.
    EXPECT_EQ(run.out.rfind("orma 1.0.0\n", 0), 0u) << run.out;
#if defined(_WIN32)
    // The application manifest's code page is granted: wine 8 honours it as Windows 10 does.
    EXPECT_NE(run.out.find("\nprocess code page 65001 (UTF-8)\n"), std::string::npos) << run.out;
#endif
    // The module's lines are searched for anywhere in the output, so further lines may come
    // between them without breaking the test.
    EXPECT_NE(run.out.find("oxhyperlinks"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find(": API version 15.0\n"), std::string::npos) << run.out;
    EXPECT_EQ(run.err, "");
}

// A path that starts with "/" is a path (on Windows, one on the current drive), not an option.
TEST_F(OrmaCliTest, APathThatStartsWithASlashIsAPath) {
    // Not const, because the Windows branch puts another copy in its place. Elsewhere the path of
    // the scratch copy is used as it is.
    std::string file = copyFixture("sample.json");
    std::string path = file;
#if defined(_WIN32)
    // A copy in the current folder, named without its drive: "/folder/file". (wine takes such a
    // name as a path of its drive Z:, the Unix root, where the build's folders are too.)
    namespace fs = std::filesystem;
    // The name is taken from the last part of the test's scratch folder, so that the copy can be
    // told from those of tests with another scratch folder.
    file = (fs::current_path() / fs::path(mScratch).filename()).string() + ".json";
    // Overwriting is allowed so that a copy left by an interrupted run does not make this one
    // fail.
    fs::copy_file(fixturePath("sample.json"), file, fs::copy_options::overwrite_existing);
    // `relative_path()` drops the drive and the root, and `generic_string()` writes forward
    // slashes: `C:\build\t.json` becomes `build/t.json`, and the next line makes it
    // `/build/t.json`.
    path = fs::path(file).relative_path().generic_string();
    path.insert(path.begin(), '/');
#endif
    // The premise of the test on each platform: a path without the leading slash would succeed
    // without proving anything.
    ASSERT_EQ(path[0], '/');
    const ChildResult run = orma({"count", path, "--json"});
#if defined(_WIN32)
    // This copy lies in the current folder, outside the scratch folder, so it is removed here, as
    // soon as the run no longer needs it.
    std::filesystem::remove(file);
#endif
    EXPECT_EQ(run.exitCode, 0) << path << "\n" << describeRun(run);
    // 4 is the same count as for the whole sample drawing in the table of reads, which shows that
    // the path led to the right file.
    EXPECT_EQ(document(run), countDocument(0, "eOk", 4));
}

// Texts of any script reach the drawing as given, are saved as UTF-8 and read back the same.
TEST_F(OrmaCliTest, TextsOutsideAsciiAreStoredAndSavedAsUtf8) {
    // The three texts take characters of two, three and four bytes in UTF-8, one text for each of
    // the hyperlink's fields, so a field handled differently from the others would show.
    const std::string file = copyFixture("sample.json");
    const std::string latin = "Plan \xc3\xbc \xc3\x9f\xc3\xa9";         // "Plan ü ßé"
    const std::string cjk = "\xe5\x9b\xb3\xe9\x9d\xa2 \xe3\x81\x82";  // "図面 あ"
    const std::string emoji = "\xf0\x9f\x93\x90";                     // U+1F4D0, beyond 16 bits
    const ChildResult set = orma({"set", file, "14", "--link", latin, "--description", cjk, "--sub-location", emoji});
    // An ASSERT, since everything after it reads what this run stored.
    ASSERT_EQ(set.exitCode, 0) << describeRun(set);
    const json links = document(orma({"list", file, "--object", "14", "--json"}))["hyperlinks"];
    ASSERT_EQ(links.size(), 1u) << links;
    EXPECT_EQ(links[0]["name"], latin);
    EXPECT_EQ(links[0]["description"], cjk);
    EXPECT_EQ(links[0]["subLocation"], emoji);
    const std::string saved = readBytes(file);
    for (const std::string& text : {latin, cjk, emoji})
        EXPECT_NE(saved.find("\"" + text + "\""), std::string::npos) << "saved as the same UTF-8\n" << saved;
    // The readable table prints them as they are.
    const ChildResult table = orma({"list", file, "--object", "14"});
    // Escaping in the table is for characters such as control characters; ordinary letters of
    // other scripts must come through unchanged.
    EXPECT_NE(table.out.find(latin), std::string::npos) << table.out;
    EXPECT_NE(table.out.find(cjk), std::string::npos) << table.out;
}

// A command line and the whole of what orma writes to standard error for it. DRAWING stands for
// the copied sample drawing and SCRATCH for the test's scratch folder, in the arguments and in
// the message alike.
struct UsageCase {
    // Ends up in the test's name as in `ReadCase`, with the same limits: unique, and letters,
    // digits and underscores only.
    const char* name;
    // The whole command line after the program's name. Unlike `ReadCase`, nothing is added to it,
    // so a row that needs the file must say DRAWING itself.
    std::vector<std::string> arguments;
    // Absent is not the same as empty: an empty string would ask for exit status 2 with nothing on
    // standard error, while no value asks for success.
    std::optional<std::string> error;  // none: the control, which must succeed
};

// Prints the row as written, with DRAWING and SCRATCH still in place, so the text does not change
// with the scratch folder. Arguments of up to 60 bytes are shown whole; one of 400 nines becomes
// its first 20 characters and "... (400 bytes)".
std::ostream& operator<<(std::ostream& out, const UsageCase& c) {
    out << c.name << ": orma";
    // An argument of many kilobytes is named by its start and size, so that test names stay short.
    for (const std::string& a : c.arguments)
        out << " " << (a.size() <= 60 ? a : a.substr(0, 20) + "... (" + std::to_string(a.size()) + " bytes)");
    return out;
}

// Shared by `--at=-1` and `--at -1`, which must give the same message: the second form shows that
// a negative number is taken as the option's value and not as an option.
const char kNegativeAt[] = "orma: --at -1: not an index (a whole number from 0)\n";
// The tail of a message. The rows put the option and the value before it, starting from a
// `std::string` because two character arrays cannot be joined with `+`.
const char kNotSeconds[] = ": not a number of seconds (a number from 0, such as 10 or 0.5)\n";
// The doubled backslash means that the message shows the bad byte as the four characters `\xff`;
// the raw byte itself is not written to the terminal.
const char kNotUtf8[] = "\"bad\\xff\": not UTF-8 text, and a drawing holds its texts as UTF-8\n";
const char kNoSuchDrawing[] = "orma: no-such-drawing.json: cannot open: No such file or directory\n";
// Holds DRAWING, so it matches real output only after `withPlaces` has put the path in.
const char kUnknown99[] = "orma: unknown handle 99: DRAWING has no object with that handle\n";

#if defined(_WIN32)
// A macro and not a constant, because the rows join it to the string literals around it at compile
// time. It must stay in step with the highest number of jobs orma accepts on the platform.
#define ORMA_MOST_JOBS "64"
#else
#define ORMA_MOST_JOBS "256"
#endif

// Messages are compared whole, so a change of wording in orma must be made here too. Numbers in
// them follow from the row. Object 13 has 1 hyperlink, so `--at` may be 0 or 1, and 2 is refused.
// With 1001 opening brackets, the one at character 1001 is the first beyond 1000 levels.
// `x{1000}y{1000}z{99000}` repeats to 101000 characters, already past the 100000 steps allowed.
// Positions count characters from 1 after C++ escapes are resolved: in `(x)\1` the backslash is
// character 4.
const UsageCase kUsageCases[] = {
    // Control: a right command line in the same place succeeds, and writes nothing either.
    {"control_a_right_command_line", {"list", "DRAWING", "13", "--json"}, std::nullopt},

    {"unknown_handle_in_set", {"list", "DRAWING", "13", "99", "--json"}, kUnknown99},
    {"unknown_object", {"count", "DRAWING", "--object", "9A"},
     "orma: unknown handle 9A: DRAWING has no object with that handle\n"},
    {"unknown_handle_to_set", {"set", "DRAWING", "99", "--link", "x"}, kUnknown99},
    {"not_a_handle", {"has", "DRAWING", "xyz"}, "orma: \"xyz\" is not a handle (a non-zero hexadecimal number)\n"},
    {"zero_handle", {"list", "DRAWING", "0"}, "orma: \"0\" is not a handle (a non-zero hexadecimal number)\n"},
    {"missing_file", {"list", "no-such-drawing.json"}, kNoSuchDrawing},
#if defined(ORMA_LINK_CHECK)
    {"check_unknown_handle", {"check", "DRAWING", "13", "99", "--json"}, kUnknown99},
    {"check_not_a_handle", {"check", "DRAWING", "x1"}, "orma: \"x1\" is not a handle (a non-zero hexadecimal number)\n"},
    {"check_base_is_missing", {"check", "DRAWING", "--base", "no-such-folder", "--json"},
     "orma: --base no-such-folder: No such file or directory\n"},
    {"check_base_is_a_file", {"check", "DRAWING", "--base", "DRAWING"}, "orma: --base DRAWING: not a folder\n"},
    {"check_missing_file", {"check", "no-such-drawing.json"}, kNoSuchDrawing},
    {"check_without_file", {"check"}, "orma: check needs FILE: the drawing file\n"},
    {"report_missing_file", {"report", "no-such-drawing.json", "-o", "x.html"}, kNoSuchDrawing},
    {"report_unknown_option", {"report", "DRAWING", "--json"},
     "orma: report: unknown option --json (orma report --help lists the options)\n"},
    {"report_output_without_value", {"report", "DRAWING", "-o"}, "orma: -o needs a value\n"},
    {"report_output_followed_by_an_option", {"report", "DRAWING", "-o", "--base", "SCRATCH"},
     "orma: -o needs a value, not \"--base\" (a value that starts with - is written --output=VALUE)\n"},
#endif
    {"description_before_link", {"set", "DRAWING", "13", "--description", "d"},
     "orma: --description must follow the --link it belongs to\n"},
    {"sub_location_twice", {"set", "DRAWING", "13", "--link", "a", "--sub-location", "s", "--sub-location", "t"},
     "orma: --sub-location given twice for the link \"a\"\n"},
    {"one_only_is_for_list", {"count", "DRAWING", "--one-only"},
     "orma: count: unknown option --one-only (orma count --help lists the options)\n"},
    {"object_and_handles", {"list", "DRAWING", "13", "--object", "14"},
     "orma: list: handles and --object cannot be given together\n"},
    // Every fault of the command line in orma's voice, naming the command, the option and
    // what it takes.
    {"unknown_command_near_one", {"lst", "DRAWING"}, "orma: unknown command \"lst\" (did you mean list?)\n"},
    {"unknown_command_with_letters_swapped", {"exprot", "DRAWING"},
     "orma: unknown command \"exprot\" (did you mean export?)\n"},
    {"unknown_command_near_none", {"frobnicate", "DRAWING"},
     "orma: unknown command \"frobnicate\" (orma --help lists the commands)\n"},
    {"unknown_command_after_orma_option", {"--module", "SCRATCH", "cont", "DRAWING"},
     "orma: unknown command \"cont\" (did you mean count?)\n"},
    {"unknown_option_near_one", {"list", "DRAWING", "--jsn"}, "orma: list: unknown option --jsn (did you mean --json?)\n"},
    {"unknown_option_of_orma", {"--verbose", "list", "DRAWING"},
     "orma: list: unknown option --verbose (orma list --help lists the options)\n"},
    {"argument_too_many", {"info", "DRAWING", "count"},
     "orma: info: unexpected argument \"count\" (orma info --help says what it takes)\n"},
    {"option_given_twice", {"list", "DRAWING", "--object", "13", "--object", "14"},
     "orma: list: --object is given 2 times; it takes one value\n"},
    {"flag_given_a_value", {"list", "DRAWING", "--json=abc"}, "orma: --json=abc: --json takes no value\n"},
    {"info_without_file", {"info"}, "orma: info needs FILE: the drawing file\n"},
    {"set_without_handle", {"set", "DRAWING"}, "orma: set needs HANDLE: the object's handle\n"},
    {"import_without_csv", {"import", "DRAWING"},
     "orma: import needs LINKS.csv: the CSV file of hyperlinks, as export --csv writes it\n"},
    {"no_command", {}, "orma: a command is required (orma --help lists them)\n"},
    {"module_not_found", {"--module", "no-such-module.bin", "list", "DRAWING"},
     "orma: cannot load the hyperlink module: cannot load module \"no-such-module.bin\": no such file "
     "(eModuleNotFound)\n"},
    {"module_is_a_folder", {"--module", "SCRATCH", "list", "DRAWING"},
     "orma: cannot load the hyperlink module: cannot load module \"SCRATCH\": it is a folder, not a module's file "
     "(eModuleNotFound)\n"},
    {"version_module_is_a_folder", {"--module", "SCRATCH", "--version"},
     "orma: cannot load the hyperlink module: cannot load module \"SCRATCH\": it is a folder, not a module's file "
     "(eModuleNotFound)\n"},
    // An option that needs a value names itself when the value is missing, rather than taking
    // the next option as its value or failing on a later argument.
    {"link_followed_by_an_option", {"set", "DRAWING", "13", "--link", "--description", "x"},
     "orma: --link needs a value, not \"--description\" (a value that starts with - is written --link=VALUE)\n"},
    {"description_last", {"set", "DRAWING", "13", "--link", "a", "--description"},
     "orma: --description needs a value\n"},
    {"object_followed_by_an_option", {"list", "DRAWING", "--object", "--json"},
     "orma: --object needs a value, not \"--json\" (a value that starts with - is written --object=VALUE)\n"},
    {"module_without_path", {"--module"}, "orma: --module needs a value\n"},
    // Windows-style options are not options: "/one-only" is a handle, and not one.
    {"windows_style_option", {"list", "DRAWING", "/one-only"},
     "orma: \"/one-only\" is not a handle (a non-zero hexadecimal number)\n"},
    // The commands that store.
    {"add_without_link", {"add", "DRAWING", "13"}, "orma: add needs --link NAME: the hyperlink's name (its target)\n"},
    {"add_without_any_text", {"add", "DRAWING", "13", "--link="},
     "orma: the hyperlink has no text (a name, a description or a sub-location), and a hyperlink without text is "
     "not stored\n"},
    {"add_past_the_end", {"add", "DRAWING", "13", "--link", "x", "--at", "2"},
     "orma: --at 2: object 13 has 1 hyperlink of its own, so the index is 0 to 1; DRAWING not written\n"},
    {"add_negative_index", {"add", "DRAWING", "13", "--link", "x", "--at=-1"}, kNegativeAt},
    // A negative number after an option is its value, which the option's check refuses.
    {"add_negative_index_as_next_argument", {"add", "DRAWING", "13", "--link", "x", "--at", "-1"}, kNegativeAt},
    {"remove_negative_index", {"remove", "DRAWING", "13", "--at", "-1"}, kNegativeAt},
    {"add_index_past_32_bits", {"add", "DRAWING", "13", "--link", "x", "--at", "99999999999999999999"},
     "orma: --at 99999999999999999999: too large for an index (at most 2147483647)\n"},
    {"add_index_with_a_fraction", {"add", "DRAWING", "13", "--link", "x", "--at", "1.5"},
     "orma: --at 1.5: not an index (a whole number from 0)\n"},
    {"add_index_empty", {"add", "DRAWING", "13", "--link", "x", "--at="},
     "orma: --at \"\": not an index (a whole number from 0)\n"},
    {"wait_not_a_number", {"add", "DRAWING", "13", "--link", "x", "--wait", "abc"}, (std::string("orma: --wait abc") + kNotSeconds)},
    {"wait_negative", {"set", "DRAWING", "13", "--wait=-1"}, (std::string("orma: --wait -1") + kNotSeconds)},
    {"wait_negative_as_next_argument", {"set", "DRAWING", "13", "--wait", "-0.5"},
     (std::string("orma: --wait -0.5") + kNotSeconds)},
    {"wait_not_a_number_nan", {"remove", "DRAWING", "13", "--at", "0", "--wait", "nan"},
     (std::string("orma: --wait nan") + kNotSeconds)},
    {"wait_infinite", {"import", "DRAWING", "DRAWING", "--wait", "inf"}, (std::string("orma: --wait inf") + kNotSeconds)},
    {"wait_past_any_number", {"demo", "--save", "SCRATCH/new.json", "--wait", std::string(400, '9')},
     "orma: --wait 99999999999999999999999999999...: too large a number of seconds\n"},
    {"wait_value_shortened", {"set", "DRAWING", "13", "--wait", "-" + std::string(400, '1')},
     (std::string("orma: --wait -1111111111111111111111111111...") + kNotSeconds)},
    // Counts and seconds with a range: the range said in words, never the parser's own text.
    {"jobs_zero", {"list", "DRAWING", "--jobs", "0"},
     "orma: --jobs 0: out of range for a number of jobs (a whole number from 1 to " ORMA_MOST_JOBS ")\n"},
    {"jobs_not_a_number", {"count", "DRAWING", "--jobs", "many"},
     "orma: --jobs many: not a number of jobs (a whole number from 1 to " ORMA_MOST_JOBS ")\n"},
    {"jobs_past_any_number", {"list", "DRAWING", "--jobs", "99999999999999999999999"},
     "orma: --jobs 99999999999999999999999: out of range for a number of jobs (a whole number from 1 to " ORMA_MOST_JOBS
     ")\n"},
    {"max_concurrency_zero", {"check", "DRAWING", "--online", "--max-concurrency", "0"},
     "orma: --max-concurrency 0: out of range for a number of requests (a whole number from 1 to 256)\n"},
    {"timeout_zero", {"check", "DRAWING", "--online", "--timeout", "0"},
     "orma: --timeout 0: out of range (from 0.001 to 3600 seconds)\n"},
    {"timeout_not_a_number", {"check", "DRAWING", "--online", "--timeout", "soon"},
     (std::string("orma: --timeout soon") + kNotSeconds)},
#if !defined(_WIN32)
    // Texts from the command line are UTF-8, as a drawing's are; the option that is not is named.
    // (On Windows arguments come from the wide command line, which holds no such bytes.)
    {"set_link_not_utf8", {"set", "DRAWING", "13", "--link", "bad\xff"}, (std::string("orma: --link ") + kNotUtf8)},
    {"set_description_not_utf8", {"set", "DRAWING", "13", "--link", "a", "--description", "bad\xff"},
     (std::string("orma: --description ") + kNotUtf8)},
    {"add_sub_location_not_utf8", {"add", "DRAWING", "13", "--link", "a", "--sub-location", "bad\xff"},
     (std::string("orma: --sub-location ") + kNotUtf8)},
    {"remove_link_not_utf8", {"remove", "DRAWING", "13", "--link", "bad\xff"}, (std::string("orma: --link ") + kNotUtf8)},
    {"replace_to_not_utf8", {"replace", "DRAWING", "--from", "ref-link", "--to", "bad\xff"},
     (std::string("orma: --to ") + kNotUtf8)},
#endif
    {"add_unknown_handle", {"add", "DRAWING", "99", "--link", "x"}, kUnknown99},
    {"remove_without_what", {"remove", "DRAWING", "13"}, "orma: remove needs --at INDEX or --link NAME\n"},
    {"remove_both", {"remove", "DRAWING", "13", "--at", "0", "--link", "x"},
     "orma: remove: --at and --link cannot be given together\n"},
    {"replace_without_to", {"replace", "DRAWING", "--from", "x"},
     "orma: replace needs --to TEXT: what replaces the match ($1, $& name the match with --regex)\n"},
    {"replace_prefix_and_regex", {"replace", "DRAWING", "--from", "x", "--to", "y", "--prefix", "--regex"},
     "orma: replace: --prefix and --regex cannot be given together\n"},
    {"replace_unknown_field", {"replace", "DRAWING", "--from", "x", "--to", "y", "--field", "title"},
     "orma: --field title: the field is name, description, sub-location or all\n"},
    {"replace_bad_expression", {"replace", "DRAWING", "--from", "(x", "--to", "y", "--regex"},
     "orma: --from: not a regular expression orma can use: the group ( is not closed with ) at character 1\n"},
    {"replace_back_reference", {"replace", "DRAWING", "--from", "(x)\\1", "--to", "y", "--regex"},
     "orma: --from: not a regular expression orma can use: back-references such as \\1 are not supported at "
     "character 4\n"},
    {"replace_look_ahead", {"replace", "DRAWING", "--from", "x(?=y)", "--to", "y", "--regex"},
     "orma: --from: not a regular expression orma can use: look-ahead, (?= and (?!, is not supported at character 2\n"},
    {"replace_named_group", {"replace", "DRAWING", "--from", "(?<n>x)", "--to", "y", "--regex"},
     "orma: --from: not a regular expression orma can use: named groups, (?<name>...), are not supported: use a group "
     "(...) and its number at character 1\n"},
    {"replace_nested_too_deep", {"replace", "DRAWING", "--from", std::string(1001, '(') + std::string(1001, ')'), "--to",
                                 "y", "--regex"},
     "orma: --from: not a regular expression orma can use: groups are nested more than 1000 levels deep at character "
     "1001\n"},
#if !defined(_WIN32)
    // 17,000 nested groups: a 34 KB argument, more than a Windows command line holds (32,767
    // characters).
    {"replace_nested_17000_levels", {"replace", "DRAWING", "--from", std::string(17000, '(') + std::string(17000, ')'),
                                     "--to", "y", "--regex"},
     "orma: --from: not a regular expression orma can use: groups are nested more than 1000 levels deep at character "
     "1001\n"},
#endif
    {"replace_expression_too_large", {"replace", "DRAWING", "--from", "x{1000}y{1000}z{99000}", "--to", "y", "--regex"},
     "orma: --from: not a regular expression orma can use: the expression is too large: it would compile to 101003 "
     "steps, more than 100000 (counted repetitions {n,m} repeat what they hold)\n"},
    // The construct the message quotes is shown as list shows texts.
    {"replace_disguising_character_in_the_expression", {"replace", "DRAWING", "--from", "\\\u202e", "--to", "y", "--regex"},
     "orma: --from: not a regular expression orma can use: unknown escape \\\\u{202e} at character 1\n"},
    {"replace_leaving_no_text", {"replace", "DRAWING", "--from", "ref-link", "--to="},
     "orma: the run would leave hyperlink 0 of object 12 without any text, and a hyperlink without text is not "
     "stored (orma remove takes a hyperlink away); DRAWING not written\n"},
    {"import_missing_file", {"import", "DRAWING", "no-such.csv"}, "orma: no-such.csv: cannot open: No such file or directory\n"},
};

// `text` with DRAWING and SCRATCH put in.
std::string withPlaces(std::string text, const std::string& file, const std::string& scratch) {
    // DRAWING is replaced first, then SCRATCH, so the second pass also goes over the drawing's
    // path just put in; that path must not contain the word SCRATCH. Within a pass the search
    // resumes after the inserted value, so a value holding the placeholder's own word cannot make
    // the loop run forever. "SCRATCH/new.json" becomes the scratch folder followed by "/new.json".
    // The first pair spells out its type so that the braces can be deduced as a list of pairs.
    for (const auto& [place, value] : {std::pair<std::string, std::string>{"DRAWING", file}, {"SCRATCH", scratch}})
        for (std::string::size_type at = text.find(place); at != std::string::npos; at = text.find(place, at + value.size()))
            text.replace(at, place.size(), value);
    return text;
}

// Takes its rows from `kUsageCases`, and uses the fixture's scratch folder both for the drawing's
// copy and for SCRATCH.
class UsageError : public OrmaCliTest, public ::testing::WithParamInterface<UsageCase> {};

// A wrong command line exits with 2, says exactly what is wrong, prints nothing on standard
// output and leaves the drawing as it was.
TEST_P(UsageError, ExitsWithTwoAndTheWholeMessageAndWritesNothing) {
    const UsageCase& c = GetParam();
    const std::string file = copyFixture("sample.json");
    // A copy, since the table is const and the paths put in belong to this one test.
    std::vector<std::string> arguments = c.arguments;
    for (std::string& a : arguments) a = withPlaces(a, file, mScratch);
    const ChildResult run = orma(arguments);
    // The control row goes through the same steps but must succeed. If it fails as well, the cause
    // lies in the setup, such as the program or the module, and not in the messages under test.
    if (!c.error) {
        EXPECT_EQ(run.exitCode, 0) << describeRun(run);
        EXPECT_NE(run.out, "");
        EXPECT_EQ(run.err, "");
    } else {
        EXPECT_EQ(run.exitCode, 2) << describeRun(run);
        EXPECT_EQ(run.out, "");
        // The expected text gets the same replacements as the arguments, so both name the same
        // paths. Equality rather than a search means that an extra line, such as a usage text
        // after the message, fails the test.
        EXPECT_EQ(run.err, withPlaces(*c.error, file, mScratch));
    }
    // Stands outside both branches because it holds for the control too, which only reads. It
    // matters most for rows such as `add_past_the_end` and `replace_leaving_no_text`, whose faults
    // show only once the drawing has been read.
    EXPECT_EQ(readBytes(file), readBytes(fixturePath("sample.json")));
}

// Without this function the tests would be numbered by their position, and the rows inside `#if`
// would shift those numbers between platforms and builds.
INSTANTIATE_TEST_SUITE_P(Orma, UsageError, ::testing::ValuesIn(kUsageCases),
                         [](const ::testing::TestParamInfo<UsageCase>& info) { return std::string(info.param.name); });

}  // namespace
