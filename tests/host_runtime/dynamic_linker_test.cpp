// The dynamic linker, on small fixture modules built beside the test program: the handshake,
// the entry messages, the module's application calls, and every reason a load can fail.
#include <gtest/gtest.h>

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

#include <cstdio>
#include <string>
#include <vector>

#include "host/runtime.h"
#include "fixtures/fixture_record.h"
#include "testing/allocation_hook.h"
#include "testing/failure_context.h"
#include "testing/paths.h"
#include "testing/print_capture.h"

namespace {

// All tests share this one linker, so each must unload what it loads or a later load of the same
// fixture reports eModuleAlreadyLoaded. The lookup result is dereferenced without a null check.
OxRxDynamicLinker& linker() {
    return *static_cast<OxRxDynamicLinker*>(oxrxSysRegistry()->lookup("DynamicLinker"));
}

// Whether the platform still has the library mapped into the process, without loading it.
bool libraryIsMapped(const std::string& path) {
#if defined(_WIN32)
    // This lookup does not raise the library's reference count, so there is nothing to give back.
    return GetModuleHandleA(path.c_str()) != nullptr;
#else
    // RTLD_NOLOAD gives a handle only if the library is already resident, but that handle still
    // counts as a reference. Without the dlclose below, the check itself would keep the library
    // mapped and spoil later checks.
    void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (library == nullptr) return false;
    dlclose(library);
    return true;
#endif
}

// Gives null when the module is not loaded. The record belongs to the module, so read it before
// unloading and never keep the pointer beyond that. The cast trusts the fixture to export a
// FixtureRecord under this name.
const FixtureRecord* recordOf(const std::string& path) {
    return static_cast<const FixtureRecord*>(linker().findSymbol(path.c_str(), "fixtureRecord"));
}

// Both line-end characters count, so a message that ends in a line break is rejected as well.
bool isOneLine(const std::string& text) { return text.find_first_of("\r\n") == std::string::npos; }

// One row of the load table. The same test body serves success and failure, and status decides
// which set of checks applies.
struct LoadCase {
    const char* name;
    const char* stem;  // the fixture's file name without its suffix
    Orma::ErrorStatus status;
    const char* reason;  // a part of lastError() besides the path; empty for success
};

// GoogleTest finds this overload by argument lookup and uses it to show a failing row readably
// rather than as raw bytes.
void PrintTo(const LoadCase& c, std::ostream* os) {
    *os << c.name << ": " << c.stem << " -> " << Orma::statusName(c.status);
}

// The Control row goes through the same path building and loading as the others, so when it
// passes, a refusal in another row comes from that row's fixture and not from the setup.
const LoadCase kLoads[] = {
    {"Control", "fixture_good", Orma::eOk, ""},
    {"MissingFile", "fixture_that_was_never_built", Orma::eModuleNotFound, "no such file"},
    {"NoVersionExport", "fixture_no_version", Orma::eModuleExportMissing, "does not export oxrxGetApiVersion"},
    {"NoEntryExport", "fixture_no_entry", Orma::eModuleExportMissing, "does not export oxrxEntryPoint"},
    {"WrongMajorVersion", "fixture_wrong_version", Orma::eModuleWrongVersion,
     "API version 14.0, this host needs version 15"},
    {"BrokenHandshake", "fixture_bad_handshake", Orma::eModuleWrongVersion, "handshake failed"},
};

class ModuleLoadTest : public ::testing::TestWithParam<LoadCase> {};

TEST_P(ModuleLoadTest, LoadsOrSaysWhyNot) {
    const LoadCase& c = GetParam();
    const std::string path = besideProgram(c.stem);
    // Must exist before loadModule, because the module prints while it is being loaded.
    PrintCapture capture;
    const Orma::ErrorStatus status = linker().loadModule(path.c_str());
    ASSERT_EQ(status, c.status) << Orma::statusName(status) << ": " << linker().lastError();

    if (c.status == Orma::eOk) {
        EXPECT_TRUE(linker().isModuleLoaded(path.c_str()));
        EXPECT_STREQ(linker().lastError(), "");
        EXPECT_EQ(capture.all(), std::string(c.stem) + ": message 1\n");
        // Leaves the shared linker as it was found; other tests load this same fixture and expect
        // eOk.
        EXPECT_EQ(linker().unloadModule(path.c_str()), Orma::eOk);
        return;
    }
    // Copied into a string because the linker's error text changes with later calls: a successful
    // one empties it.
    const std::string error = linker().lastError();
    EXPECT_NE(error.find(path), std::string::npos) << error;
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    EXPECT_TRUE(isOneLine(error)) << error;
    EXPECT_FALSE(linker().isModuleLoaded(path.c_str()));
    EXPECT_EQ(capture.all(), "");  // the module's entry point never ran
    // A refused load has to let go of the library too. In the version rows the module's own code
    // has already answered the handshake, so the library was mapped by then.
    EXPECT_FALSE(libraryIsMapped(path));
}

// The row's name becomes the end of the test name, as in
// Linker/ModuleLoadTest.LoadsOrSaysWhyNot/Control, so names must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Linker, ModuleLoadTest, ::testing::ValuesIn(kLoads),
                         [](const ::testing::TestParamInfo<LoadCase>& info) { return std::string(info.param.name); });

TEST(ModuleLoad, AFolderIsRefusedAsAFolder) {
    const std::string path = programDirectory() + ".";
    EXPECT_EQ(linker().loadModule(path.c_str()), Orma::eModuleNotFound);
    const std::string error = linker().lastError();
    EXPECT_NE(error.find(path), std::string::npos) << error;
    EXPECT_NE(error.find("it is a folder, not a module's file"), std::string::npos) << error;
    EXPECT_EQ(error.find("no such file"), std::string::npos) << error;
}

TEST(ModuleLoad, TheVersionTheModuleAnsweredIsKeptWhileItIsLoaded) {
    for (const auto& [stem, version] : {std::pair<const char*, std::uint32_t>{"fixture_good", 0x000F0000u},
                                        std::pair<const char*, std::uint32_t>{"fixture_minor_version", 0x000F0003u}}) {
        const FailureContext context(stem);
        const std::string path = besideProgram(stem);
        PrintCapture capture;
        EXPECT_EQ(linker().moduleApiVersion(path.c_str()), 0u) << "not loaded yet";
        ASSERT_EQ(linker().loadModule(path.c_str()), Orma::eOk) << linker().lastError();
        EXPECT_EQ(linker().moduleApiVersion(path.c_str()), version);
        EXPECT_EQ(linker().unloadModule(path.c_str()), Orma::eOk);
        EXPECT_EQ(linker().moduleApiVersion(path.c_str()), 0u) << "unloaded";
    }
}

TEST(ModuleLoad, AFileThatIsNoLibraryIsRefusedWithThePlatformsReason) {
    // The directory is joined without a separator, so programDirectory() has to end in one.
    const std::string path = programDirectory() + "host_runtime_not_a_module.txt";
    std::FILE* file = std::fopen(path.c_str(), "w");
    ASSERT_NE(file, nullptr);
    std::fputs("this is a text, not a library\n", file);
    std::fclose(file);

    EXPECT_EQ(linker().loadModule(path.c_str()), Orma::eModuleLoadFailed);
    const std::string error = linker().lastError();
    const std::string prefix = "cannot load module \"" + path + "\": ";
    // The wording of the reason differs between platforms, so only the fixed beginning is
    // compared, and the length check below shows that something follows it.
    ASSERT_EQ(error.compare(0, prefix.size(), prefix), 0) << error;
    EXPECT_GT(error.size(), prefix.size()) << "no reason given";
    EXPECT_TRUE(isOneLine(error)) << error;
    EXPECT_FALSE(linker().isModuleLoaded(path.c_str()));
    std::remove(path.c_str());
}

TEST(ModuleLoad, NoPathIsInvalidInput) {
    EXPECT_EQ(linker().loadModule(nullptr), Orma::eInvalidInput);
    EXPECT_EQ(linker().loadModule(""), Orma::eInvalidInput);
    // Even with no path to quote, a refused call leaves a message.
    EXPECT_STRNE(linker().lastError(), "");
}

// The fixture notes each handshake call and what it saw when message 1 arrived; the test reads
// those notes back through its exported record.
TEST(ModuleLoad, HandshakeRunsBeforeTheFirstMessageAndIsResetAfterwards) {
    const std::string path = besideProgram("fixture_good");
    ASSERT_EQ(linker().loadModule(path.c_str()), Orma::eOk) << linker().lastError();
    const FixtureRecord* record = recordOf(path);
    ASSERT_NE(record, nullptr);

    // The value, the same value again, then 0; all of it before message 1.
    EXPECT_EQ(record->versionCallsAtInit, 3);
    // Equal to the count taken at message 1, so no further handshake call came after the entry
    // point ran.
    EXPECT_EQ(record->versionCalls, 3);
    EXPECT_NE(record->versionArguments[0], 0);
    EXPECT_EQ(record->versionArguments[1], record->versionArguments[0]);
    EXPECT_EQ(record->versionArguments[2], 0);
    EXPECT_EQ(record->stateAtInit, 0u);

    // Message 1 carried the module's handle, with which it made both application calls.
    EXPECT_NE(record->initHandle, nullptr);
    // Compared while the module is loaded, since moduleHandle gives null after an unload.
    EXPECT_EQ(record->initHandle, linker().moduleHandle(path.c_str()));
    EXPECT_TRUE(record->allowUnloadAnswer);
    EXPECT_TRUE(record->drawingAwareAnswer);
    EXPECT_TRUE(linker().unloadAllowed(path.c_str()));
    EXPECT_TRUE(linker().drawingAware(path.c_str()));
    // Comes last because the record lives in the module and cannot be read once it is unloaded.
    EXPECT_EQ(linker().unloadModule(path.c_str()), Orma::eOk);
}

TEST(ModuleLoad, ApplicationCallsAreRecordedPerModule) {
    const std::string good = besideProgram("fixture_good");
    const std::string quiet = besideProgram("fixture_quiet");
    ASSERT_EQ(linker().loadModule(good.c_str()), Orma::eOk) << linker().lastError();
    ASSERT_EQ(linker().loadModule(quiet.c_str()), Orma::eOk) << linker().lastError();
    // The first fixture made both application calls and the second neither. With both loaded at
    // once, a flag kept for the whole linker instead of per module would show up as true for the
    // second.
    EXPECT_TRUE(linker().unloadAllowed(good.c_str()));
    EXPECT_TRUE(linker().drawingAware(good.c_str()));
    EXPECT_FALSE(linker().unloadAllowed(quiet.c_str()));
    EXPECT_FALSE(linker().drawingAware(quiet.c_str()));
    EXPECT_NE(linker().moduleHandle(good.c_str()), linker().moduleHandle(quiet.c_str()));
    EXPECT_EQ(linker().unloadModule(quiet.c_str()), Orma::eOk);
    EXPECT_EQ(linker().unloadModule(good.c_str()), Orma::eOk);

    // The address of a local is a valid non-null pointer but no module's handle, so the linker has
    // to look handles up and not just test for null.
    int notAModule = 0;
    EXPECT_FALSE(linker().allowUnload(nullptr));
    EXPECT_FALSE(linker().allowUnload(&notAModule));
    EXPECT_FALSE(linker().declareDrawingAware(&notAModule));
    // This was true while the module was loaded; the answer goes away with the module.
    EXPECT_FALSE(linker().unloadAllowed(good.c_str()));
}

TEST(ModuleLoad, UnloadSendsMessageTwoAndAModuleLoadsAgainAfterwards) {
    const std::string path = besideProgram("fixture_good");
    PrintCapture capture;
    // The second round shows that unloading left no entry behind that would make the next load
    // report eModuleAlreadyLoaded.
    for (int round = 0; round < 2; ++round) {
        ASSERT_EQ(linker().loadModule(path.c_str()), Orma::eOk) << linker().lastError();
        EXPECT_TRUE(libraryIsMapped(path));
        ASSERT_EQ(linker().unloadModule(path.c_str()), Orma::eOk) << linker().lastError();
        EXPECT_STREQ(linker().lastError(), "");
        EXPECT_FALSE(linker().isModuleLoaded(path.c_str()));
        EXPECT_EQ(linker().moduleHandle(path.c_str()), nullptr);
        EXPECT_EQ(recordOf(path), nullptr);
        // The linker forgetting the module is not enough: the platform must have dropped the
        // library as well.
        EXPECT_FALSE(libraryIsMapped(path));
    }
    EXPECT_EQ(capture.texts(), (std::vector<std::string>{"fixture_good: message 1\n", "fixture_good: message 2\n",
                                                          "fixture_good: message 1\n", "fixture_good: message 2\n"}));
}

TEST(ModuleLoad, TheSameModuleIsNotLoadedTwiceUnderAnotherSpelling) {
    const std::string path = besideProgram("fixture_good");
#if defined(_WIN32)
    // The extra dot step names the same file with a different string, so comparing path texts
    // alone would miss the match.
    const std::string other = programDirectory() + ".\\fixture_good.dll";
#else
    const std::string other = programDirectory() + "./fixture_good.so";
#endif
    PrintCapture capture;
    ASSERT_EQ(linker().loadModule(path.c_str()), Orma::eOk) << linker().lastError();
    for (const std::string& again : {path, other}) {
        EXPECT_EQ(linker().loadModule(again.c_str()), Orma::eModuleAlreadyLoaded) << again;
        // The message quotes the spelling the caller just used, not the one the module was first
        // loaded under.
        EXPECT_NE(std::string(linker().lastError()).find(again), std::string::npos) << linker().lastError();
    }
    EXPECT_TRUE(linker().isModuleLoaded(other.c_str()));
    // A single message 1 shows that neither refused load ran the entry point again.
    EXPECT_EQ(capture.all(), "fixture_good: message 1\n");
    // Unloading accepts either spelling, and the module is then gone under both.
    EXPECT_EQ(linker().unloadModule(other.c_str()), Orma::eOk);
    EXPECT_FALSE(linker().isModuleLoaded(path.c_str()));
}

TEST(ModuleUnload, AModuleThatIsNotLoadedIsReportedByItsPath) {
    const std::string path = besideProgram("fixture_good");
    EXPECT_EQ(linker().unloadModule(path.c_str()), Orma::eModuleNotLoaded);
    const std::string error = linker().lastError();
    EXPECT_NE(error.find(path), std::string::npos) << error;
    EXPECT_NE(error.find("not loaded"), std::string::npos) << error;
    EXPECT_EQ(linker().unloadModule(nullptr), Orma::eModuleNotLoaded);

    // A failure followed by a success leaves no stale text behind.
    ASSERT_EQ(linker().loadModule(path.c_str()), Orma::eOk);
    EXPECT_STREQ(linker().lastError(), "");
    EXPECT_EQ(linker().unloadModule(path.c_str()), Orma::eOk);
}

#if ORMA_HOOK_REACHES_HOST
// A host that has run out of memory still unloads what it loaded, by the path it loaded it
// with; another spelling, which must be resolved first, is refused with eOutOfMemory and
// nothing unloaded.
void ignorePrint(const char*, void*) {}

TEST(ModuleUnload, NeedsNoMemoryByTheLoadedPath) {
    ASSERT_TRUE(AllocationHook::reachesHost());
    const std::string path = besideProgram("fixture_good");
#if defined(_WIN32)
    const std::string other = programDirectory() + ".\\fixture_good.dll";
#else
    const std::string other = programDirectory() + "./fixture_good.so";
#endif
    ASSERT_EQ(linker().loadModule(path.c_str()), Orma::eOk) << linker().lastError();
    const OxPrintSink previous = oxutSetPrintSink(&ignorePrint, nullptr);
    Orma::ErrorStatus byOther = Orma::eOk;
    Orma::ErrorStatus byPath = Orma::eOk;
    {
        const AllocationWatch watch;
        AllocationHook::failAllocation(1, /*andAllAfter=*/true);
        byOther = linker().unloadModule(other.c_str());
        byPath = linker().unloadModule(path.c_str());
    }
    oxutSetPrintSink(previous, nullptr);
    EXPECT_EQ(byOther, Orma::eOutOfMemory);
    EXPECT_EQ(byPath, Orma::eOk);
    EXPECT_FALSE(linker().isModuleLoaded(path.c_str()));
}
#endif

}  // namespace
