// The one safe save of any file (drawing/save_file.h): a table of targets and what a save does
// to each (written, refused with its message, the files around left as they were), links in
// shared folders followed only as the kernel's rule of protected links allows (for saves and
// for reads), the names of temporary files, and saves to one path at once.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <ostream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#if !defined(_WIN32)
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "drawing/drawing_file.h"
#include "drawing/save_file.h"
#include "drawing/save_names.h"
#include "drawing/save_observer.h"
#include "testing/files.h"
#include "testing/paths.h"

namespace {

namespace fs = std::filesystem;

// Three texts that differ from each other, so that comparing a file's bytes tells which one it
// holds: the saved page, the file from before, or a file that had to stay untouched.
const std::string kNewBytes = "<!doctype html><title>the new page</title>\n";
const std::string kOldBytes = "the old file\n";
const std::string kVictimBytes = "not to be written: must stay as it is\n";

// What a case sets up around a save.
struct Scene {
    std::string folder;
    // May be a plain file, a link, a path that runs through a link, or a device outside the
    // folder.
    std::string target;               // the path given to the save
    // Differs from `target` when a link leads to another file. It is read only for rows that
    // expect kSaved, so refused rows may leave it empty.
    std::string written;              // the file that holds the new bytes once saved
    // The bytes are read after the row's arrangement and compared after the save. The same list
    // excuses a file whose name ends in ".saving" from the search for leftovers.
    std::vector<std::string> kept;    // files that must keep their bytes (and kind)
    // Even a dangling link at such a path counts as something made there.
    std::vector<std::string> absent;  // paths where no file may appear
    SaveFileOptions options;
};

// kPosix rows are compiled only where the POSIX calls exist and need no check at run time; kRoot
// rows are skipped unless the effective user is root, because they give links and files to another
// user.
enum class Needs { kNothing, kPosix, kRoot };

// One row: `arrange` builds the scene in an empty folder, the save runs on `target`, the common
// checks compare status, message and files, and `check` comes last for what only this row can see.
struct TargetCase {
    const char* name;
    Needs needs;
    std::function<void(Scene&)> arrange;
    SaveFileStatus status;
    // Only the start is compared, so a row can stop before a part that varies, such as a path. A
    // save that succeeds must give a message that is empty altogether.
    const char* problem;  // the message after "<target>: " starts so; "" when saved
    std::function<void(const Scene&)> check;
};

// GoogleTest prints a row with this when a test fails; the name is enough to find it in the table.
std::ostream& operator<<(std::ostream& out, const TargetCase& c) { return out << c.name; }

std::string in(const Scene& scene, const std::string& name) { return (fs::path(scene.folder) / name).string(); }

// A file of someone's that the save must not change.
std::string victim(Scene& scene, const std::string& name = "victim.txt") {
    const std::string path = in(scene, name);
    writeBytes(path, kVictimBytes);
    scene.kept.push_back(path);
    return path;
}

// Sets `target` and `written` to the same file. It does not add the file to `kept`, so a row that
// expects a refusal must do that itself.
void existing(Scene& scene, const std::string& name = "out.txt") {
    scene.target = scene.written = in(scene, name);
    writeBytes(scene.target, kOldBytes);
}

void nothingMore(const Scene&) {}

#if !defined(_WIN32)
// symlink_status looks at the link itself; fs::status would follow it and report the file behind
// it, or none for a dangling link.
bool isLink(const std::string& path) { return fs::is_symlink(fs::symlink_status(path)); }

// lchown changes the link and not the file it leads to. A failed ASSERT returns only from this
// function, so the caller goes on; SaveTargets looks for the failure after the arrangement.
void ownLink(const std::string& link, std::uint32_t owner) {
    ASSERT_EQ(lchown(link.c_str(), owner, owner), 0) << link;
}

// A folder anyone may write, sticky, as /tmp is; owned by `owner`.
std::string stickyFolder(Scene& scene, std::uint32_t owner = 0) {
    // An owner of 0 means that the folder stays with the user who runs the test, which is root in
    // the rows that need root.
    const std::string sticky = in(scene, "shared");
    fs::create_directory(sticky);
    // The mode is set by a call of its own because the process's umask would take bits away from
    // the mode a folder is created with.
    chmod(sticky.c_str(), 01777);
    if (owner != 0) {
        // EXPECT and not ASSERT, because ASSERT returns without a value and does not compile in a
        // function that returns a string.
        EXPECT_EQ(chown(sticky.c_str(), owner, owner), 0);
    }
    return sticky;
}

// A folder only its owner may enter, with a file of its owner's in it.
std::string privateFile(Scene& scene) {
    // The file is not put into `kept` here: in some rows it is the file to protect, in others the
    // one the save must write through a link.
    const std::string folder = in(scene, "private");
    fs::create_directory(folder);
    chmod(folder.c_str(), 0700);
    const std::string file = folder + "/own.txt";
    writeBytes(file, kVictimBytes);
    return file;
}

// Serves as both user and group id wherever a link, folder or file must belong to someone other
// than root.
constexpr std::uint32_t kNobody = 65534;
#endif

// Builds the rows in a function so that those using POSIX calls can be left out on Windows. The
// rows without any need of their own come first and run on every platform.
std::vector<TargetCase> targetCases() {
    std::vector<TargetCase> cases;
    cases.push_back({"control_new_file", Needs::kNothing,
                     [](Scene& scene) { scene.target = scene.written = in(scene, "new.txt"); }, SaveFileStatus::kSaved,
                     "", nothingMore});
    cases.push_back({"existing_file_is_replaced", Needs::kNothing, [](Scene& scene) { existing(scene); },
                     SaveFileStatus::kSaved, "", nothingMore});
    cases.push_back({"folder_is_refused", Needs::kNothing,
                     [](Scene& scene) {
                         scene.target = in(scene, "folder");
                         fs::create_directory(scene.target);
                     },
                     SaveFileStatus::kNotSaved, "cannot save there: not a regular file (a folder)",
                     [](const Scene& scene) { EXPECT_TRUE(fs::is_directory(scene.target)); }});
    cases.push_back({"missing_folder_is_named_as_missing", Needs::kNothing,
                     [](Scene& scene) {
                         scene.target = in(scene, "no-such-folder/out.txt");
                         // The folder itself is listed, and not just the file in it, so a save
                         // that created missing folders on the way would fail here.
                         scene.absent.push_back(in(scene, "no-such-folder"));
                     },
                     SaveFileStatus::kNotSaved, "cannot save there: the folder ", [](const Scene&) {}});
    cases.push_back({"file_on_the_way_is_named_as_no_folder", Needs::kNothing,
                     [](Scene& scene) {
                         // Uses a regular file as if it were a folder; victim() also records it,
                         // so its bytes are compared after the refusal.
                         scene.target = victim(scene, "plain.txt") + "/out.txt";
                     },
                     SaveFileStatus::kNotSaved, "cannot save there: ", nothingMore});
    cases.push_back({"write_protected_file_is_refused", Needs::kNothing,
                     [](Scene& scene) {
                         existing(scene);
                         scene.kept.push_back(scene.target);
                         // Replacing a file by a rename needs write permission on the folder, not
                         // on the file, and root may open the file regardless. The refusal
                         // therefore has to come from looking at the file's mode.
                         fs::permissions(scene.target, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
                     },
                     SaveFileStatus::kNotSaved, "not saved: the file is write-protected", [](const Scene& scene) {
                         // Gives the owner's write permission back once the bytes have been
                         // compared, so that the read-only mode does not outlast the row.
                         fs::permissions(scene.target, fs::perms::owner_write, fs::perm_options::add);
                     }});
    cases.push_back({"existing_file_is_kept_without_replace_existing", Needs::kNothing,
                     [](Scene& scene) {
                         existing(scene);
                         scene.kept.push_back(scene.target);
                         scene.options.replaceExisting = false;
                     },
                     SaveFileStatus::kNotSaved, "not saved: the file exists and is left as it is", nothingMore});
    // A file the save must not replace (the drawing a report is made of) is refused as the target.
    cases.push_back({"file_to_keep_is_refused", Needs::kNothing,
                     [](Scene& scene) {
                         scene.target = victim(scene);
                         // The first entry names a file that does not exist; the save must pass
                         // over it and still find the match in the second.
                         scene.options.mustNotReplace = {in(scene, "other.txt"), scene.target};
                     },
                     SaveFileStatus::kNotSaved, "not saved: it is the same file as ", nothingMore});
    cases.push_back({"file_to_keep_that_does_not_exist_is_no_hindrance", Needs::kNothing,
                     [](Scene& scene) {
                         existing(scene);
                         scene.options.mustNotReplace = {in(scene, "none.txt")};
                     },
                     SaveFileStatus::kSaved, "", nothingMore});
#if !defined(_WIN32)
    cases.push_back({"symlink_target_writes_its_file_and_stays_a_link", Needs::kPosix,
                     [](Scene& scene) {
                         fs::create_directory(in(scene, "real"));
                         scene.written = in(scene, "real/out.txt");
                         writeBytes(scene.written, kOldBytes);
                         scene.target = in(scene, "out.txt");
                         // The link is relative, so it is resolved from the folder that holds the
                         // link. The new bytes must arrive in real/out.txt, while the link keeps
                         // its text: a rename onto the link's own path would have replaced it with
                         // a regular file.
                         fs::create_symlink("real/out.txt", scene.target);
                     },
                     SaveFileStatus::kSaved, "", [](const Scene& scene) {
                         EXPECT_TRUE(isLink(scene.target));
                         EXPECT_EQ(fs::read_symlink(scene.target), "real/out.txt");
                     }});
    // The check matters most when the tests run as root, who could replace the device node with a
    // regular file.
    cases.push_back({"device_is_refused", Needs::kPosix, [](Scene& scene) { scene.target = "/dev/null"; },
                     SaveFileStatus::kNotSaved, "cannot save there: not a regular file (a character device)",
                     [](const Scene&) { EXPECT_EQ(fs::status("/dev/null").type(), fs::file_type::character); }});
    cases.push_back({"fifo_is_refused", Needs::kPosix,
                     [](Scene& scene) {
                         scene.target = in(scene, "fifo");
                         // Opening a FIFO for writing blocks until someone reads, so the save has
                         // to refuse by the file's type before any such open. For the same reason
                         // the FIFO is not in `kept`, whose files are read.
                         ASSERT_EQ(mkfifo(scene.target.c_str(), 0644), 0);
                     },
                     SaveFileStatus::kNotSaved, "cannot save there: not a regular file (a FIFO)",
                     [](const Scene& scene) { EXPECT_EQ(fs::status(scene.target).type(), fs::file_type::fifo); }});
    cases.push_back({"dangling_link_makes_no_file", Needs::kPosix,
                     [](Scene& scene) {
                         scene.target = in(scene, "out.txt");
                         fs::create_symlink("none.txt", scene.target);
                         // The refusal must come before anything is created: opening the link with
                         // a plain create would make none.txt.
                         scene.absent.push_back(in(scene, "none.txt"));
                     },
                     SaveFileStatus::kNotSaved, "cannot save there: a symbolic link to ",
                     [](const Scene& scene) { EXPECT_TRUE(isLink(scene.target)); }});
    cases.push_back({"link_to_a_file_to_keep_is_refused", Needs::kPosix,
                     [](Scene& scene) {
                         const std::string kept = victim(scene);
                         scene.target = in(scene, "out.txt");
                         fs::create_symlink(kept, scene.target);
                         scene.options.mustNotReplace = {kept};
                     },
                     SaveFileStatus::kNotSaved, "not saved: it is the same file as ", nothingMore});
    cases.push_back({"hard_link_of_a_file_to_keep_is_refused", Needs::kPosix,
                     [](Scene& scene) {
                         const std::string kept = victim(scene);
                         scene.target = in(scene, "out.txt");
                         // Both names belong to one file and neither is a link, so comparing
                         // paths, even resolved ones, cannot show that they are the same. Only the
                         // file's identity can.
                         fs::create_hard_link(kept, scene.target);
                         scene.options.mustNotReplace = {kept};
                     },
                     SaveFileStatus::kNotSaved, "not saved: it is the same file as ", nothingMore});
    cases.push_back({"file_to_keep_named_through_a_link_is_refused", Needs::kPosix,
                     [](Scene& scene) {
                         scene.target = victim(scene);
                         fs::create_symlink(scene.target, in(scene, "drawing.json"));
                         // The reverse of the row with the link as target: here the protected name
                         // is the link and the target is the real file, so both sides must be
                         // resolved before they are compared.
                         scene.options.mustNotReplace = {in(scene, "drawing.json")};
                     },
                     SaveFileStatus::kNotSaved, "not saved: it is the same file as ", nothingMore});
    // Links planted at names a save might take are never followed: the temporary file's name
    // is random and created exclusively.
    cases.push_back({"links_planted_at_temporary_names_are_not_followed", Needs::kPosix,
                     [](Scene& scene) {
                         existing(scene);
                         const std::string kept = victim(scene);
                         fs::create_symlink(kept, scene.target + ".writing");
                         // Plants links at the names for the values 0 to 15. If a save opened one
                         // of them and followed it, the victim's bytes would change.
                         for (std::uint64_t unique = 0; unique < 16; ++unique)
                             fs::create_symlink(kept, in(scene, temporaryFileName("out.txt", unique)));
                     },
                     SaveFileStatus::kSaved, "", [](const Scene& scene) {
                         EXPECT_TRUE(isLink(scene.target + ".writing"));
                         EXPECT_TRUE(isLink(in(scene, temporaryFileName("out.txt", 0))));
                     }});
    // Links in a sticky folder anyone may write, as the kernel's rule of protected links has it.
    cases.push_back({"own_link_in_a_sticky_folder_is_followed", Needs::kPosix,
                     [](Scene& scene) {
                         // The running user owns both the folder and the link. For root the owner
                         // passed is 0, so the folder is left as created.
                         const std::string sticky = stickyFolder(scene, geteuid());
                         scene.written = in(scene, "real.txt");
                         writeBytes(scene.written, kOldBytes);
                         scene.target = sticky + "/out.txt";
                         fs::create_symlink(scene.written, scene.target);
                     },
                     SaveFileStatus::kSaved, "", [](const Scene& scene) { EXPECT_TRUE(isLink(scene.target)); }});
    cases.push_back({"foreign_link_in_a_sticky_folder_is_not_followed", Needs::kRoot,
                     [](Scene& scene) {
                         // The refusal needs all of this at once: a sticky folder that everyone
                         // may write, and a link whose owner is neither the user following it nor
                         // the folder's owner. The rows below that expect kSaved each change one
                         // of these.
                         const std::string sticky = stickyFolder(scene);
                         const std::string own = privateFile(scene);
                         scene.kept.push_back(own);
                         scene.target = sticky + "/plan.json";
                         fs::create_symlink(own, scene.target);
                         ownLink(scene.target, kNobody);
                     },
                     SaveFileStatus::kNotSaved,
                     "not followed: a symbolic link in a sticky folder owned by another user", nothingMore});
    cases.push_back({"foreign_dangling_link_in_a_sticky_folder_makes_no_file", Needs::kRoot,
                     [](Scene& scene) {
                         const std::string sticky = stickyFolder(scene);
                         // Called only for the folder it makes; new.txt is never created in it.
                         // The link is thus both foreign and dangling, and the message expected is
                         // the one about the foreign link.
                         privateFile(scene);
                         scene.target = sticky + "/plan.json";
                         fs::create_symlink(in(scene, "private/new.txt"), scene.target);
                         ownLink(scene.target, kNobody);
                         scene.absent.push_back(in(scene, "private/new.txt"));
                     },
                     SaveFileStatus::kNotSaved,
                     "not followed: a symbolic link in a sticky folder owned by another user", nothingMore});
    cases.push_back({"foreign_link_on_the_way_in_a_sticky_folder_is_not_followed", Needs::kRoot,
                     [](Scene& scene) {
                         const std::string sticky = stickyFolder(scene);
                         const std::string own = privateFile(scene);
                         scene.kept.push_back(own);
                         fs::create_symlink(in(scene, "private"), sticky + "/folder");
                         // The foreign link stands in the middle of the path and own.txt itself is
                         // an ordinary file, so checking only the last part of the target would
                         // miss it. The expected message goes on after an opening bracket.
                         ownLink(sticky + "/folder", kNobody);
                         scene.target = sticky + "/folder/own.txt";
                     },
                     SaveFileStatus::kNotSaved,
                     "not followed: a symbolic link in a sticky folder owned by another user (", nothingMore});
    cases.push_back({"link_of_the_sticky_folders_owner_is_followed", Needs::kRoot,
                     [](Scene& scene) {
                         // Folder and link belong to the same other user, which is enough for root
                         // to follow the link.
                         const std::string sticky = stickyFolder(scene, kNobody);
                         scene.written = privateFile(scene);
                         scene.target = sticky + "/plan.json";
                         fs::create_symlink(scene.written, scene.target);
                         ownLink(scene.target, kNobody);
                     },
                     SaveFileStatus::kSaved, "", nothingMore});
    cases.push_back({"foreign_link_in_a_sticky_folder_not_everyone_may_write_is_followed", Needs::kRoot,
                     [](Scene& scene) {
                         const std::string sticky = stickyFolder(scene);
                         // Takes write permission from others but leaves the sticky bit, so the
                         // folder no longer counts as one anyone may write.
                         chmod(sticky.c_str(), 01775);
                         scene.written = privateFile(scene);
                         scene.target = sticky + "/plan.json";
                         fs::create_symlink(scene.written, scene.target);
                         ownLink(scene.target, kNobody);
                     },
                     SaveFileStatus::kSaved, "", nothingMore});
    // The temporary files of killed saves are removed, but only the saving user's.
    cases.push_back({"left_temporaries_of_another_user_are_kept", Needs::kRoot,
                     [](Scene& scene) {
                         existing(scene);
                         const std::string foreign = in(scene, temporaryFileName("out.txt", 0x10f3ff380568));
                         const std::string own = in(scene, temporaryFileName("out.txt", 0x10f3ff380569));
                         for (const std::string& left : {foreign, own}) {
                             writeBytes(left, "left by a killed save\n");
                             // Both files get the same age, so their owner is the only thing that
                             // can decide which one goes. Root could delete either, so the foreign
                             // one stays by the save's own rule and not for lack of permission.
                             fs::last_write_time(left, fs::file_time_type::clock::now() - std::chrono::hours(1));
                         }
                         ASSERT_EQ(chown(foreign.c_str(), kNobody, kNobody), 0);
                         scene.kept.push_back(foreign);
                         scene.absent.push_back(own);
                     },
                     SaveFileStatus::kSaved, "", nothingMore});
#endif
    return cases;
}

class SaveFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        // The name of a parameterized test contains a slash, which would make a subfolder:
        // "AreWrittenOrRefused/control_new_file" becomes "AreWrittenOrRefused_control_new_file".
        std::replace(name.begin(), name.end(), '/', '_');
        mFolder = (fs::temp_directory_path() / (perProcessName("save_file") + "_" + name)).string();
        // Clears what an earlier run that ended before TearDown may have left.
        fs::remove_all(mFolder);
        fs::create_directories(mFolder);
    }
    void TearDown() override {
        std::error_code ignored;
        // The overload with an error code does not throw, so a folder that cannot be removed does
        // not fail the test.
        fs::remove_all(mFolder, ignored);
    }
    std::string mFolder;
};

// WithParamInterface adds only the parameter. TestWithParam would bring in a second
// ::testing::Test base beside the one from SaveFileTest.
class SaveTargets : public SaveFileTest, public ::testing::WithParamInterface<TargetCase> {};

TEST_P(SaveTargets, AreWrittenOrRefused) {
    const TargetCase& c = GetParam();
#if defined(_WIN32)
    ASSERT_EQ(c.needs, Needs::kNothing);
#else
    if (c.needs == Needs::kRoot && geteuid() != 0) GTEST_SKIP() << "needs root";
#endif
    Scene scene;
    scene.folder = mFolder;
    c.arrange(scene);
    // An ASSERT that fails inside `arrange` leaves only that callable; without this line the save
    // would run on a half-built scene.
    if (::testing::Test::HasFatalFailure()) return;
    std::vector<std::string> keptBytes;
    // Read after the arrangement, because a row may write a file and list it in any order.
    for (const std::string& path : scene.kept) keptBytes.push_back(readBytes(path));

    const SaveFileResult saved = saveFileBytes(scene.target, kNewBytes, scene.options);
    EXPECT_EQ(saved.status, c.status) << saved.message;
    if (c.status == SaveFileStatus::kSaved) {
        EXPECT_EQ(saved.message, "");
        EXPECT_EQ(readBytes(scene.written), kNewBytes);
    } else {
        // rfind with position 0 tries only the start of the text, so a result of 0 means that the
        // message begins with the target and the row's problem.
        EXPECT_EQ(saved.message.rfind(scene.target + ": " + c.problem, 0), 0u) << saved.message;
    }
    for (std::size_t i = 0; i < scene.kept.size(); ++i)
        EXPECT_EQ(readBytes(scene.kept[i]), keptBytes[i]) << scene.kept[i] << " was written";
    for (const std::string& path : scene.absent)
        EXPECT_FALSE(fs::exists(fs::symlink_status(path))) << path << " was made";
    // No temporary file of this save is left, wherever the target led.
    for (const auto& entry : fs::recursive_directory_iterator(mFolder)) {
        const std::string name = entry.path().filename().string();
        // Links are passed over because one row plants them at temporary names on purpose. A
        // regular file with this ending is accepted only if the row listed it in `kept`, as the
        // one of another user is.
        if (name.size() > 7 && name.compare(name.size() - 7, 7, ".saving") == 0 && !fs::is_symlink(entry.symlink_status())) {
            EXPECT_NE(std::find(scene.kept.begin(), scene.kept.end(), entry.path().string()), scene.kept.end())
                << "left: " << entry.path();
        }
    }
    // Runs after the common checks because it may change the scene, as the write-protected row
    // does with the file's mode.
    c.check(scene);
}

// The row's name becomes part of the test's name, so it must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Drawing, SaveTargets, ::testing::ValuesIn(targetCases()),
                         [](const ::testing::TestParamInfo<TargetCase>& info) { return std::string(info.param.name); });

#if !defined(_WIN32)
// Reads follow links by the same rule as saves.
TEST_F(SaveFileTest, ReadsFollowLinksInStickyFoldersAsSavesDo) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root (a link of another user)";
    Scene scene;
    scene.folder = mFolder;
    const std::string sticky = stickyFolder(scene);
    // Puts the drawing beside own.txt in the private folder, so both links lead to the same
    // readable document and only their owner differs.
    const std::string own = (fs::path(privateFile(scene)).parent_path() / "drawing.json").string();
    writeBytes(own, "{\"drawing\": 1, \"objects\": []}");
    const struct {
        const char* name;
        std::uint32_t owner;
        bool followed;
    } links[] = {{"own.json", 0, true}, {"foreign.json", kNobody, false}};
    for (const auto& link : links) {
        const std::string path = sticky + "/" + link.name;
        fs::create_symlink(own, path);
        ownLink(path, link.owner);
        std::unique_ptr<OxDbDatabase> database;
        const DrawingFileResult read = loadDrawingFile(path, database);
        if (link.followed) {
            EXPECT_TRUE(read.ok()) << link.name << ": " << read.message;
        } else {
            EXPECT_EQ(read.status, DrawingFileStatus::kCannotRead) << link.name;
            // The whole message is compared here: the link is the path's last part, so nothing
            // follows the sentence.
            EXPECT_EQ(read.message, path + ": not followed: a symbolic link in a sticky folder owned by another user");
        }
    }
}
#endif

// Which save the thread runs, for the observer.
thread_local int tSave = -1;

// An observer of saves that notes, for each save in turn, the save that wrote and the names of
// the temporary files in the folder while it wrote.
struct SaveLog : SaveObserver {
    // Guards both lists, since the saving threads call the observer.
    std::mutex mutex;
    std::string folder;
    std::vector<int> writers;  // the save of each call of the observer, in order
    std::vector<std::string> temporaries;  // at each kWritten: the temporary file then in the folder

    std::size_t bytesToWrite(std::uint64_t, std::size_t size) override {
        note();
        // Gives the size back unchanged, so this observer records the save without altering it.
        return size;
    }
    void bytesWritten(std::uint64_t) override { note(); }
    void reached(SaveMoment moment) override {
        // Must come before the lock below: note() takes the same mutex, which is not recursive,
        // and would block its own thread.
        note();
        if (moment != SaveMoment::kWritten) return;
        const std::lock_guard<std::mutex> hold(mutex);
        // Adds every temporary file found, not just the caller's. Two saves under way at once
        // would therefore push the count past one for each save.
        for (const auto& entry : fs::directory_iterator(folder))
            if (isTemporaryFileName(entry.path().filename().string(), "page.html"))
                temporaries.push_back(entry.path().filename().string());
    }
    void note() {
        const std::lock_guard<std::mutex> hold(mutex);
        // Relies on the observer being called on the thread that runs the save, since tSave
        // belongs to the thread.
        writers.push_back(tSave);
    }
};

// Saves to one path at once wait for each other: each writes and renames whole, one after the
// other, and the file holds one of the pages whole.
TEST_F(SaveFileTest, SavesToOnePathAtOnceEndWholeOneAfterTheOther) {
    const std::string page = (fs::path(mFolder) / "page.html").string();
    constexpr int kSavers = 6;
    std::vector<std::string> pages;
    // Each page is 262144 times one letter, 'a' to 'f', so any mixture of two saves differs from
    // all six pages.
    for (int i = 0; i < kSavers; ++i) pages.push_back(std::string(std::size_t(1) << 18, static_cast<char>('a' + i)));
    SaveLog log;
    log.folder = mFolder;
    // Set before the first thread starts and taken back after the last is joined, so no save can
    // reach the log while it is being set or after it is gone.
    observeSaves(&log);
    for (int round = 0; round < 4; ++round) {
        // Sized in advance so that each thread writes an element of its own and needs no lock.
        std::vector<SaveFileResult> results(kSavers);
        std::vector<std::thread> savers;
        std::atomic<bool> go{false};
        for (int i = 0; i < kSavers; ++i) {
            // `i` and `round` are copied because the loops change them while the threads run. The
            // rest is captured by reference and outlives the threads, which are joined within the
            // same round.
            savers.emplace_back([&, i, round] {
                // Gives a number to each save over all rounds: saver 3 in round 2 is 2 * 6 + 3 =
                // 15, and the last is 23.
                tSave = round * kSavers + i;
                while (!go.load()) std::this_thread::yield();
                SaveFileOptions options;
                options.waitSeconds = 60;
                // Written in small parts, so that two saves at once would interleave.
                const FileBytesWriter content = [&, i](const std::function<bool(const char*, std::size_t)>& put) {
                    // 4096 divides the page's size exactly into 64 parts, so the fixed length
                    // never reads past the end.
                    for (std::size_t at = 0; at < pages[i].size(); at += 4096)
                        if (!put(pages[i].data() + at, 4096)) return false;
                    return true;
                };
                results[i] = saveFile(page, content, options);
            });
        }
        // Opened only after all threads exist, so that their saves compete instead of running as
        // each thread is started.
        go = true;
        for (std::thread& saver : savers) saver.join();
        for (int i = 0; i < kSavers; ++i) EXPECT_EQ(results[i].status, SaveFileStatus::kSaved) << results[i].message;
        const std::string now = readBytes(page);
        EXPECT_NE(std::find(pages.begin(), pages.end(), now), pages.end()) << "the file holds no page whole";
    }
    observeSaves(nullptr);
    // Each save's calls come in one run: no other save wrote while one did.
    std::set<int> finished;
    for (std::size_t i = 0; i < log.writers.size(); ++i) {
        if (i > 0 && log.writers[i] != log.writers[i - 1]) {
            // A change of number ends the run of the save before it. For the calls 3 3 5 5 3, save
            // 3 is finished at the first 5, so its return at the end is found in the set and
            // fails.
            finished.insert(log.writers[i - 1]);
            EXPECT_EQ(finished.count(log.writers[i]), 0u) << "a save wrote again after another had begun";
        }
    }
    // The last run is followed by no change and so is not in the set: 24 saves leave 23 finished.
    EXPECT_EQ(finished.size() + 1, std::size_t(4 * kSavers)) << "every save ran one after the other";
    // One temporary file at a time, each of its own random name.
    EXPECT_EQ(log.temporaries.size(), std::size_t(4 * kSavers));
    // A set drops repeated names, so equal sizes mean that no name was used twice, across rounds
    // as well.
    EXPECT_EQ(std::set<std::string>(log.temporaries.begin(), log.temporaries.end()).size(), log.temporaries.size());
}

}  // namespace
