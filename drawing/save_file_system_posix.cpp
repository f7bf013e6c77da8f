// The steps of a save on POSIX systems: the path followed as the kernel follows links in
// shared folders (follow_path.h), flock() on the lock file, open() with O_EXCL and O_NOFOLLOW
// for the temporary file, fchown()/fchmod() and the ACL's extended attribute before
// any content is written, fsync() of the file, rename(), fsync() of the folder.
#include "save_file_system.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <thread>
#include <utility>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#if defined(__linux__)
#include <sys/xattr.h>
#endif

#include "drawing/save_names.h"
#include "follow_path.h"
#include "text/message_text.h"

namespace {

#if defined(__linux__)
constexpr const char kAccessAclAttribute[] = "system.posix_acl_access";
#endif

std::string errorText(int error) { return std::strerror(error); }

// Renames `from` to `to` where no file named `to` is, in one step (EEXIST where one is): the
// kernel's no-replace rename, or on a file system without it a second link made exclusively,
// then the first name removed.
bool placeWhereNoFileIs(const std::string& from, const std::string& to) {
#if defined(__linux__) && defined(RENAME_NOREPLACE)
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) return false;
#endif
    if (link(from.c_str(), to.c_str()) != 0) return false;
    unlink(from.c_str());  // a name left over would be a temporary file's, removed by the next save
    return true;
}

std::string joinPath(const std::string& folder, const std::string& name) { return joinFolderAndName(folder, name); }

void splitPath(const std::string& path, std::string& folder, std::string& name) {
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) {
        folder = ".";
        name = path;
    } else {
        folder = slash == 0 ? "/" : path.substr(0, slash);
        name = path.substr(slash + 1);
    }
}

std::string modeText(std::uint32_t mode) {
    char text[16];
    std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode & 07777));
    return text;
}

// What a file that is not a regular file is, for a message.
std::string kindOf(const struct stat& facts) {
    if (S_ISREG(facts.st_mode)) return "a regular file";
    if (S_ISDIR(facts.st_mode)) return "a folder";
    if (S_ISFIFO(facts.st_mode)) return "a FIFO";
    if (S_ISCHR(facts.st_mode)) return "a character device";
    if (S_ISBLK(facts.st_mode)) return "a block device";
    if (S_ISSOCK(facts.st_mode)) return "a socket";
    return "a special file";
}

// The file's access ACL as stored; empty when it has none or the file system keeps none.
std::string accessControlList(const std::string& path) {
#if defined(__linux__)
    for (;;) {
        const ssize_t size = lgetxattr(path.c_str(), kAccessAclAttribute, nullptr, 0);
        if (size <= 0) return std::string();
        std::string value(static_cast<std::size_t>(size), '\0');
        const ssize_t got = lgetxattr(path.c_str(), kAccessAclAttribute, &value[0], value.size());
        if (got >= 0) {
            value.resize(static_cast<std::size_t>(got));
            return value;
        }
        if (errno != ERANGE) return std::string();  // changed size meanwhile: read again
    }
#else
    (void)path;
    return std::string();
#endif
}

// Whether the saving user may write the file, as `test -w` judges it; root is held back by a
// file that has no write bit at all, as rm and editors warn even root.
void judgeWritable(const struct stat& facts, SaveTarget& target) {
    if (geteuid() == 0) {
        target.writable = (facts.st_mode & 0222) != 0;
    } else {
        target.writable = faccessat(AT_FDCWD, target.path.c_str(), W_OK, AT_EACCESS) == 0;
        if (!target.writable && errno == EROFS) {
            target.protection = "it is on a read-only file system";
            return;
        }
    }
    if (!target.writable) target.protection = "the file is write-protected (mode " + modeText(facts.st_mode) + ")";
}

bool isTimeNoLaterThan(const struct stat& facts, std::chrono::system_clock::time_point limit) {
    const auto written = std::chrono::system_clock::time_point(
        std::chrono::duration_cast<std::chrono::system_clock::duration>(
            std::chrono::seconds(facts.st_mtim.tv_sec) + std::chrono::nanoseconds(facts.st_mtim.tv_nsec)));
    return written <= limit;
}

// The temporary file of one save: removed when the save gives up, but only while the name
// still holds the very file this save created.
class TemporaryFile {
public:
    ~TemporaryFile() {
        closeFile();
        if (mPath.empty()) return;
        struct stat now;
        if (lstat(mPath.c_str(), &now) == 0 && now.st_dev == mIdentity.st_dev && now.st_ino == mIdentity.st_ino)
            unlink(mPath.c_str());
    }
    bool create(const SaveTarget& target, std::string& problem) {
        // A new drawing is created with the usual mode, which the kernel narrows by the umask;
        // a replacement starts private and takes the old file's mode before any content.
        const mode_t mode = target.exists ? 0600 : 0666;
        for (int attempt = 0; attempt < 100; ++attempt) {
            mName = temporaryFileName(target.name, newTemporaryNumber());
            std::string path = joinPath(target.folder, mName);
            mFd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
            if (mFd >= 0) {
                // From here on nothing may allocate before the file is this object's to remove:
                // memory that runs out would leave it behind.
                if (fstat(mFd, &mIdentity) != 0) {
                    const int error = errno;
                    closeFile();
                    unlink(path.c_str());
                    problem = "cannot look at the temporary file " + printablePath(mName) + ": " + errorText(error);
                    return false;
                }
                mPath = std::move(path);
                return true;
            }
            if (errno != EEXIST) break;
        }
        problem = "cannot create a temporary file in " + printablePath(target.folder) + ": " + errorText(errno);
        return false;
    }
    int fd() const { return mFd; }
    const std::string& name() const { return mName; }
    const std::string& path() const { return mPath; }
    const struct stat& identity() const { return mIdentity; }
    bool closeFile() {
        if (mFd < 0) return true;
        const bool closed = close(mFd) == 0;
        mFd = -1;
        return closed;
    }
    /// After the rename the name is the drawing's: nothing is left to remove.
    void renamed() { mPath.clear(); }

private:
    int mFd = -1;
    std::string mName;
    std::string mPath;
    struct stat mIdentity {};
};

// Owner, group, mode and ACL of the old file onto the new one, before any content is in it.
bool giveAttributes(const TemporaryFile& temporary, const SaveTarget& target, std::string& problem) {
    if (!target.exists) return true;
    const int fd = temporary.fd();
    const struct stat& own = temporary.identity();
    bool ownerKept = own.st_uid == target.owner;
    bool groupKept = own.st_gid == target.group;
    if (!ownerKept || !groupKept) {
        if (fchown(fd, target.owner, target.group) == 0) {
            ownerKept = groupKept = true;
        } else if (!groupKept && fchown(fd, static_cast<uid_t>(-1), target.group) == 0) {
            groupKept = true;
        }
    }
    mode_t mode = target.mode & 07777;
    // A set-id bit stays only with the owner or group it was given for.
    if (!ownerKept) mode &= ~static_cast<mode_t>(S_ISUID);
    if (!groupKept) mode &= ~static_cast<mode_t>(S_ISGID);
    if (fchmod(fd, mode) != 0) {
        const int error = errno;
        // Some file systems (FAT, for one) fix the mode of every file; it is kept if it already is.
        struct stat now;
        if (fstat(fd, &now) != 0 || (now.st_mode & 07777) != mode) {
            problem = "cannot give the new file the drawing's mode " + modeText(mode) + ": " + errorText(error);
            return false;
        }
    }
#if defined(__linux__)
    if (!target.accessControlList.empty()) {
        if (fsetxattr(fd, kAccessAclAttribute, target.accessControlList.data(), target.accessControlList.size(), 0) !=
            0) {
            problem = "cannot give the new file the drawing's access control list: " + errorText(errno);
            return false;
        }
    } else if (fgetxattr(fd, kAccessAclAttribute, nullptr, 0) > 0) {
        // Inherited from the folder's default ACL; the drawing had none, and the new file may
        // not be more open than the old.
        if (fremovexattr(fd, kAccessAclAttribute) != 0 || fchmod(fd, mode) != 0) {
            problem = "cannot remove the access control list the new file took from its folder: " + errorText(errno);
            return false;
        }
    }
#endif
    return true;
}

}  // namespace

bool identifyFile(const std::string& path, FileIdentity& identity) {
    FollowedPath followed;
    std::string problem;
    if (followPath(path, followed, problem) != FollowResult::kFollowed || !followed.exists) return false;
    identity.device = static_cast<std::uint64_t>(followed.facts.st_dev);
    identity.file = static_cast<std::uint64_t>(followed.facts.st_ino);
    return true;
}

bool resolveSaveTarget(const std::string& path, SaveTarget& target, std::string& problem) {
    target = SaveTarget();
    FollowedPath followed;
    if (followPath(path, followed, problem) != FollowResult::kFollowed) return false;
    target.path = followed.path;
    splitPath(target.path, target.folder, target.name);
    if (!followed.exists) {
        target.danglingLink = followed.throughLink;
        target.folderMissing = followed.folderMissing;
        target.missingFolder = followed.missing;
        target.missingIsNoFolder = followed.missingIsNoFolder;
    }
    if (target.name.empty() || target.name == "." || target.name == "..") {
        problem = "names a folder, not a file";
        return false;
    }
    if (!target.folderMissing && faccessat(AT_FDCWD, target.folder.c_str(), W_OK | X_OK, AT_EACCESS) != 0) {
        target.folderProblem = errno == EROFS ? "the folder " + printablePath(target.folder) + " is on a read-only file system"
                                              : "this user may not write the folder " + printablePath(target.folder) +
                                                    " (" + errorText(errno) + ")";
    }
    if (!followed.exists) return true;
    const struct stat& facts = followed.facts;
    target.exists = true;
    target.identity.device = static_cast<std::uint64_t>(facts.st_dev);
    target.identity.file = static_cast<std::uint64_t>(facts.st_ino);
    target.regular = S_ISREG(facts.st_mode);
    target.kind = kindOf(facts);
    target.mode = static_cast<std::uint32_t>(facts.st_mode & 07777);
    target.owner = static_cast<std::uint32_t>(facts.st_uid);
    target.group = static_cast<std::uint32_t>(facts.st_gid);
    if (!target.regular) return true;
    judgeWritable(facts, target);
    target.accessControlList = accessControlList(target.path);
    return true;
}

WriterLock::Result WriterLock::acquire(const SaveTarget& target, SaveClock::time_point deadline,
                                       std::string& problem) {
    release();
    const std::string name = lockFileName(target.name);
    const std::string path = joinPath(target.folder, name);
    // Whoever may write the drawing may lock it: a new lock file gets the drawing's read and
    // write bits. O_NONBLOCK keeps a fifo planted at the name from stopping the open.
    const mode_t mode = target.exists ? static_cast<mode_t>(target.mode & 0666) : 0666;
    int fd = -1;
    for (int attempt = 0; attempt < 3 && fd < 0; ++attempt) {
        fd = open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, mode);
        if (fd >= 0) {
            if (target.exists) fchmod(fd, mode);  // the umask does not narrow it
            break;
        }
        if (errno != EEXIST) break;
        fd = open(path.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
        // flock() needs no write access: a lock file of another user may be opened for reading.
        if (fd < 0 && errno == EACCES) fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
        if (fd < 0 && errno != ENOENT) break;  // ENOENT: removed meanwhile, make it again
    }
    const std::string where = "the lock file " + printablePath(name) + " in " + printablePath(target.folder);
    if (fd < 0) {
        problem = "cannot open " + where + ": " + (errno == ELOOP ? std::string("it is a symbolic link") : errorText(errno));
        return Result::kFailed;
    }
    struct stat facts;
    if (fstat(fd, &facts) != 0 || !S_ISREG(facts.st_mode)) {
        problem = "cannot use " + where + ": it is not a regular file";
        close(fd);
        return Result::kFailed;
    }
    auto pause = std::chrono::milliseconds(2);
    for (;;) {
        if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
            mHandle = fd;
            return Result::kLocked;
        }
        if (errno == EINTR) continue;
        if (errno != EWOULDBLOCK) {
            problem = "cannot lock " + where + ": " + errorText(errno);
            close(fd);
            return Result::kFailed;
        }
        const auto now = SaveClock::now();
        if (now >= deadline) {
            close(fd);
            return Result::kBusy;
        }
        std::this_thread::sleep_for(std::min<SaveClock::duration>(pause, deadline - now));
        pause = std::min(pause * 2, std::chrono::milliseconds(50));
    }
}

void WriterLock::release() {
    if (mHandle == kNoHandle) return;
    close(static_cast<int>(mHandle));  // closing the only descriptor releases the lock
    mHandle = kNoHandle;
}

void removeLeftTemporaries(const SaveTarget& target, std::chrono::system_clock::time_point lockedAt) {
    DIR* folder = opendir(target.folder.c_str());
    if (folder == nullptr) return;
    const int folderFd = dirfd(folder);
    while (const dirent* entry = readdir(folder)) {
        const std::string name = entry->d_name;
        if (!isTemporaryFileName(name, target.name)) continue;
        struct stat facts;
        if (fstatat(folderFd, name.c_str(), &facts, AT_SYMLINK_NOFOLLOW) != 0) continue;
        // Another user's file is never removed, whatever its name: root's saves in a shared
        // folder leave it alone too.
        if (S_ISREG(facts.st_mode) && facts.st_uid == geteuid() && isTimeNoLaterThan(facts, lockedAt))
            unlinkat(folderFd, name.c_str(), 0);
    }
    closedir(folder);
}

ReplaceResult replaceFile(const SaveTarget& target, const FileContent& content, SaveClock::time_point,
                          bool replaceExisting, std::string& problem) {
    TemporaryFile temporary;
    if (!temporary.create(target, problem) || !giveAttributes(temporary, target, problem))
        return ReplaceResult::kFailed;
    const int fd = temporary.fd();
    auto writeSome = [fd](const char* data, std::size_t size, std::string& error) -> std::size_t {
        for (;;) {
            const ssize_t n = write(fd, data, size);
            if (n > 0) return static_cast<std::size_t>(n);
            if (n < 0 && errno == EINTR) continue;
            error = errorText(n < 0 ? errno : EIO);
            return 0;
        }
    };
    std::string error;
    if (!writeTemporaryBytes(content, writeSome, errorText(ENOSPC), error)) {
        // An empty error: the content stopped by itself, and its owner says why.
        problem = error.empty() ? std::string()
                                : "cannot write the temporary file " + printablePath(temporary.name()) + ": " + error;
        return ReplaceResult::kFailed;
    }
    if (fsync(temporary.fd()) != 0 || !temporary.closeFile()) {
        problem = "cannot write the temporary file " + printablePath(temporary.name()) + ": " + errorText(errno);
        return ReplaceResult::kFailed;
    }
    SaveObserver* const observer = saveObserver();
    if (observer != nullptr) observer->reached(SaveMoment::kWritten);
    const bool placed = replaceExisting ? rename(temporary.path().c_str(), target.path.c_str()) == 0
                                        : placeWhereNoFileIs(temporary.path(), target.path);
    if (!placed) {
        problem = !replaceExisting && errno == EEXIST
                      ? "another program made the file while it was being saved; it is left as it is"
                      : "cannot put the temporary file " + printablePath(temporary.name()) + " in its place: " +
                            errorText(errno);
        return ReplaceResult::kFailed;
    }
    temporary.renamed();
    if (observer != nullptr) observer->reached(SaveMoment::kPlaced);
    // The rename is durable only once the folder is.
    const int folder = open(target.folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0 || (fsync(folder) != 0 && errno != EINVAL && errno != ENOTSUP)) {
        problem = "syncing its folder " + printablePath(target.folder) + " failed: " + errorText(errno);
        if (folder >= 0) close(folder);
        return ReplaceResult::kNotDurable;
    }
    close(folder);
    return ReplaceResult::kReplaced;
}
