// orma's commands that change hyperlinks, through its command line: add and remove on one
// object, set on a block reference, replace over a whole drawing, export and import. Each
// either stores and saves all it reports, or writes nothing.
#include <gtest/gtest.h>

#include <ostream>
#include <set>

#include "drawing/drawing_edit.h"
#include "orma_runner.h"
#include "testing/failure_context.h"

namespace {

using nlohmann::json;
using Args = std::vector<std::string>;

// sample.json: 10 block definition DOOR (door.pdf, "Door datasheet"); 11 reference to it;
// 12 reference to it with "ref-link"; 13 line ("line-link", sub-location "sub"); 14 circle;
// 15 erased line ("erased-link"); 16 dictionary ("dict-link").

class EditCommand : public OrmaCliTest {
protected:
    // The hyperlinks of a `list --json` run as [name, description, subLocation] triples.
    static json triplesOf(const ChildResult& list) {
        // Starting from an explicit empty array matters: a default json value is null, so an
        // object without hyperlinks would give null and would not compare equal to the
        // json::array() the cases expect.
        json triples = json::array();
        const json doc = document(list);
        // Each hyperlink becomes a plain array in a fixed order, so line-link in sub-location sub
        // becomes ["line-link", "", "sub"]. The order of the triples is the order the list run
        // printed, which lets the tests check positions as well as texts.
        for (const json& link : doc["hyperlinks"])
            triples.push_back({link["name"], link["description"], link["subLocation"]});
        return triples;
    }
    // Reads the hyperlinks back through a separate run of list, so what is compared is what the
    // file holds and not what the editing command said of itself. With --ignore-block-def a
    // reference shows just its own hyperlinks: 11 gives an empty array, although its definition 10
    // has one.
    json own(const std::string& file, const std::string& handle) const {
        return triplesOf(orma({"list", file, "--object", handle, "--ignore-block-def", "--json"}));
    }
};

// One run of add and the state it must leave. The expected triples hold all the object's own
// hyperlinks, not just the new one, so a case also fails when an older hyperlink is lost or moved.
struct AddCase {
    const char* name;
    Args arguments;  // after "add FILE"
    const char* handle;
    json own;       // the object's own hyperlinks afterwards
    int index;      // where the new one went
};

// GoogleTest prints a parameter through this operator when a case fails, so the message gives the
// case's name instead of a dump of the struct.
std::ostream& operator<<(std::ostream& out, const AddCase& c) { return out << c.name; }

// Object 13 starts with one hyperlink, so without --at the new one gets index 1, --at 0 pushes
// line-link to index 1, and --at 1, equal to the count, still means the end. Objects 14 and 11
// start with none of their own, so theirs gets index 0. The cases also cover both spellings of an
// option, "--at 0" and "--at=0".
const AddCase kAdds[] = {
    {"after_the_last", {"13", "--link", "new", "--description", "D"}, "13",
     json::array({{"line-link", "", "sub"}, {"new", "D", ""}}), 1},
    {"before_the_first", {"13", "--link", "new", "--sub-location", "S", "--at", "0"}, "13",
     json::array({{"new", "", "S"}, {"line-link", "", "sub"}}), 0},
    {"at_the_end_by_index", {"13", "--link=new", "--at=1"}, "13", json::array({{"line-link", "", "sub"}, {"new", "", ""}}),
     1},
    {"description_only", {"14", "--link=", "--description", "just text"}, "14", json::array({{"", "just text", ""}}), 0},
    // The definition's hyperlink is not copied onto the reference.
    {"on_a_reference", {"11", "--link", "mine"}, "11", json::array({{"mine", "", ""}}), 0},
    {"on_a_definition", {"10", "--link", "second"}, "10",
     json::array({{"https://example.com/door.pdf", "Door datasheet", ""}, {"second", "", ""}}), 1},
    {"on_an_object_that_is_no_entity", {"16", "--link", "d2", "--at", "0"}, "16",
     json::array({{"d2", "", ""}, {"dict-link", "", ""}}), 0},
};

// The parameter comes in through WithParamInterface and not TestWithParam, because EditCommand
// already brings the GoogleTest fixture base and TestWithParam would add a second one.
class AddCommand : public EditCommand, public ::testing::WithParamInterface<AddCase> {};

// Checks the result twice: first the report the command prints, then the file as a later run reads
// it.
TEST_P(AddCommand, PutsOneHyperlinkAmongTheOwnAndSaves) {
    const AddCase& c = GetParam();
    const std::string file = copyFixture("sample.json");
    Args arguments = {"add", file};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    arguments.push_back("--json");
    const ChildResult run = orma(arguments);
    ASSERT_EQ(run.exitCode, 0) << describeRun(run);
    // Of the objects in the table just 11 is a block reference, so it is the one case that must
    // count a hyperlink of its definition, the one on 10.
    const bool reference = std::string(c.handle) == "11";
    // The whole document is compared, so an added, missing or renamed key fails the case too. The
    // stored count is of all hyperlinks the object now holds: adding to 13 gives 2, although one
    // was added.
    EXPECT_EQ(document(run), (json{{"status", 0}, {"statusName", "eOk"}, {"handle", c.handle},
                                   {"stored", c.own.size()}, {"saved", true}, {"file", file}, {"index", c.index},
                                   {"definitionHyperlinks", reference ? 1 : 0}, {"messages", json::array()}}));
    EXPECT_EQ(own(file, c.handle), c.own);
}

// GoogleTest accepts only letters, digits and underscores in these names and wants them unique
// within the suite, which is why the name fields are written like identifiers.
INSTANTIATE_TEST_SUITE_P(Orma, AddCommand, ::testing::ValuesIn(kAdds),
                         [](const ::testing::TestParamInfo<AddCase>& info) { return std::string(info.param.name); });

// Object 12 begins with ref-link, so one more makes 2. The second line of output counts apart from
// that: it is about the hyperlink of definition 10, which the command leaves alone and which 12
// goes on showing.
TEST_F(EditCommand, AddSaysWhatItStoredAndThatAReferenceStillShowsItsDefinition) {
    const std::string file = copyFixture("sample.json");
    const ChildResult run = orma({"add", file, "12", "--link", "https://example.com/a b", "--at", "0"});
    EXPECT_EQ(run.exitCode, 0) << describeRun(run);
    EXPECT_EQ(run.out, "added hyperlink 0 to 12, which holds 2 hyperlinks; saved " + file +
                           "\n12 still shows 1 hyperlink of its block definition 10 DOOR\n");
}

// The first argument must be the object's handle, because the test takes it from there to read the
// object back; there is no separate field for it as in AddCase.
struct RemoveCase {
    const char* name;
    const char* fixture;
    Args arguments;  // after "remove FILE"
    int exitCode;
    int removed;
    json own;  // of the object afterwards
};

std::ostream& operator<<(std::ostream& out, const RemoveCase& c) { return out << c.name; }

// twice.json: 20 line with "a", "b", "a", "c".
const RemoveCase kRemoves[] = {
    {"at_index", "twice.json", {"20", "--at", "1"}, 0, 1, json::array({{"a", "", ""}, {"a", "", ""}, {"c", "", ""}})},
    {"at_the_first", "twice.json", {"20", "--at=0"}, 0, 1, json::array({{"b", "", ""}, {"a", "", ""}, {"c", "", ""}})},
    {"every_one_by_name", "twice.json", {"20", "--link", "a"}, 0, 2, json::array({{"b", "", ""}, {"c", "", ""}})},
    {"the_last_one", "sample.json", {"13", "--link", "line-link"}, 0, 1, json::array()},
    {"no_such_name", "twice.json", {"20", "--link", "z"}, 1, 0,
     json::array({{"a", "", ""}, {"b", "", ""}, {"a", "", ""}, {"c", "", ""}})},
    {"index_past_the_end", "twice.json", {"20", "--at", "4"}, 1, 0,
     json::array({{"a", "", ""}, {"b", "", ""}, {"a", "", ""}, {"c", "", ""}})},
    // A reference's definition's hyperlinks are not its own: there is nothing to remove.
    {"definition_link_on_a_reference", "sample.json", {"11", "--link", "https://example.com/door.pdf"}, 1, 0,
     json::array()},
};

// Joins the command-line fixture and the parameter in the same way as AddCommand.
class RemoveCommand : public EditCommand, public ::testing::WithParamInterface<RemoveCase> {};

// Covers both ways to choose, by index and by name. A name takes away each hyperlink that has it,
// so "a" on object 20 removes 2 and leaves "b" and "c" in their order.
TEST_P(RemoveCommand, RemovesWhatItNamesOrWritesNothing) {
    const RemoveCase& c = GetParam();
    // twice.json is written from the text here, and any other fixture name is copied from the
    // fixtures. The four plain texts after PE_URL, with no group in braces after them, make four
    // hyperlinks that have a name and nothing else.
    const std::string file =
        std::string(c.fixture) == "twice.json"
            ? writeScratch("twice.json",
                           "{\"drawing\": 1, \"registeredApplications\": [\"PE_URL\"], \"objects\": [{\"handle\": "
                           "\"20\", \"class\": \"OxDbLine\", \"extendedData\": [[1001, \"PE_URL\"], [1000, \"a\"], "
                           "[1000, \"b\"], [1000, \"a\"], [1000, \"c\"]]}]}")
            : copyFixture(c.fixture);
    // Taken before the run, to compare byte for byte in the cases that must not write.
    const std::string before = readBytes(file);
    Args arguments = {"remove", file};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    arguments.push_back("--json");
    const ChildResult run = orma(arguments);
    EXPECT_EQ(run.exitCode, c.exitCode) << describeRun(run);
    const json doc = document(run);
    // A choice that matches nothing is not an error of the drawing: the status stays 0 in every
    // case, and only exit code 1, the removed count and the saved flag tell it apart.
    EXPECT_EQ(doc["status"], 0);
    EXPECT_EQ(doc["removed"], c.removed);
    EXPECT_EQ(doc["saved"], c.exitCode == 0);
    EXPECT_EQ(own(file, c.arguments[0]), c.own);
    // Comparing the hyperlinks alone would miss a file that was saved again with the same content
    // in another layout, so the bytes are compared as well.
    if (c.exitCode != 0) {
        EXPECT_EQ(readBytes(file), before) << "nothing matched: nothing written";
    }
}

INSTANTIATE_TEST_SUITE_P(Orma, RemoveCommand, ::testing::ValuesIn(kRemoves),
                         [](const ::testing::TestParamInfo<RemoveCase>& info) { return std::string(info.param.name); });

// A set without any --link empties the object's own list, so ref-link goes, while the hyperlink of
// definition 10 is not 12's to remove.
TEST_F(EditCommand, SetOnAReferenceSaysItStillShowsItsDefinitionsHyperlinks) {
    const std::string file = copyFixture("sample.json");
    const ChildResult run = orma({"set", file, "12"});
    EXPECT_EQ(run.exitCode, 0) << describeRun(run);
    EXPECT_EQ(run.out, "removed the hyperlinks of 12; saved " + file +
                           "\n12 still shows 1 hyperlink of its block definition 10 DOOR\n");
    // Runs on the file the first set has already emptied. The stored count is 1 for the new "x"
    // alone; the definition's hyperlink is counted in its own key and not added to it.
    const json doc = document(orma({"set", file, "12", "--link", "x", "--json"}));
    EXPECT_EQ(doc["definitionHyperlinks"], 1);
    EXPECT_EQ(doc["stored"], 1);
}

// replace over links.json: 30 definition LOGO with "http://old.example/logo.png" described
// "Old logo"; 31 reference to it; 32 line with "http://old.example/a.pdf" (sub-location
// "p1") and "https://keep.example/b.pdf"; 33 dictionary with "http://old.example/index.html";
// 34 erased circle with "http://old.example/gone.pdf".
const char kLinks[] =
    "{\"drawing\": 1, \"registeredApplications\": [\"PE_URL\"], \"objects\": [\n"
    "{\"handle\": \"30\", \"class\": \"OxDbBlockTableRecord\", \"name\": \"LOGO\", \"extendedData\": [[1001, \"PE_URL\"],"
    " [1000, \"http://old.example/logo.png\"], [1002, \"{\"], [1000, \"Old logo\"], [1002, \"}\"]]},\n"
    "{\"handle\": \"31\", \"class\": \"OxDbBlockReference\", \"block\": \"30\"},\n"
    "{\"handle\": \"32\", \"class\": \"OxDbLine\", \"extendedData\": [[1001, \"PE_URL\"], [1000, \"http://old.example/a.pdf\"],"
    " [1002, \"{\"], [1000, \"\"], [1000, \"p1\"], [1002, \"}\"], [1000, \"https://keep.example/b.pdf\"]]},\n"
    "{\"handle\": \"33\", \"class\": \"OxDbDictionary\", \"extendedData\": [[1001, \"PE_URL\"],"
    " [1000, \"http://old.example/index.html\"]]},\n"
    "{\"handle\": \"34\", \"class\": \"OxDbCircle\", \"erased\": true, \"extendedData\": [[1001, \"PE_URL\"],"
    " [1000, \"http://old.example/gone.pdf\"]]}\n"
    "]}\n";

// One run of replace over links.json. The matched count can be larger than the number of changes,
// since a hyperlink whose text matches but comes out the same is matched and not changed.
struct ReplaceCase {
    const char* name;
    Args arguments;  // after "replace FILE"
    int exitCode;
    // The index is kept as text so that a change fits in one list of strings; the test turns it
    // into a number before comparing. The order of the list is part of the expectation.
    std::vector<std::vector<std::string>> changes;  // handle, index, field, old, new
    int matched;
};

std::ostream& operator<<(std::ostream& out, const ReplaceCase& c) { return out << c.name; }

// Without --prefix or --regex the whole field must be equal, and without --field only names are
// looked at. A regular expression replaces each match within a text: "Old logo" with o to 0
// becomes "Old l0g0", two replacements but one change. Case counts, so in all_fields the pattern
// old leaves the description "Old logo" alone. Object 34 is erased and appears in no expected
// list, although the prefix fits its name.
const ReplaceCase kReplaces[] = {
    {"whole_field", {"--from", "http://old.example/a.pdf", "--to", "https://new.example/a.pdf"}, 0,
     {{"32", "0", "name", "http://old.example/a.pdf", "https://new.example/a.pdf"}}, 1},
    {"whole_field_matches_no_part", {"--from", "http://old.example/", "--to", "x"}, 1, {}, 0},
    {"prefix_over_every_kind_of_object", {"--from", "http://old.example/", "--to", "https://new.example/", "--prefix"}, 0,
     {{"30", "0", "name", "http://old.example/logo.png", "https://new.example/logo.png"},
      {"32", "0", "name", "http://old.example/a.pdf", "https://new.example/a.pdf"},
      {"33", "0", "name", "http://old.example/index.html", "https://new.example/index.html"}},
     3},
    {"regex_with_groups", {"--from", "^http://old\\.example/(\\w+)\\.(pdf|png)$", "--to", "https://files/$2/$1", "--regex"},
     0,
     {{"30", "0", "name", "http://old.example/logo.png", "https://files/png/logo"},
      {"32", "0", "name", "http://old.example/a.pdf", "https://files/pdf/a"}},
     2},
    {"regex_every_match", {"--from", "o", "--to", "0", "--regex", "--field", "description"}, 0,
     {{"30", "0", "description", "Old logo", "Old l0g0"}}, 1},
    {"sub_location", {"--from", "p1", "--to", "page 1", "--field", "sub-location"}, 0,
     {{"32", "0", "subLocation", "p1", "page 1"}}, 1},
    {"all_fields", {"--from", "old", "--to", "OLD", "--regex", "--field", "all"}, 0,
     {{"30", "0", "name", "http://old.example/logo.png", "http://OLD.example/logo.png"},
      {"32", "0", "name", "http://old.example/a.pdf", "http://OLD.example/a.pdf"},
      {"33", "0", "name", "http://old.example/index.html", "http://OLD.example/index.html"}},
     3},
    {"matched_but_unchanged", {"--from", "https://keep.example/b.pdf", "--to", "https://keep.example/b.pdf"}, 0, {}, 1},
    {"nothing_matches", {"--from", "nowhere", "--to", "x", "--prefix"}, 1, {}, 0},
};

// Another fixture that takes its case through WithParamInterface.
class ReplaceCommand : public EditCommand, public ::testing::WithParamInterface<ReplaceCase> {};

// Runs each case first dry and then for real. Both must report the same changes and counts; only
// the dryRun and saved values, and the file afterwards, may differ.
TEST_P(ReplaceCommand, ChangesEveryMatchAndSavesOnce) {
    const ReplaceCase& c = GetParam();
    // An explicit array again, because a case without changes must compare equal to the empty
    // array the command prints, not to null.
    json changes = json::array();
    for (const auto& change : c.changes)
        changes.push_back({{"handle", change[0]}, {"index", std::stoi(change[1])}, {"field", change[2]},
                           {"old", change[3]}, {"new", change[4]}});
    // The report counts objects, not changes, so the handles go through a set: two changes on one
    // object would count once.
    std::set<std::string> objects;
    for (const auto& change : c.changes) objects.insert(change[0]);
    // Saving depends on changes and not on matches. In matched_but_unchanged the exit code is 0
    // and matched is 1, yet nothing may be written.
    const bool writes = !c.changes.empty();

    for (const bool dryRun : {true, false}) {
        const FailureContext context(dryRun ? "--dry-run" : "the run");
        // The drawing is written anew for each pass, so the real run starts from the original text
        // whatever the pass before it did.
        const std::string file = writeScratch("links.json", kLinks);
        Args arguments = {"replace", file};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        if (dryRun) arguments.push_back("--dry-run");
        arguments.push_back("--json");
        const ChildResult run = orma(arguments);
        EXPECT_EQ(run.exitCode, c.exitCode) << describeRun(run);
        const json doc = document(run);
        EXPECT_EQ(doc["status"], 0);
        EXPECT_EQ(doc["changes"], changes);
        EXPECT_EQ(doc["matched"], c.matched);
        EXPECT_EQ(doc["objects"], objects.size());
        EXPECT_EQ(doc["dryRun"], dryRun);
        EXPECT_EQ(doc["saved"], writes && !dryRun);
        // Null when the command went through. The size limit cases further down show the other
        // value, the handle of the object that stopped it.
        EXPECT_EQ(doc["failedObject"], nullptr);
        // Nothing is left to check after a dry run or a run without changes once the bytes are
        // shown to be the same, so the loop moves on to the next pass.
        if (dryRun || !writes) {
            EXPECT_EQ(readBytes(file), kLinks) << "nothing written";
            continue;
        }
        // The saved drawing holds the new texts; the erased object was not touched.
        const json exported = json::parse(orma({"export", file}).out);
        // Looks up each expected change in the export by handle and index, then compares the one
        // field that was changed.
        for (const json& change : changes) {
            // Starts false so that a hyperlink missing from the export fails in the same way as
            // one with the wrong text.
            bool found = false;
            for (const json& record : exported)
                if (record["handle"] == change["handle"] && record["index"] == change["index"])
                    found = record[change["field"].get<std::string>()] == change["new"];
            EXPECT_TRUE(found) << change << "\n" << exported;
        }
        // Export leaves erased objects out, so it cannot show what became of object 34; its old
        // text is looked for in the raw file instead.
        EXPECT_NE(readBytes(file).find("http://old.example/gone.pdf"), std::string::npos);
    }
}

INSTANTIATE_TEST_SUITE_P(Orma, ReplaceCommand, ::testing::ValuesIn(kReplaces),
                         [](const ::testing::TestParamInfo<ReplaceCase>& info) { return std::string(info.param.name); });

TEST_F(EditCommand, ReplacePrintsEachChangeAndACount) {
    const std::string file = writeScratch("links.json", kLinks);
    const ChildResult run = orma({"replace", file, "--from", "http://old.example/", "--to", "https://new.example/",
                                  "--prefix", "--dry-run"});
    EXPECT_EQ(run.exitCode, 0) << describeRun(run);
    EXPECT_EQ(run.out,
              "handle  index  field  old                            new\n"
              "30      0      name   http://old.example/logo.png    https://new.example/logo.png\n"
              "32      0      name   http://old.example/a.pdf       https://new.example/a.pdf\n"
              "33      0      name   http://old.example/index.html  https://new.example/index.html\n"
              "3 hyperlinks would change on 3 objects (3 matched); dry run, " + file + " not written\n");
    // Can use the same file because the run before was dry. No name is exactly "x", so the command
    // ends with exit code 1 and a single sentence instead of a table.
    const ChildResult none = orma({"replace", file, "--from", "x", "--to", "y"});
    EXPECT_EQ(none.exitCode, 1);
    EXPECT_EQ(none.out, "no hyperlink matched; " + file + " not written\n");
}

// A group repeated over a text as long as one object may hold.
TEST_F(EditCommand, ReplaceWithARegularExpressionOverALongText) {
    // The text of 16000 characters stays below the 16384 bytes an object may hold, with room for
    // the application's name. A matcher that recursed once for each repetition of the group would
    // go 16000 levels deep on it.
    const std::string file = writeScratch(
        "long.json", "{\"drawing\": 1, \"registeredApplications\": [\"PE_URL\"], \"objects\": ["
                     "{\"handle\": \"50\", \"class\": \"OxDbLine\", \"extendedData\": [[1001, \"PE_URL\"], [1000, \"" +
                         std::string(16000, 'a') + "\"]]}]}");
    const ChildResult run = orma({"replace", file, "--from", "^(a|b)*$", "--to", "short", "--regex", "--json"});
    // The description of a run may carry the long text, so just its first 2000 characters go into
    // the failure message.
    EXPECT_EQ(run.exitCode, 0) << describeRun(run).substr(0, 2000);
    EXPECT_EQ(document(run)["changed"], 1);
    EXPECT_EQ(json::parse(orma({"export", file}).out)[0]["name"], "short");
}

// Expressions that keep a backtracking matcher busy for longer than anyone waits, over names of
// 8000 characters: each run ends with the usual answer, the drawing as it was and its lock
// free for the next save.
TEST_F(EditCommand, ReplaceWithAnyExpressionEndsAndLeavesTheLockFree) {
    // The two names are chosen to go with the expressions below: a long row of a for those that
    // repeat a, and a long row of x for (x+x+)+y. None of the names holds the b, c, ! or y an
    // expression needs at its end, so each attempt must fail after much partial matching.
    const std::string file = writeScratch(
        "hard.json", "{\"drawing\": 1, \"registeredApplications\": [\"PE_URL\"], \"objects\": ["
                     "{\"handle\": \"50\", \"class\": \"OxDbLine\", \"extendedData\": [[1001, \"PE_URL\"], [1000, \"" +
                         std::string(8000, 'a') + "\"]]},"
                     "{\"handle\": \"51\", \"class\": \"OxDbLine\", \"extendedData\": [[1001, \"PE_URL\"], [1000, \"" +
                         std::string(8000, 'x') + "\"]]}]}");
    const std::string original = readBytes(file);
    // For example, (a|a)*b has two ways to take each a and no b to end on, so trying them all
    // would double the work with each character of the 8000.
    for (const char* expression : {"(a|a)*b", "(a|aa)*c", "(.*)*!x", "((a*)*)*b", "(x+x+)+y"}) {
        const FailureContext context(expression);
        const ChildResult run = orma({"replace", file, "--from", expression, "--to", "y", "--regex"});
        EXPECT_EQ(run.exitCode, 1) << describeRun(run).substr(0, 2000);
        EXPECT_EQ(run.out, "no hyperlink matched; " + file + " not written\n");
        // The answer must be the plain one: no warning may appear on standard error beside it.
        EXPECT_EQ(run.err, "");
        EXPECT_EQ(readBytes(file), original);
        // With no waiting time begin fails at once if the finished run left the lock held, instead
        // of hiding that by waiting. The edit lives only for this pass of the loop, since the next
        // run needs the lock for itself.
        SaveOptions atOnce;
        atOnce.waitSeconds = 0;
        DrawingEdit next;
        EXPECT_TRUE(next.begin(file, atOnce).ok()) << "the lock is free";
    }
    // The counterpart that does match: the whole row of a on object 50 is one match and becomes a
    // single "y", while 51 has no a and is not listed. It is a dry run, so the file can still be
    // compared with the original afterwards.
    const ChildResult anchored = orma({"replace", file, "--from", "(a+)+$", "--to", "y", "--regex", "--dry-run", "--json"});
    EXPECT_EQ(anchored.exitCode, 0) << describeRun(anchored).substr(0, 2000);
    EXPECT_EQ(document(anchored)["changes"],
              json::parse("[{\"handle\": \"50\", \"index\": 0, \"field\": \"name\", \"old\": \"" + std::string(8000, 'a') +
                          "\", \"new\": \"y\"}]"));
    EXPECT_EQ(readBytes(file), original);
}

// Object 11 is missing from the export because the one hyperlink it shows belongs to definition
// 10, 14 because it has none, and 15 because it is erased.
TEST_F(EditCommand, ExportWritesEveryOwnHyperlinkOfEveryObjectThatIsNotErased) {
    const std::string file = copyFixture("sample.json");
    // The output is taken as written because the \r\n that ends each CSV line is part of what is
    // checked.
    const ChildResult csv = ormaAsWritten({"export", file, "--csv"});
    EXPECT_EQ(csv.exitCode, 0) << describeRun(csv);
    EXPECT_EQ(csv.out,
              "handle,index,name,description,subLocation\r\n"
              "10,0,https://example.com/door.pdf,Door datasheet,\r\n"
              "12,0,ref-link,,\r\n"
              "13,0,line-link,,sub\r\n"
              "16,0,dict-link,,\r\n");
    const ChildResult records = orma({"export", file});
    EXPECT_EQ(records.exitCode, 0) << describeRun(records);
    EXPECT_EQ(document(records),
              json::parse(R"([{"handle": "10", "index": 0, "name": "https://example.com/door.pdf",
                               "description": "Door datasheet", "subLocation": ""},
                              {"handle": "12", "index": 0, "name": "ref-link", "description": "", "subLocation": ""},
                              {"handle": "13", "index": 0, "name": "line-link", "description": "", "subLocation": "sub"},
                              {"handle": "16", "index": 0, "name": "dict-link", "description": "", "subLocation": ""}])"));
    // Neither form of export may touch the drawing, so after both runs the copy still equals the
    // fixture.
    EXPECT_EQ(readBytes(file), readBytes(fixturePath("sample.json")));
}

TEST_F(EditCommand, ExportedTextsWithQuotesCommasAndLineBreaksComeBackTheSame) {
    const std::string file = writeScratch(
        "texts.json", "{\"drawing\": 1, \"registeredApplications\": [\"PE_URL\"], \"objects\": ["
                      "{\"handle\": \"A\", \"class\": \"OxDbLine\", \"extendedData\": [[1001, \"PE_URL\"],"
                      " [1000, \"a,b\"], [1002, \"{\"], [1000, \"say \\\"hi\\\"\"], [1000, \"two\\r\\nlines\"], [1002, \"}\"],"
                      " [1000, \"\\u56f3\\u9762\"]]}]}");
    const ChildResult csv = ormaAsWritten({"export", file, "--csv"});
    // A field is quoted only when it needs it, and a quote within it is doubled: say "hi" becomes
    // "say ""hi""". The line break stays inside the quotes, so the first record covers two lines
    // of the file.
    EXPECT_EQ(csv.out, "handle,index,name,description,subLocation\r\n"
                       "A,0,\"a,b\",\"say \"\"hi\"\"\",\"two\r\nlines\"\r\n"
                       "A,1,\xe5\x9b\xb3\xe9\x9d\xa2,,\r\n");
    const std::string before = readBytes(file);
    const std::string links = writeScratch("links.csv", csv.out);
    const ChildResult back = orma({"import", file, links});
    EXPECT_EQ(back.exitCode, 0) << describeRun(back);
    EXPECT_EQ(readBytes(file), before);
}

// Export then import without a change leaves the file byte for byte as it was, also a file
// written by hand in a layout orma's saver would not give it.
TEST_F(EditCommand, ExportThenImportLeavesTheFileByteForByte) {
    // The file is copied anew for each fixture, and the exit code must be 0: an import that has
    // nothing to change is a success, unlike a replace that matches nothing.
    for (const char* fixture : {"sample.json", "extended_data.json", "damaged.json"}) {
        const FailureContext context(fixture);
        const std::string file = copyFixture(fixture);
        const std::string before = readBytes(file);
        const std::string links = writeScratch("links.csv", ormaAsWritten({"export", file, "--csv"}).out);
        const ChildResult run = orma({"import", file, links, "--json"});
        EXPECT_EQ(run.exitCode, 0) << describeRun(run);
        const json doc = document(run);
        EXPECT_EQ(doc["changes"], json::array());
        EXPECT_EQ(doc["saved"], false);
        EXPECT_EQ(readBytes(file), before);
        // The same import again without --json, to check the sentence a person sees. It finds the
        // same state, because the run before wrote nothing.
        const ChildResult readable = orma({"import", file, links});
        EXPECT_EQ(readable.out, "no object changes; " + file + " not written\n");
    }
}

TEST_F(EditCommand, ImportReplacesTheHyperlinksOfTheObjectsItNamesInIndexOrder) {
    const std::string file = copyFixture("sample.json");
    // Rows in any order; 13 gets two, 10 one; 12 and 16 are not named and keep theirs.
    const std::string links = writeScratch("links.csv",
                                           "handle,index,name,description,subLocation\n"
                                           "13,1,second,,\n"
                                           "10,0,https://example.com/door-v2.pdf,Door datasheet,\n"
                                           "13,0,first,\"with, comma\",s\n");
    // The dry run has to come first. The file is copied once, outside the loop, so after the real
    // run a second import would find nothing left to change.
    for (const bool dryRun : {true, false}) {
        const FailureContext context(dryRun ? "--dry-run" : "the run");
        Args arguments = {"import", file, links, "--json"};
        if (dryRun) arguments.push_back("--dry-run");
        const ChildResult run = orma(arguments);
        EXPECT_EQ(run.exitCode, 0) << describeRun(run);
        const json doc = document(run);
        EXPECT_EQ(doc["status"], 0);
        // Two objects are named by three rows, and the stored count is the number of hyperlinks
        // written to those objects.
        EXPECT_EQ(doc["objects"], 2);
        EXPECT_EQ(doc["stored"], 3);
        EXPECT_EQ(doc["saved"], !dryRun);
        // Objects come in the order the rows first name them, 13 before 10, and the changes of one
        // object in index order, although the row for index 1 of 13 comes before the row for index
        // 0. An added hyperlink has null as its old value.
        EXPECT_EQ(doc["changes"],
                  json::parse(R"([{"handle": "13", "index": 0, "change": "changed",
                                   "old": {"name": "line-link", "description": "", "subLocation": "sub"},
                                   "new": {"name": "first", "description": "with, comma", "subLocation": "s"}},
                                  {"handle": "13", "index": 1, "change": "added", "old": null,
                                   "new": {"name": "second", "description": "", "subLocation": ""}},
                                  {"handle": "10", "index": 0, "change": "changed",
                                   "old": {"name": "https://example.com/door.pdf", "description": "Door datasheet",
                                           "subLocation": ""},
                                   "new": {"name": "https://example.com/door-v2.pdf", "description": "Door datasheet",
                                           "subLocation": ""}}])"));
        if (dryRun) {
            EXPECT_EQ(readBytes(file), readBytes(fixturePath("sample.json")));
        }
    }
    // Read after the loop, so these show the state the real run saved.
    EXPECT_EQ(own(file, "13"), json::array({{"first", "with, comma", "s"}, {"second", "", ""}}));
    EXPECT_EQ(own(file, "10"), json::array({{"https://example.com/door-v2.pdf", "Door datasheet", ""}}));
    EXPECT_EQ(own(file, "12"), json::array({{"ref-link", "", ""}}));
    EXPECT_EQ(own(file, "16"), json::array({{"dict-link", "", ""}}));

    // Fewer rows than hyperlinks: the rest go.
    const std::string fewer = writeScratch("fewer.csv", "handle,index,name,description,subLocation\r\n13,0,only,,\r\n");
    // Works on the result of the import above, where 13 holds "first" and "second". The single row
    // changes index 0, and index 1, which no row gives any more, is reported as removed.
    const ChildResult run = orma({"import", file, fewer});
    EXPECT_EQ(run.exitCode, 0) << describeRun(run);
    // A changed row shows the new name and a removed row the name that went. Empty cells at the
    // end of a row leave no trailing spaces.
    EXPECT_EQ(run.out, "handle  index  change   name    description  sub-location\n"
                       "13      0      changed  only\n"
                       "13      1      removed  second\n"
                       "1 object changed (1 hyperlink stored); saved " + file + "\n");
    EXPECT_EQ(own(file, "13"), json::array({{"only", "", ""}}));
}

// A case with an empty list of errors is one that must be imported. The CSV is a std::string and
// not a C string because one case consists of zero bytes.
struct BadImportCase {
    const char* name;
    std::string csv;
    std::vector<const char*> errors;  // each a line of standard error, after "orma: LINKS: "
};

std::ostream& operator<<(std::ostream& out, const BadImportCase& c) { return out << c.name; }

// Must stay above the tables that use it: objects with dynamic initialisation in one source file
// are set up in the order they are defined, so a table placed earlier would be built from a string
// not yet constructed.
const std::string kHeader = "handle,index,name,description,subLocation\r\n";

const BadImportCase kBadImports[] = {
    {"control", kHeader + "13,0,fine,,\r\n", {}},
    {"no_header", "13,0,x,,\r\n", {"line 1: the header must be handle,index,name,description,subLocation"}},
    {"empty_file", "", {"line 1: the header must be"}},
    {"unknown_handle", kHeader + "13,0,x,,\r\n99,0,y,,\r\n", {"line 3: unknown handle 99"}},
    {"not_a_handle", kHeader + "xyz,0,y,,\r\n", {"line 2: \"xyz\" is not a handle"}},
    {"erased_object", kHeader + "15,0,y,,\r\n", {"line 2: object 15 is erased"}},
    {"bad_index", kHeader + "13,-1,y,,\r\n13,one,y,,\r\n", {"line 2: the index \"-1\" is not a number from 0 up",
                                                            "line 3: the index \"one\" is not a number from 0 up"}},
    {"index_twice", kHeader + "13,0,a,,\r\n13,1,b,,\r\n13,0,c,,\r\n",
     {"line 4: object 13 has a row for index 0 already, on line 2"}},
    {"gap_in_the_indexes", kHeader + "13,0,a,,\r\n13,2,c,,\r\n",
     {"line 3: index 2 of object 13 leaves a gap: no row gives index 1"}},
    {"first_index_missing", kHeader + "13,1,a,,\r\n", {"line 2: index 1 of object 13 leaves a gap: no row gives index 0"}},
    {"too_few_fields", kHeader + "13,0,a\r\n", {"line 2: 3 fields, where a row has 5"}},
    {"too_many_fields", kHeader + "13,0,a,,,\r\n", {"line 2: 6 fields, where a row has 5"}},
    {"bad_quoting", kHeader + "13,0,\"a\"b,,\r\n", {"line 2: text after the quote that closes a field"}},
    {"quote_not_closed", kHeader + "13,0,a,,\r\n13,1,\"b,,\r\n", {"line 3: a quoted field that is not closed"}},
    {"not_utf8", kHeader + "13,0,\xff,,\r\n", {"line 2: the name is not UTF-8 text"}},
    {"no_text_in_a_changed_object", kHeader + "13,0,,,\r\n",
     {"line 2: the hyperlink has no text, and a hyperlink without text is not stored"}},
    {"every_bad_row_named", kHeader + "99,0,y,,\r\n13,0,ok,,\r\n13,x,y,,\r\n14,0,a\r\n",
     {"line 2: unknown handle 99", "line 4: the index \"x\"", "line 5: 3 fields"}},
    // A row longer than any object could hold, each of its characters a doubled quote, ends the
    // reading: its line is named, and nothing after it is read.
    {"row_longer_than_any_object_holds", kHeader + "13,0,ok,,\r\n13,1,\"" + std::string(40000, 'x') + "\",,\r\n",
     {"line 3: a row longer than 32768 bytes; nothing imported"}},
    {"quote_never_closed_in_a_long_input", kHeader + "13,0,\"" + std::string(100000, 'x'),
     {"line 2: a row longer than 32768 bytes; nothing imported"}},
    {"zero_byte_in_the_header", std::string(4096, '\0'), {"line 1: a zero byte; nothing imported"}},
};

class BadImport : public EditCommand, public ::testing::WithParamInterface<BadImportCase> {};

// One bad row is enough to refuse all rows, the good ones included: in unknown_handle the row for
// 13 is valid, and still the drawing must stay as it was.
TEST_P(BadImport, RefusesTheWholeImportNamingTheLines) {
    const BadImportCase& c = GetParam();
    const std::string file = copyFixture("sample.json");
    const std::string links = writeScratch("links.csv", c.csv);
    const ChildResult run = orma({"import", file, links, "--json"});
    // The control case shows that the fixture and the header are accepted, so the refusals in the
    // other cases come from their own rows.
    if (c.errors.empty()) {
        EXPECT_EQ(run.exitCode, 0) << describeRun(run);
        return;
    }
    // Exit code 2, with nothing on standard output even though --json was given, sets a refused
    // input apart from the code 1 of a store that the drawing refuses.
    EXPECT_EQ(run.exitCode, 2) << describeRun(run);
    EXPECT_EQ(run.out, "");
    // Each error is looked for as a part of the output, since some cases give only the start of a
    // message.
    for (const char* error : c.errors)
        EXPECT_NE(run.err.find("orma: " + links + ": " + error), std::string::npos) << describeRun(run);
    EXPECT_NE(run.err.find("nothing imported"), std::string::npos) << describeRun(run);
    EXPECT_EQ(readBytes(file), readBytes(fixturePath("sample.json")));
}

INSTANTIATE_TEST_SUITE_P(Orma, BadImport, ::testing::ValuesIn(kBadImports),
                         [](const ::testing::TestParamInfo<BadImportCase>& info) { return std::string(info.param.name); });

// The bad rows of a long input are named up to a hundred and counted all, so that what the
// import holds of them is bounded too.
TEST_F(EditCommand, ImportNamesTheFirstHundredBadRowsAndCountsThemAll) {
    const std::string file = copyFixture("sample.json");
    std::string csv = kHeader;
    for (int i = 0; i < 250; ++i) csv += "99,0,y,,\r\n";
    const std::string links = writeScratch("links.csv", csv);
    const ChildResult run = orma({"import", file, links});
    EXPECT_EQ(run.exitCode, 2) << describeRun(run);
    std::size_t named = 0;
    // Counts the places where the message occurs, starting each search one character after the
    // last find.
    for (std::string::size_type at = run.err.find("unknown handle 99"); at != std::string::npos;
         at = run.err.find("unknown handle 99", at + 1))
        ++named;
    EXPECT_EQ(named, 100u) << run.err.substr(0, 2000);
    EXPECT_NE(run.err.find("orma: " + links + ": line 101: unknown handle 99"), std::string::npos);
    EXPECT_EQ(run.err.find("line 102:"), std::string::npos);
    // The total still counts all 250. On failure just the last 500 characters are shown, and the
    // minimum keeps the subtraction from wrapping when the output is shorter than that.
    EXPECT_NE(run.err.find("orma: " + links + ": 250 bad rows (the first 100 named); nothing imported\n"),
              std::string::npos)
        << run.err.substr(run.err.size() - std::min<std::size_t>(run.err.size(), 500));
    EXPECT_EQ(readBytes(file), readBytes(fixturePath("sample.json")));
}

#if !defined(_WIN32)
// An input that never ends is read as it streams by: its first line is refused at once.
TEST_F(EditCommand, ImportOfADeviceThatNeverEndsIsRefusedAtItsFirstLine) {
    const std::string file = copyFixture("sample.json");
    // A dry run reads its input in the same way, so it too must stop at the first zero byte
    // instead of trying to read to an end that does not come.
    for (const bool dryRun : {true, false}) {
        Args arguments = {"import", file, "/dev/zero"};
        if (dryRun) arguments.push_back("--dry-run");
        const ChildResult run = orma(arguments);
        EXPECT_EQ(run.exitCode, 2) << describeRun(run);
        EXPECT_EQ(run.err, "orma: /dev/zero: line 1: a zero byte; nothing imported\n");
    }
    EXPECT_EQ(readBytes(file), readBytes(fixturePath("sample.json")));
}
#endif

// --- The size limit, for every command that stores ----------------------------------------------

// Three texts of 6000 bytes pass the 16 KiB an object may hold.
const std::string kBig(6000, 'x');
// Object 41 holds 16350 of the 16384 bytes: three texts of 5444 bytes and the application's
// name; any longer start of its texts passes the limit.
const std::string kNearlyFull(5440, 'x');
// Object 40 has one short text that would fit after the change. It stands before 41, so the cases
// would notice a command that stored 40 before it found that 41 is too large.
const std::string kNearlyFullDrawing =
    "{\"drawing\": 1, \"registeredApplications\": [\"PE_URL\"], \"objects\": ["
    "{\"handle\": \"40\", \"class\": \"OxDbLine\", \"extendedData\": [[1001, \"PE_URL\"], [1000, \"old/a\"]]},"
    "{\"handle\": \"41\", \"class\": \"OxDbLine\", \"extendedData\": [[1001, \"PE_URL\"], [1000, \"old/" +
    kNearlyFull + "\"], [1000, \"old/" + kNearlyFull + "\"], [1000, \"old/" + kNearlyFull + "\"]]}]}";
// Has 32 characters against the 4 of "old/", so each text grows by 28 bytes. The three on object
// 41 add 84 to its 16350, which makes 16434, 50 over the limit.
const char kLonger[] = "a-much-longer-start-of-the-link/";
// The row for 12 would fit, and the three for 13 would not: two texts make 12000 bytes, the third
// makes 18000. As 12 comes first, a partly stored import would show up as a changed file.
const std::string kBigLinks =
    kHeader + "12,0,changed,,\r\n13,0," + kBig + ",,\r\n13,1," + kBig + ",,\r\n13,2," + kBig + ",,\r\n";

// One entry of the changes that replace reports. The nested braces give a json object and not an
// array because each inner pair begins with a string.
json replaceChange(const std::string& handle, int index, const std::string& rest) {
    return {{"handle", handle}, {"index", index}, {"field", "name"}, {"old", "old/" + rest}, {"new", kLonger + rest}};
}
// The matched and changed counts and the list of changes still tell what the command worked out,
// four hyperlinks on two objects, while stored, objects and saved say that none of it was kept.
// FILE is put in place by the test once the path is known.
json refusedReplace(bool dryRun) {
    return {{"status", 61}, {"statusName", "eExtendedDataTooLarge"}, {"stored", 0}, {"saved", false}, {"file", "FILE"},
            {"dryRun", dryRun}, {"matched", 4}, {"changed", 4}, {"objects", 0}, {"failedObject", "41"},
            {"changes", json::array({replaceChange("40", 0, "a"), replaceChange("41", 0, kNearlyFull),
                                     replaceChange("41", 1, kNearlyFull), replaceChange("41", 2, kNearlyFull)})},
            {"messages", json::array()}};
}
// Unlike a refused replace, a refused import gives an empty list of changes, and it has no matched
// or changed count.
json refusedImport(bool dryRun) {
    return {{"status", 61}, {"statusName", "eExtendedDataTooLarge"}, {"stored", 0}, {"saved", false}, {"file", "FILE"},
            {"dryRun", dryRun}, {"objects", 0}, {"failedObject", "13"}, {"changes", json::array()},
            {"messages", json::array()}};
}
// Shared by set and add. A set has no index to report, so the key is left out and not set to null;
// add passes the index the hyperlink would have had, 1, after the one that 13 already holds.
json refusedStore(const json& index) {
    json document = {{"status", 61}, {"statusName", "eExtendedDataTooLarge"}, {"handle", "13"}, {"stored", 0},
                     {"saved", false}, {"file", "FILE"}};
    if (!index.is_null()) document["index"] = index;
    document["definitionHyperlinks"] = 0;
    document["messages"] = json::array();
    return document;
}

// Commands for one object print the status alone, since the caller named the object. Those that go
// over many objects name the one that stopped them, as in the two texts below.
const char kStoreRefused[] = "status: eExtendedDataTooLarge (61); FILE not written\n";
const char kRunRefusedOn13[] =
    "object 13 would hold more than the 16384 bytes of extended data an object may hold "
    "(status: eExtendedDataTooLarge (61)); FILE not written\n";
const char kRunRefusedOn41[] =
    "object 41 would hold more than the 16384 bytes of extended data an object may hold "
    "(status: eExtendedDataTooLarge (61)); FILE not written\n";

// A command whose store would pass the limit on one object, the object it names, and the whole
// of what it prints, with --json and without. FILE stands for the drawing, LINKS for links.csv.
struct SizeLimitCase {
    // Needs the handle in its own field because replace and import take no handle among their
    // arguments.
    const char* name;
    std::string drawing;  // its text; empty for the sample drawing
    Args arguments;
    const char* handle;   // the object that would pass the limit
    json document;
    std::string printed;
};

std::ostream& operator<<(std::ostream& out, const SizeLimitCase& c) { return out << c.name; }

// The three texts for set make 18000 bytes and the one for add 17000, both above 16384. The dry
// runs expect the same refusal as the real runs, so a dry run has to check the size and not just
// list the changes.
const SizeLimitCase kSizeLimits[] = {
    {"set", "", {"set", "FILE", "13", "--link", kBig, "--link", kBig, "--link", kBig}, "13", refusedStore(nullptr),
     kStoreRefused},
    {"add", "", {"add", "FILE", "13", "--link", std::string(17000, 'y')}, "13", refusedStore(1), kStoreRefused},
    {"replace", kNearlyFullDrawing, {"replace", "FILE", "--from", "old/", "--to", kLonger, "--prefix"}, "41",
     refusedReplace(false), kRunRefusedOn41},
    {"replace_dry_run", kNearlyFullDrawing, {"replace", "FILE", "--from", "old/", "--to", kLonger, "--prefix", "--dry-run"},
     "41", refusedReplace(true), kRunRefusedOn41},
    {"import", "", {"import", "FILE", "LINKS"}, "13", refusedImport(false), kRunRefusedOn13},
    {"import_dry_run", "", {"import", "FILE", "LINKS", "--dry-run"}, "13", refusedImport(true), kRunRefusedOn13},
};

class SizeLimit : public EditCommand, public ::testing::WithParamInterface<SizeLimitCase> {};

// The whole command is refused with the host's status, the object named, nothing stored or
// saved, and the file and the object's hyperlinks as they were.
TEST_P(SizeLimit, RefusesTheWholeCommandAndWritesNothing) {
    // Runs the same command twice on one file, with --json and without. The second run finds the
    // same state only if the first wrote nothing, and both must end with exit code 1.
    const SizeLimitCase& c = GetParam();
    const std::string file = c.drawing.empty() ? copyFixture("sample.json") : writeScratch("drawing.json", c.drawing);
    // Written in every case for simplicity of setup, though only the import cases name it.
    const std::string links = writeScratch("links.csv", kBigLinks);
    const std::string before = readBytes(file);
    const json hyperlinksBefore = own(file, c.handle);
    Args arguments = c.arguments;
    // Just an argument that is exactly FILE or LINKS is replaced, so texts that are part of the
    // case are passed on as they are. The work is done on a copy, because the case itself is
    // const.
    for (std::string& argument : arguments) {
        if (argument == "FILE") argument = file;
        if (argument == "LINKS") argument = links;
    }

    Args asJson = arguments;
    asJson.push_back("--json");
    const ChildResult withJson = orma(asJson);
    EXPECT_EQ(withJson.exitCode, 1) << describeRun(withJson).substr(0, 2000);
    // The path differs from run to run, so it is filled in here, and the rest of the document is
    // compared whole.
    json expected = c.document;
    expected["file"] = file;
    EXPECT_EQ(document(withJson), expected);
    EXPECT_EQ(withJson.err, "");

    const ChildResult printed = orma(arguments);
    EXPECT_EQ(printed.exitCode, 1) << describeRun(printed).substr(0, 2000);
    std::string due = c.printed;
    // One replacement is enough, since each of the expected texts names FILE once.
    due.replace(due.find("FILE"), 4, file);
    EXPECT_EQ(printed.out, due);
    EXPECT_EQ(printed.err, "");

    // The bytes cover the whole drawing; the hyperlinks are read again as well, which also shows
    // that list can still read the file.
    EXPECT_EQ(readBytes(file), before);
    EXPECT_EQ(own(file, c.handle), hyperlinksBefore);
}

INSTANTIATE_TEST_SUITE_P(Orma, SizeLimit, ::testing::ValuesIn(kSizeLimits),
                         [](const ::testing::TestParamInfo<SizeLimitCase>& info) { return std::string(info.param.name); });

// Every command that saves holds the drawing's writer lock from before it reads the drawing
// until it has saved it: while another holds it, it waits, and gives up when told so; a dry run
// takes no lock.
TEST_F(EditCommand, EveryCommandThatSavesWaitsForTheLock) {
    // Here the test process itself is the other writer: it holds the lock through its own
    // DrawingEdit while the commands run as children.
    const std::string file = copyFixture("sample.json");
    const std::string original = readBytes(file);
    const std::string links = writeScratch("links.csv", kHeader + "13,0,changed,,\r\n");
    // Lives to the end of the test, so all the commands below meet a lock that is held.
    DrawingEdit held;
    ASSERT_TRUE(held.begin(file).ok());
    // Each of these names an existing object or text, so the lock is the only reason for it to
    // fail.
    const std::vector<Args> savers = {
        {"add", file, "13", "--link", "x"},
        {"remove", file, "13", "--at", "0"},
        {"replace", file, "--from", "line-link", "--to", "x"},
        {"import", file, links},
        {"set", file, "13", "--link", "x"},
    };
    // Taken by value, because the waiting time is added to each list of arguments. With --wait 0 a
    // command gives up at once, so the test does not have to sit through the usual wait.
    for (Args arguments : savers) {
        const FailureContext context(arguments[0]);
        arguments.insert(arguments.end(), {"--wait", "0"});
        const ChildResult run = orma(arguments);
        EXPECT_EQ(run.exitCode, 2) << describeRun(run);
        EXPECT_EQ(run.out, "");
        EXPECT_NE(run.err.find("another process is saving this drawing"), std::string::npos) << run.err;
        EXPECT_NE(run.err.find("(--wait SECONDS waits longer)"), std::string::npos) << run.err;
    }
    // The dry runs must succeed while the lock is still held by the test. They get --wait 0 too,
    // so one that did try to take the lock would fail and not just be slow.
    for (const Args& arguments : {Args{"replace", file, "--from", "line-link", "--to", "x", "--dry-run", "--wait", "0"},
                                  Args{"import", file, links, "--dry-run", "--wait", "0"}}) {
        const FailureContext context(arguments[0] + " --dry-run");
        EXPECT_EQ(orma(arguments).exitCode, 0);
    }
    EXPECT_EQ(readBytes(file), original);
}

// Writers that add to the same object at the same time each read what the one before saved:
// no hyperlink that a writer reported saved is lost.
TEST_F(EditCommand, ConcurrentAddsToOneObjectLoseNothing) {
    // Object 14 has no hyperlinks at the start, so what it holds at the end must be exactly what
    // the writers added.
    const std::string file = copyFixture("sample.json");
    constexpr int kWriters = 8;
    std::vector<std::unique_ptr<RunningChild>> writers;
    // All the writers are started before any is waited for; waiting within this loop would run
    // them one after another and test nothing about sharing the file.
    for (int w = 0; w < kWriters; ++w) {
        ChildOptions options;
        options.tag = "writer" + std::to_string(w);
        // The long wait is for the writer that gets the lock last, which may have to let the seven
        // others read and save first.
        writers.push_back(startOrma({"add", file, "14", "--link", "writer-" + std::to_string(w), "--wait", "120"}, options));
    }
    std::set<std::string> saved;
    // Collects the results in the order of starting, which need not be the order in which the
    // writers saved.
    for (int w = 0; w < kWriters; ++w) {
        const ChildResult run = normalised(writers[static_cast<std::size_t>(w)]->wait());
        EXPECT_EQ(run.exitCode, 0) << describeRun(run);
        // A writer counts only if it reported success, since the promise is about hyperlinks that
        // were reported as saved.
        if (run.exitCode == 0) saved.insert("writer-" + std::to_string(w));
    }
    std::set<std::string> held;
    // The first element of a triple is the name. Sets are compared because the order in which the
    // writers got the lock is not fixed.
    for (const json& link : own(file, "14")) held.insert(link[0].get<std::string>());
    EXPECT_EQ(held, saved);
    // The comparison above would also hold if some writers had failed and added nothing; this
    // makes sure that all eight got through.
    EXPECT_EQ(saved.size(), static_cast<std::size_t>(kWriters));
}

}  // namespace
