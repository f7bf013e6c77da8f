// What a save needs of the file system, one source per platform (save_file_system_posix.cpp,
// save_file_system_windows.cpp). Internal to the drawing library: DrawingEdit puts the steps
// together. Problems come back as one line of text for a message; nothing throws but
// std::bad_alloc. Threads: one save per thread; nothing here keeps state between calls.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "drawing/save_observer.h"

using SaveClock = std::chrono::steady_clock;

/// The observer observeSaves set (save_observer.h), or null: replaceFile tells it the moments
/// of a save.
SaveObserver* saveObserver();

/// Which file a path names, as the file system tells files apart (device and inode on POSIX,
/// volume and file index on Windows).
struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t file = 0;
    bool operator==(const FileIdentity& other) const { return device == other.device && file == other.file; }
};

/// The identity of the file at `path`, links followed as the kernel follows them; false when
/// there is none (no such file, or it cannot be looked at).
bool identifyFile(const std::string& path, FileIdentity& identity);

/// The file a save writes, and what the save must keep of it.
struct SaveTarget {
    std::string path;    // the user's path with every symbolic link followed: the file itself
    std::string folder;  // the folder of `path`, where the lock and temporary files go
    std::string name;    // the name of `path` in `folder`
    bool exists = false;
    bool regular = false;       // a regular file (when it exists)
    std::string kind;           // when not regular: what it is, for a message ("a FIFO")
    bool writable = false;      // the saving user may write it (when it exists)
    std::string protection;     // when not writable: why, for a message ("mode 0444")
    FileIdentity identity;      // when it exists
    /// When it does not exist: the user's path is a symbolic link that points to no file.
    bool danglingLink = false;
    /// When it does not exist: the folder that would hold it does not; `missingFolder` is the
    /// first folder on the way that is not there.
    bool folderMissing = false;
    std::string missingFolder;
    bool missingIsNoFolder = false;  // `missingFolder` is there, but is no folder
    /// Why the saving user may not make files in `folder`, for a message; empty when it may.
    std::string folderProblem;
    // POSIX: what the new file takes over.
    std::uint32_t mode = 0;     // permission bits, set-id and sticky bits included
    std::uint32_t owner = 0;
    std::uint32_t group = 0;
    std::string accessControlList;  // the file's access ACL as stored, empty for none
};

/// Fills `target` for the file the user names `path`: symbolic links followed (on POSIX as
/// the kernel follows them in shared folders, follow_path.h; on Windows to the file's own name,
/// in its letter case), then what the file is. A file that does not exist yet is no failure.
/// False, with `problem`, when the path cannot be followed or looked at, or a link may not be
/// followed.
bool resolveSaveTarget(const std::string& path, SaveTarget& target, std::string& problem);

/// The exclusive lock of one drawing's writers: an advisory lock on its lock file (see
/// save_names.h), which is made when missing and never removed, since removing it would let
/// two writers lock two different files. Released when the object goes, and by the system when
/// the process ends, however it ends; not inherited by child processes.
class WriterLock {
public:
    enum class Result { kLocked, kBusy, kFailed };

    WriterLock() = default;
    ~WriterLock() { release(); }
    WriterLock(const WriterLock&) = delete;
    WriterLock& operator=(const WriterLock&) = delete;

    /// Takes the lock of `target`, trying until `deadline` while another process holds it.
    /// kBusy when the deadline passed first; kFailed, with `problem`, when the lock file cannot
    /// be made or locked.
    Result acquire(const SaveTarget& target, SaveClock::time_point deadline, std::string& problem);
    void release();
    bool held() const { return mHandle != kNoHandle; }

private:
    static constexpr std::intptr_t kNoHandle = -1;
    std::intptr_t mHandle = kNoHandle;  // a file descriptor, or a Windows HANDLE
};

/// Removes the temporary files that saves of `target` left behind when they were killed: its
/// names (save_names.h), regular files only, on POSIX only those of the saving user, last
/// written no later than `lockedAt` (a time of the system clock taken once the lock was held).
/// Nothing else is touched; a file that cannot be removed stays. Call with the writer lock held.
void removeLeftTemporaries(const SaveTarget& target, std::chrono::system_clock::time_point lockedAt);

/// The outcome of replaceFile.
enum class ReplaceResult {
    kReplaced,    // the new file is in place and synced, and so is its folder
    kNotDurable,  // the new file is in place, but its folder could not be synced
    kFailed,      // nothing changed: the target is as it was, the temporary file is gone
};

/// Gives the bytes of a new file in order: calls `put` with each part, which returns false once
/// writing failed (the rest is then not wanted). True when every part was given; false when
/// writing failed or the content could not be made (the content's owner knows why).
using FileContent = std::function<bool(const std::function<bool(const char*, std::size_t)>& put)>;

/// Puts the bytes `content` gives in place of `target`'s file in one step: a new temporary file
/// beside it, created exclusively and never through a link, is written, given the old file's
/// mode, owner, group and ACL where the process may set them (a new file: the usual mode for
/// the user's umask), synced, and renamed over the target; then the folder is synced. Only that
/// temporary file is ever removed. On Windows a rename refused because another program holds
/// the target open is tried again until `deadline`. With `replaceExisting` false the new file
/// is put in place only where there is no file yet, in that same one step: a file that is there
/// by then, whoever made it, stays as it is and the replacement fails. Call with the writer lock
/// held. A content that stops by itself fails the replacement with an empty `problem`.
ReplaceResult replaceFile(const SaveTarget& target, const FileContent& content, SaveClock::time_point deadline,
                          bool replaceExisting, std::string& problem);

/// For the platforms' replaceFile: writes what `content` gives through `writeSome`, which
/// writes a part of what it is given and returns how much (0, with the reason in its last
/// argument, when it fails), as far as the observer of saves lets it (save_observer.h). False,
/// with `error`, when the write failed (`error` empty when the content stopped by itself);
/// `diskFull` is the platform's text for a full disk, which a write the observer cuts short
/// fails with.
bool writeTemporaryBytes(const FileContent& content,
                         const std::function<std::size_t(const char*, std::size_t, std::string&)>& writeSome,
                         const std::string& diskFull, std::string& error);
