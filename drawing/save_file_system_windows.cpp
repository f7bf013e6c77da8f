// The steps of a save on Windows: LockFileEx on the lock file, CreateFile with CREATE_NEW for
// the temporary file, FlushFileBuffers, then MoveFileEx with MOVEFILE_WRITE_THROUGH. The lock
// is on a file of its own because a file held open cannot be renamed over (wine refuses it
// whatever the sharing mode), and the saving process would hold the drawing open itself.
// Modes, owners and ACLs are not taken over: the new file gets its folder's inherited
// permissions and normal attributes.
#include "save_file_system.h"

#include <windows.h>

#include <algorithm>
#include <thread>
#include <utility>
#include <vector>

#include "drawing/save_names.h"
#include "text/message_text.h"

namespace {

// Takes the code as an argument instead of calling GetLastError itself, so a caller can save the
// code before cleanup calls overwrite it.
std::string errorText(DWORD error) {
    switch (error) {
    case ERROR_ACCESS_DENIED: return "access denied (Windows error 5)";
    case ERROR_SHARING_VIOLATION: return "another program has it open (Windows error 32)";
    case ERROR_DISK_FULL: return "the disk is full (Windows error 112)";
    case ERROR_HANDLE_DISK_FULL: return "the disk is full (Windows error 39)";
    default: return "Windows error " + std::to_string(error);
    }
}

bool isSeparator(char c) { return c == '\\' || c == '/'; }

// Adds a separator only where the folder lacks one: "C:\" and "a" give "C:\a", "C:\d" and "a" give
// "C:\d\a".
std::string joinPath(const std::string& folder, const std::string& name) {
    return !folder.empty() && isSeparator(folder.back()) ? folder + name : folder + "\\" + name;
}

// Walks back from the end to just after the last separator or colon. "C:\d\x" gives "C:\d" and
// "x", "C:\x" gives "C:\" and "x", and a bare "x" gives "." and "x". A path that ends in a
// separator gives an empty name, which resolveSaveTarget refuses.
void splitPath(const std::string& path, std::string& folder, std::string& name) {
    std::size_t cut = path.size();
    while (cut > 0 && !isSeparator(path[cut - 1]) && path[cut - 1] != ':') --cut;
    name = path.substr(cut);
    folder = cut == 0 ? "." : path.substr(0, cut);
    // "C:\x" keeps its root separator; "a\b" drops the one before the name.
    if (folder.size() > 1 && isSeparator(folder.back()) && folder[folder.size() - 2] != ':') folder.pop_back();
}

// The first call returns the size needed, terminator included; the second returns the length
// without it. A second result that does not fit means the answer grew between the calls, and then,
// as on failure, the path comes back as it was given.
std::string fullPath(const std::string& path) {
    const DWORD needed = GetFullPathNameA(path.c_str(), 0, nullptr, nullptr);
    if (needed == 0) return path;
    std::vector<char> buffer(needed + 1);
    const DWORD length = GetFullPathNameA(path.c_str(), static_cast<DWORD>(buffer.size()), buffer.data(), nullptr);
    return length == 0 || length >= buffer.size() ? path : std::string(buffer.data(), length);
}

// The path of an open file as the file system names it: links followed, short names made long,
// letters in their stored case. GetFinalPathNameByHandleA is found at run time, since older
// systems lack it; without it the full path as given is used.
std::string finalPath(HANDLE file, const std::string& fallback) {
    using Final = DWORD(WINAPI*)(HANDLE, LPSTR, DWORD, DWORD);
    // The step through void* keeps compilers from warning about a cast between unlike function
    // types.
    const auto final = reinterpret_cast<Final>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("kernel32.dll"), "GetFinalPathNameByHandleA")));
    if (final == nullptr) return fullPath(fallback);
    std::vector<char> buffer(MAX_PATH + 1);
    DWORD length = final(file, buffer.data(), static_cast<DWORD>(buffer.size()), 0);
    // When the buffer is too small the result is the size needed rather than a length, so one
    // retry with that size follows. A result of 0, or one that still does not fit, falls back to
    // fullPath below.
    if (length >= buffer.size()) {
        buffer.resize(length + 1);
        length = final(file, buffer.data(), static_cast<DWORD>(buffer.size()), 0);
    }
    if (length == 0 || length >= buffer.size()) return fullPath(fallback);
    std::string path(buffer.data(), length);
    // This prefix must be tested before the shorter one, which it also begins with. Taking the
    // text from index 7 keeps one backslash and one more is put in front, so
    // "\\?\UNC\server\share\x" becomes "\\server\share\x"; below, "\\?\C:\d\x" becomes "C:\d\x".
    if (path.compare(0, 8, "\\\\?\\UNC\\") == 0) return "\\" + path.substr(7);
    if (path.compare(0, 4, "\\\\?\\") == 0) return path.substr(4);
    return path;
}

// Sleeps for the pause or the time left, whichever is shorter, so a wait does not overrun the
// deadline by a full pause. The pause is the caller's variable and grows over its tries: 2, 4, 8,
// 16, 32, then 50 ms. Callers check the deadline first.
void sleepUntilNextTry(SaveClock::time_point deadline, std::chrono::milliseconds& pause) {
    const auto now = SaveClock::now();
    std::this_thread::sleep_for(std::min<SaveClock::duration>(pause, deadline - now));
    pause = std::min(pause * 2, std::chrono::milliseconds(50));
}

std::chrono::system_clock::time_point fromFileTime(const FILETIME& time) {
    // 100-nanosecond ticks since 1601; the system clock counts from 1970.
    const std::uint64_t ticks = (static_cast<std::uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
    const std::uint64_t kTicksFrom1601To1970 = 116444736000000000ULL;
    // The subtraction is signed so that a time before 1970 comes out negative instead of wrapping
    // round. A tick count of 116444736010000000 leaves 10000000 ticks, one second after the start
    // of 1970.
    const auto since1970 = std::chrono::duration<std::int64_t, std::ratio<1, 10000000>>(
        static_cast<std::int64_t>(ticks) - static_cast<std::int64_t>(kTicksFrom1601To1970));
    return std::chrono::system_clock::time_point(
        std::chrono::duration_cast<std::chrono::system_clock::duration>(since1970));
}

// Compares the volume and both halves of the file index, not names, so another file put under the
// same name is told apart.
bool sameFile(const BY_HANDLE_FILE_INFORMATION& a, const BY_HANDLE_FILE_INFORMATION& b) {
    return a.dwVolumeSerialNumber == b.dwVolumeSerialNumber && a.nFileIndexHigh == b.nFileIndexHigh &&
           a.nFileIndexLow == b.nFileIndexLow;
}

// The temporary file of one save: removed when the save gives up, but only while the name
// still holds the very file this save created.
class TemporaryFile {
public:
    // The handle must be closed first: it was opened with no sharing, so the file could not be
    // deleted while it is open. An empty path means that create never succeeded or that the file
    // has been moved into place.
    ~TemporaryFile() {
        closeFile();
        if (mPath.empty()) return;
        // Opens a link itself rather than what it points to, so a link put at the name does not
        // pass for this file. Access 0 asks for no more than the file's facts.
        HANDLE file = CreateFileA(mPath.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
        if (file == INVALID_HANDLE_VALUE) return;
        BY_HANDLE_FILE_INFORMATION now;
        const bool ours = GetFileInformationByHandle(file, &now) && sameFile(now, mIdentity);
        CloseHandle(file);
        if (ours) DeleteFileA(mPath.c_str());
    }
    // Tries up to 100 names, with a new number for each. Only a name already taken leads to
    // another try; any other error would meet the next name too and ends the loop.
    bool create(const SaveTarget& target, std::string& problem) {
        DWORD error = 0;
        for (int attempt = 0; attempt < 100; ++attempt) {
            mName = temporaryFileName(target.name, newTemporaryNumber());
            std::string path = joinPath(target.folder, mName);
            // CREATE_NEW fails on any name that exists, a link included: nothing is followed.
            mFile = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
            if (mFile != INVALID_HANDLE_VALUE) {
                // The destructor needs the identity to recognise the file, so a file without one
                // is closed and deleted here. The error is saved before those calls can replace
                // it, and mPath stays empty so the destructor leaves the name alone.
                if (!GetFileInformationByHandle(mFile, &mIdentity)) {
                    error = GetLastError();
                    closeFile();
                    DeleteFileA(path.c_str());
                    break;
                }
                mPath = std::move(path);  // allocates nothing, so the file is surely this object's to remove
                return true;
            }
            error = GetLastError();
            if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) break;
        }
        problem = "cannot create a temporary file in " + printablePath(target.folder) + ": " + errorText(error);
        return false;
    }
    HANDLE file() const { return mFile; }
    const std::string& name() const { return mName; }
    const std::string& path() const { return mPath; }
    // The handle is forgotten even when closing fails, so a second call, such as the destructor's,
    // does nothing and returns true.
    bool closeFile() {
        if (mFile == INVALID_HANDLE_VALUE) return true;
        const bool closed = CloseHandle(mFile) != 0;
        mFile = INVALID_HANDLE_VALUE;
        return closed;
    }
    // The empty path switches off the destructor's removal; call it only after the move has
    // succeeded.
    void renamed() { mPath.clear(); }

private:
    HANDLE mFile = INVALID_HANDLE_VALUE;
    std::string mName;
    std::string mPath;
    // Meaningful only while mPath is not empty; create fills it before it sets the path.
    BY_HANDLE_FILE_INFORMATION mIdentity{};
};

}  // namespace

// Links are followed, so a link and its target give the same identity. The backup flag is what
// lets a folder be opened too. On failure `identity` is left unchanged.
bool identifyFile(const std::string& path, FileIdentity& identity) {
    HANDLE file = CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    BY_HANDLE_FILE_INFORMATION facts;
    const bool known = GetFileInformationByHandle(file, &facts) != 0;
    CloseHandle(file);
    if (!known) return false;
    identity.device = facts.dwVolumeSerialNumber;
    // Joins the halves as resolveSaveTarget does, so the two results can be compared: high 1 and
    // low 2 give 4294967298.
    identity.file = (static_cast<std::uint64_t>(facts.nFileIndexHigh) << 32) | facts.nFileIndexLow;
    return true;
}

// A file that does not exist yet is a success with `exists` false, and a folder or device can be a
// success with `regular` false, so the caller must look at those fields. After a false return
// `target` may be partly filled.
bool resolveSaveTarget(const std::string& path, SaveTarget& target, std::string& problem) {
    target = SaveTarget();
    HANDLE file = CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        if (error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND) {
            problem = "cannot look at " + printablePath(path) + ": " + errorText(error);
            return false;
        }
        target.path = fullPath(path);  // a new file
        // This error means that a folder on the way is missing, not just the file. The folder
        // reported is the one directly above the file: for "C:\d\new\x" it is "C:\d\new", even
        // where "C:\d" is missing as well.
        if (error == ERROR_PATH_NOT_FOUND) {
            target.folderMissing = true;
            std::string name;
            splitPath(target.path, target.missingFolder, name);
        }
    } else {
        BY_HANDLE_FILE_INFORMATION facts;
        const bool known = GetFileInformationByHandle(file, &facts) != 0;
        // Read at once, before the calls below can replace it; it means something only when
        // `known` is false.
        const DWORD error = GetLastError();
        const DWORD type = GetFileType(file);
        target.path = finalPath(file, path);
        CloseHandle(file);
        if (!known) {
            problem = "cannot look at " + printablePath(path) + ": " + errorText(error);
            return false;
        }
        target.exists = true;
        target.identity.device = facts.dwVolumeSerialNumber;
        target.identity.file = (static_cast<std::uint64_t>(facts.nFileIndexHigh) << 32) | facts.nFileIndexLow;
        const bool folder = (facts.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        // GetFileType also answers "unknown" when it cannot tell, and such a file counts as
        // regular; pipes and consoles do not.
        target.regular = !folder && (type == FILE_TYPE_DISK || type == FILE_TYPE_UNKNOWN);
        if (!target.regular) target.kind = folder ? "a folder" : "a device";
        target.writable = (facts.dwFileAttributes & FILE_ATTRIBUTE_READONLY) == 0;
        if (!target.writable) target.protection = "the file is write-protected (its read-only attribute is set)";
    }
    splitPath(target.path, target.folder, target.name);
    // An existing folder normally gets past this check, since its final path has no trailing
    // separator, and is marked by `regular` instead. A drive root such as "C:\" leaves an empty
    // name and is refused here.
    if (target.name.empty() || target.name == "." || target.name == "..") {
        problem = "names a folder, not a file";
        return false;
    }
    return true;
}

// Any lock already held is given up first, so one object holds at most one. The deadline is
// checked after a try, so even a deadline already past gets one attempt. `problem` is set for
// kFailed but not for kBusy.
WriterLock::Result WriterLock::acquire(const SaveTarget& target, SaveClock::time_point deadline,
                                       std::string& problem) {
    release();
    const std::string name = lockFileName(target.name);
    const std::string path = joinPath(target.folder, name);
    // Everything is shared so that other savers can open the file as well; the lock below, not the
    // open, keeps them apart.
    const DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, share, nullptr, OPEN_ALWAYS,
                              FILE_ATTRIBUTE_HIDDEN, nullptr);
    // LockFileEx needs read or write access, not both.
    if (file == INVALID_HANDLE_VALUE && GetLastError() == ERROR_ACCESS_DENIED)
        file = CreateFileA(path.c_str(), GENERIC_READ, share, nullptr, OPEN_EXISTING, 0, nullptr);
    const std::string where = "the lock file " + printablePath(name) + " in " + printablePath(target.folder);
    if (file == INVALID_HANDLE_VALUE) {
        problem = "cannot open " + where + ": " + errorText(GetLastError());
        return Result::kFailed;
    }
    auto pause = std::chrono::milliseconds(2);
    for (;;) {
        // The range locked is the single byte at offset 0. It may lie past the end, so an empty
        // lock file will do, but all savers must lock the same range to exclude each other.
        OVERLAPPED at{};
        if (LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at)) {
            // From here the handle belongs to this object and release closes it; the other ways
            // out of the loop close it themselves.
            mHandle = reinterpret_cast<std::intptr_t>(file);
            return Result::kLocked;
        }
        const DWORD error = GetLastError();
        // A lock violation means that another handle holds the byte, which waiting can cure. Other
        // errors end the attempt.
        if (error != ERROR_LOCK_VIOLATION) {
            problem = "cannot lock " + where + ": " + errorText(error);
            CloseHandle(file);
            return Result::kFailed;
        }
        if (SaveClock::now() >= deadline) {
            CloseHandle(file);
            return Result::kBusy;
        }
        sleepUntilNextTry(deadline, pause);
    }
}

void WriterLock::release() {
    if (mHandle == kNoHandle) return;
    CloseHandle(reinterpret_cast<HANDLE>(mHandle));  // closing the handle releases its lock
    mHandle = kNoHandle;
}

// A file written after `lockedAt` is kept, since it may belong to a save still under way. Failures
// are ignored: a file that cannot be deleted simply stays.
void removeLeftTemporaries(const SaveTarget& target, std::chrono::system_clock::time_point lockedAt) {
    WIN32_FIND_DATAA found;
    // The pattern only narrows the search, and temporaries of other drawings in the folder match
    // it too; isTemporaryFileName makes the real choice.
    const std::string pattern = joinPath(target.folder, "*.saving");
    HANDLE search = FindFirstFileA(pattern.c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return;
    do {
        const std::string name = found.cFileName;
        const DWORD notPlain = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT;
        if (isTemporaryFileName(name, target.name) && (found.dwFileAttributes & notPlain) == 0 &&
            fromFileTime(found.ftLastWriteTime) <= lockedAt)
            DeleteFileA(joinPath(target.folder, name).c_str());
    } while (FindNextFileA(search, &found));
    FindClose(search);
}

// The old drawing is untouched until the move, so a failure before it costs only the temporary
// file, which the destructor removes on each of those returns.
ReplaceResult replaceFile(const SaveTarget& target, const FileContent& content, SaveClock::time_point deadline,
                          bool replaceExisting, std::string& problem) {
    TemporaryFile temporary;
    if (!temporary.create(target, problem)) return ReplaceResult::kFailed;
    const HANDLE file = temporary.file();
    auto writeSome = [file](const char* data, std::size_t size, std::string& error) -> std::size_t {
        DWORD n = 0;
        // The cap of 1048576 bytes keeps the size within a DWORD, so the cast cannot cut it short.
        // The count returned may therefore be less than asked for: of 3000000 bytes the first call
        // takes 1048576. Zero reports failure.
        if (WriteFile(file, data, static_cast<DWORD>(std::min<std::size_t>(size, 1 << 20)), &n, nullptr) && n > 0)
            return n;
        error = errorText(GetLastError());
        return 0;
    };
    std::string error;
    if (!writeTemporaryBytes(content, writeSome, errorText(ERROR_DISK_FULL), error)) {
        // An empty error: the content stopped by itself, and its owner says why.
        problem = error.empty() ? std::string()
                                : "cannot write the temporary file " + printablePath(temporary.name()) + ": " + error;
        return ReplaceResult::kFailed;
    }
    // The content must be on disk before the drawing's name points to it, or a crash could leave a
    // damaged drawing. The file must also be closed by then, because its unshared handle would
    // make the move fail.
    if (!FlushFileBuffers(temporary.file()) || !temporary.closeFile()) {
        problem = "cannot write the temporary file " + printablePath(temporary.name()) + ": " + errorText(GetLastError());
        return ReplaceResult::kFailed;
    }
    SaveObserver* const observer = saveObserver();
    if (observer != nullptr) observer->reached(SaveMoment::kWritten);
    // A reader that has the drawing open keeps it from being replaced; it lets go soon.
    auto pause = std::chrono::milliseconds(2);
    for (;;) {
        // Without MOVEFILE_REPLACE_EXISTING the move fails where a file is, in the same step.
        const DWORD flags = MOVEFILE_WRITE_THROUGH | (replaceExisting ? MOVEFILE_REPLACE_EXISTING : 0);
        if (MoveFileExA(temporary.path().c_str(), target.path.c_str(), flags)) break;
        const DWORD error = GetLastError();
        if (!replaceExisting && (error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS)) {
            problem = "another program made the file while it was being saved; it is left as it is";
            return ReplaceResult::kFailed;
        }
        // Access denied is retried as well, since Windows can report it for a target that is in
        // use. A lasting refusal with the same code is thus reported only once the deadline has
        // passed.
        const bool heldOpen = error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION;
        if (!heldOpen || SaveClock::now() >= deadline) {
            problem = "cannot put the temporary file " + printablePath(temporary.name()) + " in its place: " +
                      errorText(error) + (heldOpen ? "; another program may have the file open" : "");
            return ReplaceResult::kFailed;
        }
        sleepUntilNextTry(deadline, pause);
    }
    temporary.renamed();
    if (observer != nullptr) observer->reached(SaveMoment::kPlaced);
    // No separate sync of the folder follows, because a write-through move returns only after the
    // move has reached the disk.
    return ReplaceResult::kReplaced;
}
