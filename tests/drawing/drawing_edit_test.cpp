// DrawingEdit within one process: an edit holds the drawing's lock until it commits or goes, a
// second edit of the same drawing cannot begin meanwhile, and what an edit does not commit is
// not written.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <vector>

#if !defined(_WIN32)
#include <sys/stat.h>
#endif

#include "drawing/drawing_edit.h"
#include "drawing/opened_object.h"
#include "drawing/save_observer.h"
#include "testing/paths.h"

namespace {

namespace fs = std::filesystem;

// An observer of saves that writes what it is let write, up to `limit` bytes, notes what it
// saw, and calls `atWritten` at that moment.
struct SaveWatch : SaveObserver {
    std::uint64_t limit = UINT64_MAX;
    std::function<void()> atWritten;
    std::vector<std::uint64_t> written;  // each bytesWritten, in order
    std::vector<SaveMoment> moments;

    std::size_t bytesToWrite(std::uint64_t already, std::size_t size) override {
        return static_cast<std::size_t>(std::min<std::uint64_t>(size, limit - already));
    }
    void bytesWritten(std::uint64_t total) override { written.push_back(total); }
    void reached(SaveMoment moment) override {
        moments.push_back(moment);
        if (moment == SaveMoment::kWritten && atWritten) atWritten();
    }
};

const char kDrawing[] =
    "{\"drawing\": 1, \"registeredApplications\": [\"PE_URL\"], \"objects\": [{\"handle\": \"1F\", \"class\": \"OxDbLine\"}]}";

class DrawingEditTest : public ::testing::Test {
protected:
    void SetUp() override {
        const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
        mFolder = fs::temp_directory_path() / (perProcessName("drawing_edit") + "_" + info->name());
        fs::remove_all(mFolder);
        fs::create_directories(mFolder);
        mFile = (mFolder / "drawing.json").string();
        std::ofstream(mFile, std::ios::binary) << kDrawing;
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(mFolder, ignored);
    }
    std::string bytes() const {
        std::ifstream in(mFile, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    static SaveOptions noWait() {
        SaveOptions options;
        options.waitSeconds = 0;
        return options;
    }

    fs::path mFolder;
    std::string mFile;
};

TEST_F(DrawingEditTest, ASecondEditCannotBeginWhileTheFirstHoldsTheLock) {
    DrawingEdit first;
    ASSERT_TRUE(first.begin(mFile).ok());
    DrawingEdit second;
    const DrawingFileResult busy = second.begin(mFile, noWait());
    EXPECT_EQ(busy.status, DrawingFileStatus::kBusy);
    EXPECT_EQ(busy.message, mFile + ": another process is saving this drawing");
    EXPECT_EQ(saveDrawingFile(first.database(), mFile, noWait()).status, DrawingFileStatus::kBusy)
        << "a save without reading takes the same lock";

    ASSERT_TRUE(first.commit().ok());
    DrawingEdit third;
    EXPECT_TRUE(third.begin(mFile, noWait()).ok()) << "the commit released the lock";
}

TEST_F(DrawingEditTest, AnEditNotCommittedWritesNothingAndReleasesTheLock) {
    {
        DrawingEdit edit;
        ASSERT_TRUE(edit.begin(mFile).ok());
        EXPECT_EQ(edit.database().numObjects(), 1);
    }
    EXPECT_EQ(bytes(), kDrawing);
    DrawingEdit again;
    EXPECT_TRUE(again.begin(mFile, noWait()).ok());
}

TEST_F(DrawingEditTest, CommitsOnceAndWritesTheDrawing) {
    DrawingEdit edit;
    ASSERT_TRUE(edit.begin(mFile).ok());
    const DrawingFileResult saved = edit.commit();
    EXPECT_TRUE(saved.ok()) << saved.message;
    EXPECT_NE(bytes(), kDrawing) << "written out in the saved form";
    EXPECT_NE(bytes().find("\"handle\":\"1F\""), std::string::npos);
    EXPECT_EQ(edit.commit().status, DrawingFileStatus::kCannotSave);
}

TEST_F(DrawingEditTest, AMissingDrawingIsRefusedBeforeAnyLockFileIsMade) {
    const std::string missing = (mFolder / "missing.json").string();
    DrawingEdit edit;
    const DrawingFileResult result = edit.begin(missing);
    EXPECT_EQ(result.status, DrawingFileStatus::kCannotRead);
    EXPECT_EQ(result.message.rfind(missing + ": cannot open: ", 0), 0u) << result.message;
    EXPECT_EQ(std::distance(fs::directory_iterator(mFolder), fs::directory_iterator()), 1) << "only drawing.json";
}

TEST_F(DrawingEditTest, ABadDrawingIsRefusedWithTheLoadersMessage) {
    std::ofstream(mFile, std::ios::binary) << kDrawing << "x";
    DrawingEdit edit;
    const DrawingFileResult result = edit.begin(mFile);
    EXPECT_EQ(result.status, DrawingFileStatus::kNotJson);
    EXPECT_EQ(result.message.rfind(mFile + ": after the document: ", 0), 0u) << result.message;
}

// A save that may only make a new file leaves a file that is there alone: one there before the
// save (refused under the lock) and one another program makes while the save runs (the new file
// is put in place only where none is, in the one step of the rename).
TEST_F(DrawingEditTest, ASaveThatMayNotReplaceLeavesAFileThatIsThere) {
    std::unique_ptr<OxDbDatabase> database;
    ASSERT_TRUE(loadDrawingText(kDrawing, "drawing", database).ok());
    SaveOptions newOnly = noWait();
    newOnly.replaceExisting = false;

    std::ofstream(mFile, std::ios::binary) << "theirs";
    const DrawingFileResult refused = saveDrawingFile(*database, mFile, newOnly);
    EXPECT_EQ(refused.status, DrawingFileStatus::kCannotSave);
    EXPECT_EQ(refused.message, mFile + ": not saved: the file exists and is left as it is");
    EXPECT_EQ(bytes(), "theirs");

    const std::string fresh = (mFolder / "fresh.json").string();
    ASSERT_TRUE(saveDrawingFile(*database, fresh, newOnly).ok());
    EXPECT_TRUE(fs::is_regular_file(fresh));

    // The other program's file appears after the save has looked and locked, once the new
    // drawing is written and before it is put in place.
    const std::string late = (mFolder / "late.json").string();
    SaveWatch other;
    other.atWritten = [&late] { std::ofstream(late, std::ios::binary) << "made meanwhile"; };
    observeSaves(&other);
    const DrawingFileResult beaten = saveDrawingFile(*database, late, newOnly);
    observeSaves(nullptr);
    EXPECT_EQ(beaten.status, DrawingFileStatus::kCannotSave);
    EXPECT_EQ(beaten.message, late + ": not saved: another program made the file while it was being saved; it is left "
                                     "as it is; the file is as it was");
    std::ifstream in(late, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()), "made meanwhile");
    std::size_t files = 0;
    for (const auto& entry : fs::directory_iterator(mFolder)) files += entry.path().extension() != ".lock";
    EXPECT_EQ(files, 3u) << "drawing.json, fresh.json and late.json; no temporary file left";
}

// The observer of saves sees every byte of the new drawing go to the temporary file and then the
// two moments after, in order; one that cuts the writing short fails the save as a full disk
// would: the drawing stays as it was, and no temporary file is left.
TEST_F(DrawingEditTest, TheObserverOfSavesSeesEachStepAndCanCutTheWritingShort) {
    std::unique_ptr<OxDbDatabase> database;
    ASSERT_TRUE(loadDrawingText(kDrawing, "drawing", database).ok());
    std::string document;
    ASSERT_TRUE(drawingToText(*database, "drawing", document).ok());

    SaveWatch whole;
    observeSaves(&whole);
    const DrawingFileResult saved = saveDrawingFile(*database, mFile, noWait());
    observeSaves(nullptr);
    EXPECT_TRUE(saved.ok()) << saved.message;
    EXPECT_EQ(bytes(), document);
    ASSERT_FALSE(whole.written.empty());
    EXPECT_TRUE(std::is_sorted(whole.written.begin(), whole.written.end()));
    EXPECT_EQ(whole.written.back(), document.size());
    EXPECT_EQ(whole.moments, (std::vector<SaveMoment>{SaveMoment::kWritten, SaveMoment::kPlaced}));

    std::ofstream(mFile, std::ios::binary) << kDrawing;
    SaveWatch cut;
    cut.limit = 10;
    observeSaves(&cut);
    const DrawingFileResult refused = saveDrawingFile(*database, mFile, noWait());
    observeSaves(nullptr);
    EXPECT_EQ(refused.status, DrawingFileStatus::kCannotSave);
    EXPECT_EQ(refused.message.rfind(mFile + ": not saved: cannot write the temporary file ", 0), 0u) << refused.message;
    ASSERT_FALSE(cut.written.empty());
    EXPECT_EQ(cut.written.back(), 10u);
    EXPECT_EQ(cut.moments, std::vector<SaveMoment>{}) << "a save whose writing failed goes no further";
    EXPECT_EQ(bytes(), kDrawing);
    std::size_t files = 0;
    for (const auto& entry : fs::directory_iterator(mFolder)) files += entry.path().extension() != ".lock";
    EXPECT_EQ(files, 1u) << "drawing.json alone; no temporary file left";
}

// A drawing file is UTF-8: a text that is not cannot be written, and no file is made; any
// other text goes out as it is, escaped only where JSON must.
TEST_F(DrawingEditTest, ATextThatIsNotUtf8IsRefusedAndOthersAreWrittenAsTheyAre) {
    struct Case {
        const char* name;
        const char* text;
        const char* written;  // null: refused
    };
    const Case cases[] = {
        {"control_and_quote", "a\"b\\c\n\x01", "\"a\\\"b\\\\c\\n\\u0001\""},
        {"multibyte", "\xc3\xa9\xe4\xb8\xad\xf0\x9f\x98\x80", "\"\xc3\xa9\xe4\xb8\xad\xf0\x9f\x98\x80\""},
        {"lone_continuation_byte", "a\x80", nullptr},
        {"overlong_form", "\xc0\xaf", nullptr},
        {"surrogate", "\xed\xa0\x80", nullptr},
        {"cut_short", "\xe4\xb8", nullptr},
    };
    for (const Case& c : cases) {
        std::unique_ptr<OxDbDatabase> database;
        ASSERT_TRUE(loadDrawingText(kDrawing, "drawing", database).ok());
        {
            const OpenedObject line(database->objectIdForHandle(0x1F), OxDb::kForWrite);
            ResultBuffer* list = oxutBuildList(OxXd::kApplicationName, "PE_URL", OxXd::kText, c.text, 0);
            ASSERT_NE(list, nullptr);
            EXPECT_EQ(line.object()->setExtendedData(list), Orma::eOk) << c.name;
            oxutRelRb(list);
        }
        const std::string path = (mFolder / (std::string(c.name) + ".json")).string();
        const DrawingFileResult saved = saveDrawingFile(*database, path, noWait());
        if (c.written == nullptr) {
            EXPECT_EQ(saved.status, DrawingFileStatus::kCannotSave) << c.name;
            EXPECT_NE(saved.message.find("a text is not UTF-8, so it cannot be written to a drawing file"),
                      std::string::npos)
                << c.name << ": " << saved.message;
            EXPECT_FALSE(fs::exists(path)) << c.name;
            continue;
        }
        ASSERT_TRUE(saved.ok()) << c.name << ": " << saved.message;
        std::ifstream in(path, std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_NE(text.find(std::string("[1000,") + c.written + "]"), std::string::npos) << c.name << ": " << text;
    }
}

#if !defined(_WIN32)
TEST_F(DrawingEditTest, ANewDrawingGetsTheUsualModeForTheUmask) {
    std::unique_ptr<OxDbDatabase> database;
    ASSERT_TRUE(loadDrawingText(kDrawing, "drawing", database).ok());
    const std::string fresh = (mFolder / "fresh.json").string();
    const mode_t mask = umask(027);
    const DrawingFileResult saved = saveDrawingFile(*database, fresh);
    umask(mask);
    ASSERT_TRUE(saved.ok()) << saved.message;
    struct stat facts {};
    ASSERT_EQ(stat(fresh.c_str(), &facts), 0);
    EXPECT_EQ(facts.st_mode & 0777, 0640u);
}
#endif

}  // namespace
