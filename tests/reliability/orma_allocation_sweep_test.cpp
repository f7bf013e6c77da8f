// orma as a whole process with the Nth allocation failed, for every N of one run: the
// allocation hook preloaded into it (orma_allocation_preload.so), counting from the moment orma
// opens the drawing, once failing only the Nth allocation and once the Nth and every later one.
// The drawing is small: a block definition with two hyperlinks, a reference to it with two, a
// line with three and a circle with one.
//
// Every run ends in one of three ways, and in no other (no signal, no other exit status):
//   exit 0: exactly the output of the run where nothing failed, and for a store exactly the file
//           it saved;
//   exit 1: the module reported eOutOfMemory: a read prints its status and the hyperlinks before
//           the failure, whole and in order; a store prints its status; a check lists the
//           objects whose read ran out of memory and checks the hyperlinks the reads gave, and a
//           report says so and writes its page; the file is as it was;
//   exit 2: "orma: out of memory" on standard error, nothing on standard output, the file as it
//           was, and no report's page.
// No run leaves the temporary file of a save or of a report's page behind.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "testing/child_process.h"
#include "testing/failure_context.h"
#include "testing/files.h"
#include "testing/paths.h"

namespace {

namespace fs = std::filesystem;

// A sweep that has not ended by then has lost its way.
constexpr std::int64_t kMostFailurePoints = 20000;

enum class Mode { kOnlyNth, kNthAndAfter };

// What a command that checks hyperlink targets gives: check's document, or report's page.
enum class Checks { kNo, kDocument, kPage };

struct Command {
    const char* name;
    std::vector<std::string> arguments;  // "FILE" stands for the drawing, "LINKS" for links.csv, "PAGE" for a page
    bool stores;
    std::size_t hyperlinks;  // what a read or a check gives when nothing fails
    // What a command over many objects prints when a read or store ran out of memory, before
    // "; FILE not written" (an ECMAScript expression); null for one that prints the status alone.
    const char* manyObjectsRefusal;
    Checks checks = Checks::kNo;
};

const char kAnyObjectRefused[] = "the (read of|store on) object [0-9A-F]+ failed \\(status: eOutOfMemory \\(6\\)\\)";

const Command kCommands[] = {
    {"ListSet", {"list", "FILE", "--json"}, false, 8, nullptr},
    {"ListObject", {"list", "FILE", "--object", "20", "--json"}, false, 4, nullptr},
    {"Set", {"set", "FILE", "21", "--link", "n1", "--description", "d1", "--link", "n2", "--sub-location", "s2"}, true, 0,
     nullptr},
    {"Add", {"add", "FILE", "21", "--link", "n1", "--description", "d1", "--at", "1"}, true, 0, nullptr},
    {"Remove", {"remove", "FILE", "21", "--at", "0"}, true, 0, nullptr},
    {"Replace", {"replace", "FILE", "--from", "https://example.com/", "--to", "https://files.example.org/", "--prefix"},
     true, 0, kAnyObjectRefused},
    {"Import", {"import", "FILE", "LINKS"}, true, 0, kAnyObjectRefused},
#if defined(ORMA_LINK_CHECK)
    {"Check", {"check", "FILE", "--json"}, false, 8, nullptr, Checks::kDocument},
    {"Report", {"report", "FILE", "-o", "PAGE"}, false, 8, nullptr, Checks::kPage},
#endif
};

// links.csv, for the import: 20 and 22 change, 21 stays as it is.
const char kLinks[] =
    "handle,index,name,description,subLocation\r\n"
    "20,0,https://example.com/rooms/101-v2,Room 101,\r\n"
    "21,0,https://example.com/walls.pdf,,\r\n"
    "21,1,https://example.com/plans.pdf,,page 4\r\n"
    "21,2,https://example.com/site.html,Site,north\r\n"
    "22,0,https://example.com/pump.pdf,Pump manual,\r\n"
    "22,1,https://example.com/pump-spares.pdf,,\r\n";

struct Sweep {
    std::size_t command;
    Mode mode;
};

std::string nameOf(const Sweep& sweep) {
    return std::string(kCommands[sweep.command].name) + (sweep.mode == Mode::kOnlyNth ? "_OnlyNth" : "_NthAndAfter");
}
void PrintTo(const Sweep& sweep, std::ostream* out) { *out << nameOf(sweep); }

class OrmaAllocationSweep : public ::testing::TestWithParam<Sweep> {
protected:
    void SetUp() override {
        mScratch = (fs::temp_directory_path() / ("orma_allocation_sweep_" + std::to_string(getpid()) + "_" +
                                                  nameOf(GetParam())))
                       .string();
        fs::remove_all(mScratch);
        fs::create_directories(mScratch);
        mDrawing = mScratch + "/drawing.json";
        mOriginal = readBytes(programDirectory() + "reliability_fixtures/small_drawing.json");
        ASSERT_FALSE(mOriginal.empty());
        mLinks = mScratch + "/links.csv";
        writeBytes(mLinks, kLinks);
        mPage = mScratch + "/links.html";
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(mScratch, ignored);
    }

    // orma on a fresh copy of the drawing; `failAt` 0 fails nothing. `count` receives the
    // allocation calls counted from the drawing's opening when the run ends normally. The hook
    // is configured by the run's own variables alone.
    ChildResult orma(std::int64_t failAt, std::int64_t* count = nullptr) {
        writeBytes(mDrawing, mOriginal);
        std::remove(mPage.c_str());
        std::vector<std::string> arguments;
        for (const std::string& argument : kCommands[GetParam().command].arguments)
            arguments.push_back(argument == "FILE" ? mDrawing : argument == "LINKS" ? mLinks : argument == "PAGE" ? mPage : argument);
        const std::string report = mScratch + "/allocations";
        std::remove(report.c_str());
        ChildOptions options;
        options.environment = {{"LD_PRELOAD", besideProgram("orma_allocation_preload")},
                               {"ORMA_ARM_AT_OPEN", mDrawing},
                               {"ORMA_FAIL_ALLOCATION", std::to_string(failAt)},
                               {"ORMA_FAIL_EVERY_LATER", GetParam().mode == Mode::kNthAndAfter ? "1" : "0"},
                               {"ORMA_ALLOCATION_REPORT", report}};
        options.withoutInherited = {"ORMA_"};
        options.tag = "run";
        ChildResult run = runChild(programDirectory() + "orma", arguments, mScratch, options);
        if (count != nullptr) {
            const std::string counted = readBytes(report);
            *count = counted.empty() ? -1 : std::stoll(counted);
        }
        return run;
    }

    // The names of the temporary files of saves and of report pages in the scratch folder, one
    // a line.
    std::string temporaryFiles() const {
        std::string names;
        for (const fs::directory_entry& entry : fs::directory_iterator(mScratch)) {
            const std::string name = entry.path().filename().string();
            for (const std::string suffix : {".saving", ".writing"})
                if (name.size() >= suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
                    names += name + "\n";
        }
        return names;
    }

    std::string mScratch;
    std::string mDrawing;
    std::string mOriginal;
    std::string mLinks;
    std::string mPage;
};

// Whether every hyperlink of `got` is one of `due`, in the order of `due`: a check reads each
// object on its own, so one whose read ran out of memory leaves a gap, not an end.
bool isSubsequence(const nlohmann::json& got, const nlohmann::json& due) {
    if (!got.is_array()) return false;
    std::size_t at = 0;
    for (const nlohmann::json& link : got) {
        while (at < due.size() && due[at] != link) ++at;
        if (at == due.size()) return false;
        ++at;
    }
    return true;
}

// A check whose reads ran out of memory: status 6, each object that could not be read listed with
// it, and nothing broken among the hyperlinks the reads gave.
void expectCheckOutOfMemory(const nlohmann::json& got, const nlohmann::json& dueLinks, const std::string& shown) {
    ASSERT_TRUE(got.is_object()) << shown;
    EXPECT_EQ(got.value("status", 0), 6) << shown;
    EXPECT_EQ(got.value("broken", -1), 0) << shown;
    const nlohmann::json objects = got.value("objects", nlohmann::json());
    EXPECT_TRUE(objects.is_array() && !objects.empty()) << shown;
    for (const nlohmann::json& object : objects) EXPECT_EQ(object.value("statusName", ""), "eOutOfMemory") << shown;
    const nlohmann::json links = got.value("links", nlohmann::json());
    EXPECT_TRUE(isSubsequence(links, dueLinks)) << shown;
    EXPECT_EQ(got.value("checked", -1), static_cast<int>(links.size())) << shown;
}

// Whether `got` is the first hyperlinks of `due`, each whole.
bool isPrefix(const nlohmann::json& got, const nlohmann::json& due) {
    if (!got.is_array() || got.size() > due.size()) return false;
    for (std::size_t i = 0; i < got.size(); ++i)
        if (got[i] != due[i]) return false;
    return true;
}

TEST_P(OrmaAllocationSweep, EveryFailurePointGivesTheWholeAnswerOrSaysSo) {
    const Command& command = kCommands[GetParam().command];
    std::int64_t points = 0;
    const ChildResult due = orma(0, &points);
    ASSERT_EQ(due.exitCode, 0) << describeRun(due);
    ASSERT_GT(points, 0) << "the preloaded hook counted nothing";
    const std::string dueFile = readBytes(mDrawing);
    const std::string duePage = readBytes(mPage);
    nlohmann::json dueLinks;
    if (command.stores) {
        ASSERT_NE(dueFile, mOriginal) << "the store changed nothing";
    } else if (command.checks == Checks::kPage) {
        ASSERT_EQ(duePage.rfind("<!DOCTYPE html>", 0), 0u) << "the report wrote no page";
    } else {
        dueLinks = nlohmann::json::parse(due.out).at(command.checks == Checks::kDocument ? "links" : "hyperlinks");
        ASSERT_EQ(dueLinks.size(), command.hyperlinks) << due.out;
    }
    ASSERT_LT(points, kMostFailurePoints);

    std::map<std::string, int> outcomes;
    for (std::int64_t nth = 1; nth <= points; ++nth) {
        const FailureContext context("failing allocation " + std::to_string(nth) + " of " + std::to_string(points));
        const ChildResult run = orma(nth);
        const std::string file = readBytes(mDrawing);
        EXPECT_EQ(temporaryFiles(), "") << "a save left its temporary file";
        ASSERT_GE(run.exitCode, 0) << describeRun(run);
        switch (run.exitCode) {
            case 0:
                EXPECT_EQ(run.out, due.out) << "exit 0 with another answer\n" << describeRun(run);
                EXPECT_EQ(run.err, due.err);
                EXPECT_EQ(file, dueFile) << "exit 0, but the file is not what the store saves";
                EXPECT_EQ(readBytes(mPage), duePage) << "exit 0, but the page is not the report's";
                break;
            case 1:
                EXPECT_EQ(file, mOriginal) << "a failed store changed the file";
                if (command.checks == Checks::kDocument) {
                    expectCheckOutOfMemory(nlohmann::json::parse(run.out, nullptr, false), dueLinks, describeRun(run));
                } else if (command.checks == Checks::kPage) {
                    EXPECT_TRUE(std::regex_match(run.out, std::regex("wrote " + mPage + ": [0-9]+ hyperlinks? checked: "
                                                                     "none broken; the read of [0-9]+ objects? did "
                                                                     "not complete\n")))
                        << describeRun(run);
                    EXPECT_EQ(readBytes(mPage).rfind("<!DOCTYPE html>", 0), 0u) << describeRun(run);
                } else if (command.manyObjectsRefusal != nullptr) {
                    const std::string notWritten = "; " + mDrawing + " not written\n";
                    EXPECT_TRUE(run.out.size() > notWritten.size() &&
                                run.out.compare(run.out.size() - notWritten.size(), notWritten.size(), notWritten) == 0 &&
                                std::regex_match(run.out.substr(0, run.out.size() - notWritten.size()),
                                                 std::regex(command.manyObjectsRefusal)))
                        << describeRun(run);
                } else if (command.stores) {
                    EXPECT_EQ(run.out, "status: eOutOfMemory (6); " + mDrawing + " not written\n") << describeRun(run);
                } else {
                    const nlohmann::json got = nlohmann::json::parse(run.out, nullptr, false);
                    ASSERT_FALSE(got.is_discarded()) << describeRun(run);
                    EXPECT_EQ(got.value("statusName", ""), "eOutOfMemory") << describeRun(run);
                    EXPECT_TRUE(isPrefix(got.value("hyperlinks", nlohmann::json()), dueLinks)) << describeRun(run);
                }
                break;
            case 2:
                EXPECT_EQ(run.out, "") << describeRun(run);
                EXPECT_EQ(run.err, "orma: out of memory\n") << describeRun(run);
                EXPECT_EQ(file, mOriginal) << "orma gave up, but the file changed";
                EXPECT_FALSE(fs::exists(mPage)) << "orma gave up, but wrote a page";
                break;
            default: ADD_FAILURE() << describeRun(run);
        }
        ++outcomes["exit " + std::to_string(run.exitCode)];
        if (HasFailure()) break;
    }
    std::string summary;
    for (const auto& [outcome, times] : outcomes) summary += ", " + outcome + ": " + std::to_string(times);
    std::printf("[  SWEPT   ] %s: %lld failure points%s\n", nameOf(GetParam()).c_str(), static_cast<long long>(points),
                summary.c_str());
}

std::vector<Sweep> allSweeps() {
    std::vector<Sweep> sweeps;
    for (std::size_t command = 0; command < sizeof kCommands / sizeof kCommands[0]; ++command) {
        for (Mode mode : {Mode::kOnlyNth, Mode::kNthAndAfter}) sweeps.push_back(Sweep{command, mode});
    }
    return sweeps;
}

INSTANTIATE_TEST_SUITE_P(Commands, OrmaAllocationSweep, ::testing::ValuesIn(allSweeps()),
                         [](const ::testing::TestParamInfo<Sweep>& info) { return nameOf(info.param); });

}  // namespace
