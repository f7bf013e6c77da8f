/*
 * Gives each command-line test an empty scratch folder, runs the program there as a child process
 * and hands back its output in a form that compares alike on every platform. SetUp() must have run
 * before anything else here that uses `mScratch`, so a derived fixture with its own SetUp() calls
 * this one first. Tests usually put a fixture or their own bytes into the folder, pass the
 * returned path as an argument, then compare the output as text or parse it with document(). The
 * free functions at the end build the JSON expected for one hyperlink.
 */
#include "orma_runner.h"

#include <cctype>
#include <filesystem>

#if defined(_WIN32)
#include <windows.h>
#else
#include <unistd.h>
#endif

#include "testing/paths.h"

namespace fs = std::filesystem;

namespace {

// Drops a "\r" only directly before a "\n": "a\r\r\nb" becomes "a\r\nb". A lone "\r" stays, since
// the tests of the progress line look for it.
std::string withUnixLineEnds(std::string text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i)
        if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) out += text[i];
    return out;
}


}  // namespace

std::string OrmaCliTest::ormaProgram() {
#if defined(_WIN32)
    // The name is appended directly, so programDirectory() has to end with a separator.
    return programDirectory() + "orma.exe";
#else
    return programDirectory() + "orma";
#endif
}

std::string OrmaCliTest::ormaSaveStopsProgram() {
#if defined(_WIN32)
    return programDirectory() + "orma_save_stops.exe";
#else
    return programDirectory() + "orma_save_stops";
#endif
}

void OrmaCliTest::SetUp() {
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "_" + info->name();
    // Names of parameterised tests contain slashes, which would make nested folders:
    // "Orma/Project" becomes "Orma_Project".
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    const fs::path folder = fs::temp_directory_path() / (perProcessName("orma_cli") + "_" + name);
    // Clears what an earlier run under the same name may have left, so that no test finds old
    // files.
    fs::remove_all(folder);
    fs::create_directories(folder);
    mScratch = folder.string();
}

void OrmaCliTest::TearDown() {
    std::error_code ignored;
    fs::remove_all(mScratch, ignored);
}

ChildResult OrmaCliTest::orma(const std::vector<std::string>& arguments, const ChildOptions& options) const {
    return normalised(runChild(ormaProgram(), arguments, mScratch, options));
}

ChildResult OrmaCliTest::ormaStoppingSaves(const std::string& stop, const std::vector<std::string>& arguments) const {
    ChildOptions options;
    // Only this variable is set, and all other options keep their defaults.
    options.environment = {{"ORMA_SAVE_STOP", stop}};
    return normalised(runChild(ormaSaveStopsProgram(), arguments, mScratch, options));
}

ChildResult OrmaCliTest::ormaAsWritten(const std::vector<std::string>& arguments) const {
    // Leaves out normalised(), for tests where the line ends themselves count, such as the CRLF of
    // CSV records.
    return runChild(ormaProgram(), arguments, mScratch);
}

// The caller owns the running child.
std::unique_ptr<RunningChild> OrmaCliTest::startOrma(const std::vector<std::string>& arguments,
                                                     const ChildOptions& options) const {
    return std::make_unique<RunningChild>(ormaProgram(), arguments, mScratch, options);
}

// Works on its own copy of the result and changes the two streams alone; the exit code passes
// through.
ChildResult OrmaCliTest::normalised(ChildResult run) {
    run.out = withUnixLineEnds(run.out);
    run.err = withUnixLineEnds(run.err);
    return run;
}

std::string OrmaCliTest::fixturePath(const std::string& name) { return programDirectory() + "orma_fixtures/" + name; }

std::string OrmaCliTest::copyFixture(const std::string& name) const {
    return writeScratch(name, readBytes(fixturePath(name)));
}

std::string OrmaCliTest::writeScratch(const std::string& name, const std::string& bytes) const {
    // `name` may include a folder, as in "one/links.drawing", which the test has created
    // beforehand.
    const std::string path = (fs::path(mScratch) / name).string();
    writeBytes(path, bytes);
    return path;
}

nlohmann::json OrmaCliTest::document(const ChildResult& run) {
    try {
        // parse() throws on empty output and also on text after the first document, which is what
        // enforces exactly one. ADD_FAILURE() records the failure without ending the test, so the
        // caller goes on with null.
        return nlohmann::json::parse(run.out);
    } catch (const nlohmann::json::exception& error) {
        ADD_FAILURE() << "standard output is not one JSON document (" << error.what() << ")\n" << describeRun(run);
        return nullptr;
    }
}

nlohmann::json link(const std::string& name, const std::string& description, const std::string& subLocation,
                    int level, const std::string& display) {
    // `isOutermost` is derived, not passed: level 0 gives true, level 1 false.
    return {{"name", name},           {"description", description}, {"subLocation", subLocation},
            {"nestingLevel", level},  {"isOutermost", level == 0},  {"displayString", display}};
}

// Takes the hyperlink by value, so one result of link() can be reused for several places.
// `blockName` is always written, as null when not given, because a missing key would not compare
// equal to a null one.
nlohmann::json where(nlohmann::json hyperlink, const std::string& handle, const std::string& readFrom, int index,
                     const std::string& objectClass, const nlohmann::json& blockName) {
    hyperlink["handle"] = handle;
    hyperlink["readFrom"] = readFrom;
    hyperlink["index"] = index;
    hyperlink["class"] = objectClass;
    hyperlink["blockName"] = blockName;
    return hyperlink;
}
