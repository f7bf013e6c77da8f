// Saving drawings through orma so that no edit is lost: one writer at a time (the race test and
// the lock's wait), a file that is always the old drawing or the new one whole (the crash test),
// and a table of the files around a save: links, modes, owners, write-protected files, planted
// and left temporary files, long names, and output that cannot be written.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <ostream>
#include <thread>

#if defined(_WIN32)
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#endif

#include "drawing/drawing_edit.h"
#include "drawing/save_names.h"
#include "orma_runner.h"
#include "testing/failure_context.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// The text of a handle, as drawings write it.
std::string handleOf(int i) {
    static const char kDigits[] = "0123456789ABCDEF";
    std::string text;
    for (; i > 0; i /= 16) text.insert(text.begin(), kDigits[i % 16]);
    return text;
}

// A drawing of `lines` lines with handles 1, 2, ..., each without hyperlinks.
std::string linesDrawing(int lines) {
    std::string objects;
    for (int i = 1; i <= lines; ++i)
        objects += (i > 1 ? ", " : "") + std::string("{\"handle\": \"") + handleOf(i) + "\", \"class\": \"OxDbLine\"}";
    return "{\"drawing\": 1, \"registeredApplications\": [\"PE_URL\"], \"objects\": [" + objects + "]}\n";
}

// The temporary files that saves of the drawing `file` made beside it, by name.
std::vector<std::string> temporariesBeside(const std::string& file) {
    std::vector<std::string> names;
    const fs::path path(file);
    for (const auto& entry : fs::directory_iterator(path.parent_path()))
        if (isTemporaryFileName(entry.path().filename().string(), path.filename().string()))
            names.push_back(entry.path().filename().string());
    return names;
}

// The name of the first hyperlink stored on the object `handle` of the saved `file`, or "" when
// it holds none.
std::string firstLinkOf(const std::string& file, const std::string& handle) {
    const json document = json::parse(readBytes(file));
    for (const json& object : document["objects"]) {
        if (object["handle"] != handle) continue;
        if (!object.contains("extendedData")) return "";
        for (const json& item : object["extendedData"])
            if (item[0] == 1000) return item[1].get<std::string>();
    }
    return "";
}

class SavingTest : public OrmaCliTest {
protected:
    /// The saved file loads in orma, with its strict loader.
    void expectLoads(const std::string& file) const {
        const ChildResult info = orma({"info", file});
        EXPECT_EQ(info.exitCode, 0) << describeRun(info);
    }
};

// --- One writer at a time ----------------------------------------------------------------------

struct RaceCase {
    const char* name;
    int writers;
    int rounds;
};

std::ostream& operator<<(std::ostream& out, const RaceCase& c) { return out << c.name; }

const RaceCase kRaces[] = {
    {"two_writers", 2, 20},
    {"eight_writers", 8, 8},
};

class ConcurrentSets : public SavingTest, public ::testing::WithParamInterface<RaceCase> {};

std::string roundLink(int round, int writer) {
    return "round-" + std::to_string(round) + "-writer-" + std::to_string(writer);
}

// Every writer stores on its own object at the same time; each update reported as saved must be
// in the file afterwards, and the file must load.
TEST_P(ConcurrentSets, LoseNoUpdateAndDamageNoFile) {
    const RaceCase& c = GetParam();
    const std::string file = writeScratch("drawing.json", linesDrawing(c.writers));
    int lost = 0, damaged = 0;
    for (int round = 1; round <= c.rounds; ++round) {
        const FailureContext roundContext("round " + std::to_string(round));
        std::vector<std::unique_ptr<RunningChild>> writers;
        for (int w = 1; w <= c.writers; ++w) {
            ChildOptions options;
            options.tag = "writer" + std::to_string(w);
            writers.push_back(startOrma({"set", file, handleOf(w), "--link", roundLink(round, w), "--wait", "120"}, options));
        }
        std::vector<bool> saved(static_cast<std::size_t>(c.writers) + 1, false);
        for (int w = 1; w <= c.writers; ++w) {
            const ChildResult run = normalised(writers[static_cast<std::size_t>(w) - 1]->wait());
            EXPECT_EQ(run.exitCode, 0) << "writer " << w << "\n" << describeRun(run);
            saved[static_cast<std::size_t>(w)] = run.exitCode == 0 && run.out.find("; saved ") != std::string::npos;
        }
        std::unique_ptr<OxDbDatabase> loaded;
        const DrawingFileResult load = loadDrawingFile(file, loaded);
        if (!load.ok()) {
            ++damaged;
            ADD_FAILURE() << "the file is damaged: " << load.message;
            continue;
        }
        for (int w = 1; w <= c.writers; ++w) {
            const std::string link = roundLink(round, w);
            if (saved[static_cast<std::size_t>(w)] && firstLinkOf(file, handleOf(w)) != link) {
                ++lost;
                ADD_FAILURE() << "writer " << w << " said it saved " << link << ", but the file holds \""
                              << firstLinkOf(file, handleOf(w)) << "\"";
            }
        }
        EXPECT_EQ(temporariesBeside(file), std::vector<std::string>{});
    }
    EXPECT_EQ(lost, 0) << "lost updates over " << c.rounds << " rounds";
    EXPECT_EQ(damaged, 0) << "damaged files over " << c.rounds << " rounds";
    expectLoads(file);
}

INSTANTIATE_TEST_SUITE_P(Orma, ConcurrentSets, ::testing::ValuesIn(kRaces),
                         [](const ::testing::TestParamInfo<RaceCase>& info) { return std::string(info.param.name); });

// While this process holds the drawing's lock, a save waits for it, gives up when told so, and
// goes on once the lock is free; a reader needs no lock.
TEST_F(SavingTest, ASecondWriterWaitsForTheLockOrGivesUp) {
    const std::string file = copyFixture("sample.json");
    const std::string original = readBytes(file);
    auto held = std::make_unique<DrawingEdit>();
    ASSERT_TRUE(held->begin(file).ok());

    const ChildResult atOnce = orma({"set", file, "13", "--link", "x", "--wait", "0"});
    EXPECT_EQ(atOnce.exitCode, 2) << describeRun(atOnce);
    EXPECT_EQ(atOnce.out, "");
    EXPECT_NE(atOnce.err.find("orma: " + file + ": another process is saving this drawing"), std::string::npos)
        << atOnce.err;

    const auto start = std::chrono::steady_clock::now();
    const ChildResult later = orma({"set", file, "13", "--link", "x", "--wait", "0.5"});
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500));
    EXPECT_EQ(later.exitCode, 2) << describeRun(later);
    EXPECT_NE(later.err.find("gave up after waiting 0.5 s"), std::string::npos) << later.err;

    const ChildResult reader = orma({"list", file, "--object", "13", "--json"});
    EXPECT_EQ(reader.exitCode, 0) << describeRun(reader);
    EXPECT_EQ(readBytes(file), original) << "nothing saved while the lock is held";

    auto waiting = startOrma({"set", file, "13", "--link", "after-the-wait", "--wait", "60"});
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(readBytes(file), original) << "the waiting writer saved while the lock was held";
    held.reset();  // an edit not committed: the file stays, the lock goes
    const ChildResult waited = normalised(waiting->wait());
    EXPECT_EQ(waited.exitCode, 0) << describeRun(waited);
    EXPECT_EQ(firstLinkOf(file, "13"), "after-the-wait");
}

// On Windows a file another program has open cannot be renamed over; the save tries again for
// a while, so that a reader that lets go soon does not make it fail.
TEST_F(SavingTest, AReaderThatHoldsTheDrawingOpenBrieflyDoesNotFailASave) {
    const std::string file = copyFixture("sample.json");
#if defined(_WIN32)
    // Not inherited by the child, as the C runtime's files are: orma would hold it open itself.
    HANDLE reader = CreateFileA(file.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(reader, INVALID_HANDLE_VALUE);
#else
    const int reader = open(file.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(reader, 0);
#endif
    auto save = startOrma({"set", file, "13", "--link", "saved"});
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
#if defined(_WIN32)
    CloseHandle(reader);
#else
    close(reader);
#endif
    const ChildResult run = normalised(save->wait());
    EXPECT_EQ(run.exitCode, 0) << describeRun(run);
    EXPECT_EQ(firstLinkOf(file, "13"), "saved");
}

TEST_F(SavingTest, WaitMustBeANumberOfSeconds) {
    const std::string file = copyFixture("sample.json");
    for (const char* wait : {"-1", "soon"}) {
        const FailureContext context(wait);
        const ChildResult run = orma({"set", file, "13", "--link", "x", "--wait", wait});
        EXPECT_EQ(run.exitCode, 2) << describeRun(run);
        EXPECT_NE(run.err.find("--wait"), std::string::npos) << run.err;
    }
    EXPECT_EQ(readBytes(file), readBytes(fixturePath("sample.json")));
}

// --- A save killed at any point ------------------------------------------------------------------

// The saving process is killed after N bytes of its write, for many N, and just before and
// after its rename. The drawing is then the old document or the new one, byte for byte; the
// temporary file left holds exactly what was written; the next save removes it.
TEST_F(SavingTest, AKilledSaveLeavesTheOldOrTheNewDrawingWhole) {
    const std::vector<std::string> edit = {"set", "", "14", "--link", "https://example.com/new.pdf"};
    const std::string oldDocument = readBytes(fixturePath("sample.json"));
    std::string newDocument;
    {
        const std::string probe = writeScratch("probe.json", oldDocument);
        std::vector<std::string> arguments = edit;
        arguments[1] = probe;
        ASSERT_EQ(orma(arguments).exitCode, 0);
        newDocument = readBytes(probe);
        ASSERT_NE(newDocument, oldDocument);
        fs::remove(probe);
    }

    struct KillPoint {
        std::string stop;   // where the test build of orma kills the save
        std::size_t bytes;  // written before the kill
        bool renamed;       // the new document is in place
    };
    std::vector<KillPoint> points;
    const std::size_t size = newDocument.size();
    for (std::size_t n : {std::size_t(0), std::size_t(1), std::size_t(2), size / 2, size - 1, size})
        points.push_back({"kill-after-bytes:" + std::to_string(n), n, false});
    for (std::size_t n = 7; n < size; n += size / 23)
        points.push_back({"kill-after-bytes:" + std::to_string(n), n, false});
    points.push_back({"kill-before-rename", size, false});
    points.push_back({"kill-after-rename", size, true});

    const std::string file = mScratch + "/drawing.json";
    std::vector<std::string> arguments = edit;
    arguments[1] = file;
    for (const KillPoint& point : points) {
        const FailureContext context(point.stop);
        writeScratch("drawing.json", oldDocument);
        const ChildResult killed = ormaStoppingSaves(point.stop, arguments);
        EXPECT_TRUE(killed.killed) << describeRun(killed);
        EXPECT_EQ(killed.out, "") << "a killed save never said it saved";
        EXPECT_EQ(readBytes(file), point.renamed ? newDocument : oldDocument);

        const std::vector<std::string> left = temporariesBeside(file);
        if (point.renamed) {
            EXPECT_EQ(left, std::vector<std::string>{});
        } else if (left.size() == 1) {
            EXPECT_EQ(readBytes(mScratch + "/" + left[0]), newDocument.substr(0, point.bytes));
        } else {
            ADD_FAILURE() << left.size() << " temporary files left, not 1";
        }

        const ChildResult next = orma({"set", file, "13", "--link", "next"});
        EXPECT_EQ(next.exitCode, 0) << describeRun(next);
        EXPECT_EQ(temporariesBeside(file), std::vector<std::string>{}) << "the next save cleans up";
        EXPECT_EQ(firstLinkOf(file, "13"), "next");
        EXPECT_EQ(firstLinkOf(file, "14"), point.renamed ? "https://example.com/new.pdf" : "");
    }
}

// --- The files around a save ---------------------------------------------------------------------

// One case's folder: the drawing that orma is given, and what the case planted beside it.
struct Scene {
    std::string folder;
    std::string drawing;   // the path given to orma
    std::string file;      // the file the drawing is (the drawing itself unless it is a link)
    std::string original;  // the file's bytes before the save
    std::string planted;   // a file the case put there, if any
    std::string victim;    // a file no save may change, if any
    std::string victimBytes;
    std::vector<std::string> keptTemporaries;  // names of temporary files the save must leave
};

enum class Needs { kNothing, kPosix, kRoot };

struct FileCase {
    std::string name;
    Needs needs;
    std::function<void(Scene&)> arrange;
    int exitCode;        // of "orma set DRAWING 13 --link saved"
    const char* error;   // a part of standard error; "" for none
    std::function<void(const Scene&)> check;
    const char* stop = nullptr;  // where the test build of orma stops the save, if it does
    bool asNobody = false;       // the save runs as the user nobody
};

std::ostream& operator<<(std::ostream& out, const FileCase& c) { return out << c.name; }

std::string nameOf(const Scene& scene) { return fs::path(scene.file).filename().string(); }

// Sets the last write time of `path` `seconds` from now.
void touchBy(const std::string& path, long seconds) {
    fs::last_write_time(path, fs::file_time_type::clock::now() + std::chrono::seconds(seconds));
}
void expectSaved(const Scene& scene) { EXPECT_EQ(firstLinkOf(scene.file, "13"), "saved") << "the edit is in the file"; }
void expectNotSaved(const Scene& scene) { EXPECT_EQ(readBytes(scene.file), scene.original) << "the file is as it was"; }

std::function<void(Scene&)> chmodTo(std::uint32_t mode) {
    return [mode](Scene& scene) { fs::permissions(scene.file, static_cast<fs::perms>(mode)); };
}

std::string modeName(const char* prefix, std::uint32_t mode, const char* suffix) {
    char name[64];
    std::snprintf(name, sizeof name, "%s%04o%s", prefix, static_cast<unsigned>(mode), suffix);
    return name;
}

#if !defined(_WIN32)
std::uint32_t modeOf(const std::string& path) {
    struct stat facts {};
    lstat(path.c_str(), &facts);
    return facts.st_mode & 07777;
}

bool isLink(const std::string& path) { return fs::is_symlink(fs::symlink_status(path)); }

// The case's victim: a file of someone's that a planted name points at.
void plantVictim(Scene& scene) {
    scene.victim = scene.folder + "/victim.txt";
    scene.victimBytes = "not a drawing: must stay as it is\n";
    writeBytes(scene.victim, scene.victimBytes);
}

void expectVictimUntouched(const Scene& scene) { EXPECT_EQ(readBytes(scene.victim), scene.victimBytes); }

// An access ACL granting the user nobody reading, in the kernel's stored form.
std::string aclGrantingNobody() {
    auto entry = [](std::uint16_t tag, std::uint16_t perm, std::uint32_t id) {
        std::string e(8, '\0');
        e[0] = static_cast<char>(tag & 0xFF), e[1] = static_cast<char>(tag >> 8);
        e[2] = static_cast<char>(perm & 0xFF), e[3] = static_cast<char>(perm >> 8);
        for (int i = 0; i < 4; ++i) e[4 + i] = static_cast<char>((id >> (8 * i)) & 0xFF);
        return e;
    };
    const std::string version("\x02\0\0\0", 4);
    return version + entry(0x01, 6, ~0u) + entry(0x02, 4, 65534) + entry(0x04, 4, ~0u) + entry(0x10, 4, ~0u) +
           entry(0x20, 0, ~0u);
}
#endif

std::vector<FileCase> fileCases() {
    std::vector<FileCase> cases;
    // A write-protected drawing in a folder that may be written: refused, left as it is.
    for (const std::uint32_t mode : {0444u, 0400u, 0555u}) {
        cases.push_back({modeName("write_protected_", mode, "_is_refused"), mode == 0444u ? Needs::kNothing : Needs::kPosix,
                         chmodTo(mode), 2, "not saved: the file is write-protected", [](const Scene& scene) {
                             expectNotSaved(scene);
                             // So that the scratch folder can be removed on Windows too.
                             fs::permissions(scene.file, fs::perms::owner_write, fs::perm_options::add);
                         }});
    }
    // A file at the drawing's name with ".saving" and no digits, planted: it is no temporary
    // file of a save, so a save neither follows nor removes it.
    cases.push_back({"file_at_the_plain_saving_name_is_left_alone", Needs::kNothing,
                     [](Scene& scene) {
                         scene.planted = scene.file + ".saving";
                         writeBytes(scene.planted, "someone's file\n");
                     },
                     0, "", [](const Scene& scene) {
                         expectSaved(scene);
                         EXPECT_EQ(readBytes(scene.planted), "someone's file\n");
                     }});
    cases.push_back({"folder_at_the_plain_saving_name_is_left_alone", Needs::kNothing,
                     [](Scene& scene) {
                         scene.planted = scene.file + ".saving";
                         fs::create_directory(scene.planted);
                     },
                     0, "", [](const Scene& scene) {
                         expectSaved(scene);
                         EXPECT_TRUE(fs::is_directory(scene.planted));
                     }});
    // A save that fails removes its own temporary file and nothing else.
    cases.push_back({"failed_save_removes_only_its_own_temporary", Needs::kNothing,
                     [](Scene& scene) {
                         scene.planted = scene.file + ".saving";
                         fs::create_directory(scene.planted);
                         writeBytes(scene.file + ".saving.txt", "kept\n");
                     },
                     2, "cannot write the temporary file",
                     [](const Scene& scene) {
                         expectNotSaved(scene);
                         EXPECT_TRUE(fs::is_directory(scene.planted));
                         EXPECT_EQ(readBytes(scene.file + ".saving.txt"), "kept\n");
                     },
                     "fail-after-bytes:100"});
    cases.push_back({"left_temporaries_are_removed_and_no_others", Needs::kNothing,
                     [](Scene& scene) {
                         for (std::uint64_t unique : {1, 2}) {
                             const std::string left = scene.folder + "/" + temporaryFileName(nameOf(scene), unique);
                             writeBytes(left, unique == 1 ? "left by a killed save" : "");
                             touchBy(left, -3600);
                         }
                         // Another drawing's, and one written after the lock was taken.
                         scene.planted = scene.folder + "/" + temporaryFileName("other.json", 3);
                         writeBytes(scene.planted, "other");
                         const std::string future = temporaryFileName(nameOf(scene), 4);
                         writeBytes(scene.folder + "/" + future, "new");
                         touchBy(scene.folder + "/" + future, 3600);
                         scene.keptTemporaries = {future};
                     },
                     0, "", [](const Scene& scene) {
                         expectSaved(scene);
                         EXPECT_EQ(readBytes(scene.planted), "other");
                     }});
#if !defined(_WIN32)
    cases.push_back({"symlink_is_followed_and_stays_a_link", Needs::kPosix,
                     [](Scene& scene) {
                         fs::create_directory(scene.folder + "/real");
                         scene.file = scene.folder + "/real/drawing.json";
                         fs::rename(scene.drawing, scene.file);
                         fs::create_symlink("real/drawing.json", scene.drawing);
                     },
                     0, "", [](const Scene& scene) {
                         expectSaved(scene);
                         EXPECT_TRUE(isLink(scene.drawing));
                         EXPECT_EQ(fs::read_symlink(scene.drawing), "real/drawing.json");
                         EXPECT_TRUE(fs::exists(scene.folder + "/real/" + lockFileName("drawing.json")))
                             << "the lock is beside the file itself";
                     }});
    cases.push_back({"chain_of_absolute_and_relative_symlinks_is_followed", Needs::kPosix,
                     [](Scene& scene) {
                         fs::create_directories(scene.folder + "/a/b");
                         scene.file = scene.folder + "/a/b/drawing.json";
                         fs::rename(scene.drawing, scene.file);
                         fs::create_symlink(scene.file, scene.folder + "/a/absolute.json");
                         fs::create_symlink("a/absolute.json", scene.drawing);
                     },
                     0, "", [](const Scene& scene) {
                         expectSaved(scene);
                         EXPECT_TRUE(isLink(scene.drawing));
                         EXPECT_TRUE(isLink(scene.folder + "/a/absolute.json"));
                     }});
    for (const std::uint32_t mode : {0600u, 0640u, 0755u, 02664u}) {
        cases.push_back({modeName("mode_", mode, "_is_kept"), mode == 02664u ? Needs::kRoot : Needs::kPosix,
                         chmodTo(mode), 0, "", [mode](const Scene& scene) {
                             expectSaved(scene);
                             EXPECT_EQ(modeOf(scene.file), mode);
                         }});
    }
    cases.push_back({"owner_and_group_are_kept", Needs::kRoot,
                     [](Scene& scene) {
                         ASSERT_EQ(chown(scene.file.c_str(), 65534, 65534), 0);
                         fs::permissions(scene.file, static_cast<fs::perms>(0660));
                     },
                     0, "", [](const Scene& scene) {
                         expectSaved(scene);
                         struct stat facts {};
                         ASSERT_EQ(stat(scene.file.c_str(), &facts), 0);
                         EXPECT_EQ(facts.st_uid, 65534u);
                         EXPECT_EQ(facts.st_gid, 65534u);
                         EXPECT_EQ(facts.st_mode & 07777, 0660u);
                     }});
    cases.push_back({"access_control_list_is_kept", Needs::kPosix,
                     [](Scene& scene) {
                         const std::string acl = aclGrantingNobody();
                         if (setxattr(scene.file.c_str(), "system.posix_acl_access", acl.data(), acl.size(), 0) != 0)
                             GTEST_SKIP() << "the file system keeps no ACLs here";
                     },
                     0, "", [](const Scene& scene) {
                         expectSaved(scene);
                         std::string acl(256, '\0');
                         const ssize_t size = getxattr(scene.file.c_str(), "system.posix_acl_access", &acl[0], acl.size());
                         ASSERT_GT(size, 0) << "the ACL is gone";
                         acl.resize(static_cast<std::size_t>(size));
                         EXPECT_EQ(acl, aclGrantingNobody());
                     }});
    cases.push_back({"symlink_at_the_plain_saving_name_is_not_followed", Needs::kPosix,
                     [](Scene& scene) {
                         plantVictim(scene);
                         scene.planted = scene.file + ".saving";
                         fs::create_symlink(scene.victim, scene.planted);
                     },
                     0, "", [](const Scene& scene) {
                         expectSaved(scene);
                         expectVictimUntouched(scene);
                         EXPECT_TRUE(isLink(scene.planted));
                     }});
    cases.push_back({"symlink_named_like_a_left_temporary_is_neither_followed_nor_removed", Needs::kPosix,
                     [](Scene& scene) {
                         plantVictim(scene);
                         const std::string name = temporaryFileName(nameOf(scene), 0x123456789ABC);
                         scene.planted = scene.folder + "/" + name;
                         fs::create_symlink(scene.victim, scene.planted);
                         scene.keptTemporaries = {name};
                     },
                     0, "", [](const Scene& scene) {
                         expectSaved(scene);
                         expectVictimUntouched(scene);
                         EXPECT_TRUE(isLink(scene.planted));
                     }});
    cases.push_back({"symlink_at_the_lock_name_is_refused", Needs::kPosix,
                     [](Scene& scene) {
                         plantVictim(scene);
                         fs::create_symlink(scene.victim, scene.folder + "/" + lockFileName(nameOf(scene)));
                     },
                     2, "is a symbolic link", [](const Scene& scene) {
                         expectNotSaved(scene);
                         expectVictimUntouched(scene);
                     }});
    cases.push_back({"not_a_regular_file_is_refused", Needs::kPosix,
                     [](Scene& scene) {
                         fs::remove(scene.file);
                         ASSERT_EQ(mkfifo(scene.file.c_str(), 0644), 0);
                     },
                     2, "not a regular file",
                     [](const Scene& scene) { EXPECT_EQ(fs::status(scene.file).type(), fs::file_type::fifo); }});
    cases.push_back({"hard_link_is_split", Needs::kPosix,
                     [](Scene& scene) {
                         scene.planted = scene.folder + "/second-name.json";
                         fs::create_hard_link(scene.file, scene.planted);
                     },
                     0, "", [](const Scene& scene) {
                         expectSaved(scene);
                         // The other name keeps the old drawing: a snapshot made of hard links is
                         // never written into.
                         EXPECT_EQ(readBytes(scene.planted), scene.original);
                     }});
    cases.push_back({"name_as_long_as_the_file_system_allows", Needs::kPosix,
                     [](Scene& scene) {
                         scene.file = scene.drawing = scene.folder + "/" + std::string(250, 'd') + ".json";
                         fs::rename(scene.folder + "/sample.json", scene.file);
                     },
                     0, "", [](const Scene& scene) {
                         expectSaved(scene);
                         for (const auto& entry : fs::directory_iterator(scene.folder)) {
                             const std::string name = entry.path().filename().string();
                             if (name[0] == '.') {
                                 EXPECT_LE(name.size(), kMaxSaveFileNameLength) << name;
                             }
                         }
                     }});
    // Links in a sticky folder anyone may write are followed as the kernel's rule of protected
    // links has it, whatever its setting: another user's link to root's drawing is refused.
    cases.push_back({"foreign_link_in_a_sticky_folder_is_not_followed", Needs::kRoot,
                     [](Scene& scene) {
                         const std::string sticky = scene.folder + "/sticky";
                         fs::create_directory(sticky);
                         fs::permissions(sticky, static_cast<fs::perms>(01777));
                         fs::create_directory(scene.folder + "/private");
                         fs::permissions(scene.folder + "/private", static_cast<fs::perms>(0700));
                         scene.file = scene.folder + "/private/sample.json";
                         fs::rename(scene.drawing, scene.file);
                         scene.drawing = sticky + "/plan.json";
                         fs::create_symlink(scene.file, scene.drawing);
                         ASSERT_EQ(lchown(scene.drawing.c_str(), 65534, 65534), 0);
                     },
                     2, "not followed: a symbolic link in a sticky folder owned by another user", expectNotSaved});
    cases.push_back({"another_users_left_temporary_is_kept", Needs::kRoot,
                     [](Scene& scene) {
                         const std::string name = temporaryFileName(nameOf(scene), 0x10f3ff380568);
                         const std::string left = scene.folder + "/" + name;
                         writeBytes(left, "someone else's\n");
                         touchBy(left, -3600);
                         ASSERT_EQ(chown(left.c_str(), 65534, 65534), 0);
                         scene.keptTemporaries = {name};
                     },
                     0, "", expectSaved});
    // An ordinary user, in a folder anyone may write: a file the user may not write is refused;
    // one the user may write is saved with its mode, and becomes the user's.
    cases.push_back({"not_writable_for_an_ordinary_user_is_refused", Needs::kRoot, chmodTo(0644), 2,
                     "not saved: the file is write-protected (mode 0644)", expectNotSaved, nullptr, true});
    cases.push_back({"writable_for_an_ordinary_user_is_saved", Needs::kRoot, chmodTo(0666), 0, "",
                     [](const Scene& scene) {
                         expectSaved(scene);
                         struct stat facts {};
                         ASSERT_EQ(stat(scene.file.c_str(), &facts), 0);
                         EXPECT_EQ(facts.st_uid, 65534u) << "the owner cannot be kept";
                         EXPECT_EQ(facts.st_mode & 07777, 0666u);
                     },
                     nullptr, true});
    // Between ordinary users: nobody's save does not follow another user's link either.
    cases.push_back({"foreign_link_between_ordinary_users_is_not_followed", Needs::kRoot,
                     [](Scene& scene) {
                         const std::string sticky = scene.folder + "/sticky";
                         fs::create_directory(sticky);
                         fs::permissions(sticky, static_cast<fs::perms>(01777));
                         fs::permissions(scene.file, static_cast<fs::perms>(0666));
                         scene.drawing = sticky + "/plan.json";
                         fs::create_symlink(scene.file, scene.drawing);
                         ASSERT_EQ(lchown(scene.drawing.c_str(), 65533, 65533), 0);
                     },
                     2, "not followed: a symbolic link in a sticky folder owned by another user", expectNotSaved,
                     nullptr, true});
    cases.push_back({"folder_an_ordinary_user_may_not_write_is_named", Needs::kRoot,
                     [](Scene& scene) {
                         const std::string folder = scene.folder + "/read-only";
                         fs::create_directory(folder);
                         scene.file = scene.drawing = folder + "/sample.json";
                         fs::rename(scene.folder + "/sample.json", scene.file);
                         fs::permissions(scene.file, static_cast<fs::perms>(0666));
                         fs::permissions(folder, static_cast<fs::perms>(0555));
                     },
                     2, "cannot save there: this user may not write the folder ", expectNotSaved, nullptr, true});
#endif
    return cases;
}

class FilesAroundASave : public SavingTest, public ::testing::WithParamInterface<FileCase> {};

TEST_P(FilesAroundASave, AreKeptOrRefused) {
    const FileCase& c = GetParam();
#if defined(_WIN32)
    if (c.needs != Needs::kNothing) GTEST_SKIP() << "a POSIX matter";
#else
    if (c.needs == Needs::kRoot && geteuid() != 0) GTEST_SKIP() << "needs root";
#endif
    Scene scene;
    scene.folder = mScratch;
    scene.drawing = scene.file = copyFixture("sample.json");
    scene.original = readBytes(scene.file);
    c.arrange(scene);
    if (::testing::Test::IsSkipped() || ::testing::Test::HasFatalFailure()) return;

    std::vector<std::string> arguments = {"set", scene.drawing, "13", "--link", "saved"};
    ChildResult run;
    if (c.asNobody) {
#if !defined(_WIN32)
        fs::permissions(scene.folder, static_cast<fs::perms>(0777));
        arguments.insert(arguments.begin(), {"--reuid=65534", "--regid=65534", "--clear-groups", ormaProgram()});
        run = normalised(runChild("/usr/bin/setpriv", arguments, mScratch));
#endif
    } else if (c.stop != nullptr) {
        run = ormaStoppingSaves(c.stop, arguments);
    } else {
        run = orma(arguments);
    }
    EXPECT_EQ(run.exitCode, c.exitCode) << describeRun(run);
    if (*c.error != '\0') {
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err.rfind("orma: " + scene.drawing + ": ", 0), 0u) << "the message names the file\n" << run.err;
        EXPECT_NE(run.err.find(c.error), std::string::npos) << run.err;
    }
    c.check(scene);
    EXPECT_EQ(temporariesBeside(scene.file), scene.keptTemporaries) << "no temporary file of this save is left";
}

INSTANTIATE_TEST_SUITE_P(Orma, FilesAroundASave, ::testing::ValuesIn(fileCases()),
                         [](const ::testing::TestParamInfo<FileCase>& info) { return info.param.name; });

// --- Output that cannot be written ---------------------------------------------------------------

#if !defined(_WIN32)
struct OutputCase {
    const char* name;
    std::vector<std::string> arguments;  // FILE stands for a copy of the sample drawing
    bool closedPipe;                     // else /dev/full
    const char* error;
};

std::ostream& operator<<(std::ostream& out, const OutputCase& c) { return out << c.name; }

const OutputCase kOutputCases[] = {
    {"list_json_to_full_disk", {"list", "FILE", "--json"}, false, "No space left on device"},
    {"list_to_full_disk", {"list", "FILE"}, false, "No space left on device"},
    {"count_to_full_disk", {"count", "FILE"}, false, "No space left on device"},
    {"has_to_full_disk", {"has", "FILE", "--json"}, false, "No space left on device"},
    {"info_to_full_disk", {"info", "FILE"}, false, "No space left on device"},
    {"demo_to_full_disk", {"demo"}, false, "No space left on device"},
    {"help_to_full_disk", {"--help"}, false, "No space left on device"},
    {"set_to_full_disk", {"set", "FILE", "13", "--link", "saved"}, false, "was saved all the same"},
    {"list_to_closed_pipe", {"list", "FILE"}, true, "Broken pipe"},
    {"demo_to_closed_pipe", {"demo"}, true, "Broken pipe"},
};

class UnwritableOutput : public SavingTest, public ::testing::WithParamInterface<OutputCase> {};

TEST_P(UnwritableOutput, FailsTheCommand) {
    const OutputCase& c = GetParam();
    const std::string file = copyFixture("sample.json");
    std::vector<std::string> arguments = c.arguments;
    for (std::string& a : arguments)
        if (a == "FILE") a = file;
    ChildOptions options;
    if (c.closedPipe) options.closedPipeOutput = true;
    else options.standardOutput = "/dev/full";
    const ChildResult run = orma(arguments, options);
    EXPECT_EQ(run.exitCode, 2) << describeRun(run);
    EXPECT_EQ(run.err.rfind("orma: cannot write to standard output", 0), 0u) << run.err;
    EXPECT_NE(run.err.find(c.error), std::string::npos) << run.err;
    if (arguments[0] == "set") {
        EXPECT_EQ(firstLinkOf(file, "13"), "saved");
    }
}

INSTANTIATE_TEST_SUITE_P(Orma, UnwritableOutput, ::testing::ValuesIn(kOutputCases),
                         [](const ::testing::TestParamInfo<OutputCase>& info) { return std::string(info.param.name); });
#endif

}  // namespace
