// The progress line of commands over large drawings: on standard error when it is a terminal and
// the drawing has more than 10^5 objects, never under --json, never into a file or a pipe, and
// gone when the command ends.
#include <gtest/gtest.h>

#include "orma_runner.h"

#if !defined(_WIN32)

namespace {

// A drawing of `objects` lines, every tenth with the hyperlink "old/N".
std::string drawingOf(std::size_t objects) {
    std::string text = "{\"drawing\": 1, \"registeredApplications\": [\"PE_URL\"], \"objects\": [\n";
    for (std::size_t i = 1; i <= objects; ++i) {
        text += "{\"handle\": \"" + std::to_string(i) + "\", \"class\": \"OxDbLine\"";
        if (i % 10 == 0) text += ", \"extendedData\": [[1001, \"PE_URL\"], [1000, \"old/" + std::to_string(i) + "\"]]";
        text += i == objects ? "}\n" : "},\n";
    }
    return text + "]}\n";
}

class Progress : public OrmaCliTest {
protected:
    // orma with its standard error on a terminal of its own; `err` is what the terminal shows.
    ChildResult onTerminal(const std::vector<std::string>& arguments) const {
        ChildOptions options;
        options.errorOnTerminal = true;
        return runChild(ormaProgram(), arguments, mScratch, options);
    }
};

// Shown and then erased: the terminal is left at the start of an empty line.
void expectShownAndErased(const ChildResult& run, const std::string& line) {
    EXPECT_NE(run.err.find("\rorma " + line), std::string::npos) << run.err;
    ASSERT_FALSE(run.err.empty());
    EXPECT_EQ(run.err.back(), '\r') << run.err;
    const std::string::size_type lastReturn = run.err.find_last_of('\r', run.err.size() - 2);
    ASSERT_NE(lastReturn, std::string::npos);
    EXPECT_EQ(run.err.find_first_not_of(' ', lastReturn + 1), run.err.size() - 1)
        << "spaces over the line, then back to its start";
}

TEST_F(Progress, ShowsOnATerminalForMoreThanAHundredThousandObjects) {
    const std::string file = writeScratch("large.json", drawingOf(100001));
    const std::string before = readBytes(file);

    const ChildResult exported = onTerminal({"export", file, "--csv"});
    EXPECT_EQ(exported.exitCode, 0);
    expectShownAndErased(exported, "export: 100001 objects");
    EXPECT_EQ(exported.out.rfind("handle,index,name,description,subLocation\r\n10,0,old/10,,\r\n", 0), 0u)
        << "standard output holds the export alone";

    const ChildResult listed = onTerminal({"count", file});
    EXPECT_EQ(listed.exitCode, 0);
    expectShownAndErased(listed, "count: 100001 objects");
    EXPECT_EQ(listed.out, "count: 10000 (100001 objects)\n");

    const ChildResult replaced = onTerminal({"replace", file, "--from", "old/", "--to", "new/", "--prefix", "--dry-run"});
    EXPECT_EQ(replaced.exitCode, 0);
    expectShownAndErased(replaced, "replace: reading: 100001 objects");
    EXPECT_EQ(readBytes(file), before);

#if defined(ORMA_LINK_CHECK)
    // The relative paths old/N lead nowhere: exit status 1.
    const ChildResult checked = onTerminal({"check", file});
    EXPECT_EQ(checked.exitCode, 1);
    expectShownAndErased(checked, "check: 100001 objects");
    EXPECT_NE(checked.out.find("\n10000 hyperlinks checked: 10000 broken\n"), std::string::npos);
    const ChildResult reported = onTerminal({"report", file, "-o", mScratch + "/large.html"});
    EXPECT_EQ(reported.exitCode, 0);
    expectShownAndErased(reported, "report: 100001 objects");
    const ChildResult checkedJson = onTerminal({"check", file, "--json"});
    EXPECT_EQ(checkedJson.exitCode, 1);
    EXPECT_EQ(checkedJson.err, "") << "never under --json";
#endif

    // Never under --json, whatever standard error is.
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"replace", file, "--from", "old/", "--to", "new/", "--prefix", "--dry-run", "--json"},
          std::vector<std::string>{"count", file, "--json"}}) {
        const ChildResult run = onTerminal(arguments);
        EXPECT_EQ(run.exitCode, 0) << arguments[0];
        EXPECT_EQ(run.err, "") << arguments[0];
    }
    // Never when standard error is no terminal.
    const ChildResult toFile = orma({"export", file, "--csv"});
    EXPECT_EQ(toFile.exitCode, 0);
    EXPECT_EQ(toFile.err, "");
}

TEST_F(Progress, IsNotShownForAHundredThousandObjects) {
    const std::string file = writeScratch("large.json", drawingOf(100000));
    const ChildResult run = onTerminal({"export", file, "--csv"});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.err, "");
}

}  // namespace
#endif
