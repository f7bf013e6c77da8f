// The order of a save's steps, the same on every platform and for every file; the platform's
// save_file_system_*.cpp does each step. The lock comes before the file is looked at and goes
// after the rename, so that no other save reads or writes it in between and no update is lost.
#include "drawing/save_file.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

#include "save_file_system.h"
#include "save_steps.h"
#include "text/message_text.h"

namespace {

// The observer of saves (save_observer.h), or null. Constant-initialized, so that a program's
// own initialization may set it before main.
std::atomic<SaveObserver*> gSaveObserver{nullptr};

// How long a rename may be retried on Windows while another program holds the target open.
constexpr auto kRenameRetryTime = std::chrono::seconds(2);
// Links may be changed while a save waits for the lock; each change starts the wait again,
// this many times at the most.
constexpr int kMaxTargetChanges = 3;

std::string secondsText(double seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%g s", seconds);
    return text;
}

// What a save may not write over; an edit also needs a file to read.
bool refuseTarget(const SaveRequest& request, const SaveTarget& target, DrawingFileResult& refusal) {
    const std::string& path = request.path;
    // The order decides which reason is told: an edit of a missing file is a failure to read,
    // whatever is wrong with its folder.
    if (!target.exists) {
        if (request.mustExist) {
            refusal = saveFailure(DrawingFileStatus::kCannotRead, path, "cannot open: " + std::string(std::strerror(ENOENT)));
        } else if (target.folderMissing) {
            refusal = saveFailure(DrawingFileStatus::kCannotSave, path,
                                  target.missingIsNoFolder
                                      ? "cannot save there: " + printablePath(target.missingFolder) + " is not a folder"
                                      : "cannot save there: the folder " + printablePath(target.missingFolder) +
                                            " does not exist");
        } else if (target.danglingLink) {
            refusal = saveFailure(DrawingFileStatus::kCannotSave, path,
                                  "cannot save there: a symbolic link to " + printablePath(target.path) +
                                      ", which does not exist (a link never makes a file)");
        } else if (!target.folderProblem.empty()) {
            refusal = saveFailure(DrawingFileStatus::kCannotSave, path, "cannot save there: " + target.folderProblem);
        } else {
            // No file yet and nothing in the way of making one, so the save may go on.
            return false;
        }
        return true;
    }
    if (!target.regular) {
        refusal = saveFailure(DrawingFileStatus::kCannotSave, path,
                              "cannot save there: not a regular file (" + target.kind + ")");
        return true;
    }
    // The two lists run in step: the identity at `i` is that of the path at `i`, which the message
    // needs. Comparing identities also finds the same file under another name, such as a hard
    // link.
    for (std::size_t i = 0; i < request.mustNotReplaceIdentities.size(); ++i) {
        if (request.mustNotReplaceIdentities[i] == target.identity) {
            refusal = saveFailure(DrawingFileStatus::kCannotSave, path,
                                  "not saved: it is the same file as " + printablePath(request.mustNotReplace[i]) +
                                      ", which this save must not replace; the file is as it was");
            return true;
        }
    }
    if (!target.writable) {
        refusal = saveFailure(DrawingFileStatus::kCannotSave, path, "not saved: " + target.protection);
        return true;
    }
    // A writable file is not enough: the replacement is made beside it and renamed over it, so the
    // folder must take new files too.
    if (!target.folderProblem.empty()) {
        refusal = saveFailure(DrawingFileStatus::kCannotSave, path, "cannot save there: " + target.folderProblem);
        return true;
    }
    return false;
}

}  // namespace

DrawingFileResult saveFailure(DrawingFileStatus status, const std::string& path, const std::string& problem) {
    DrawingFileResult result;
    result.status = status;
    result.message = printablePath(path) + ": " + problem;
    return result;
}

// Must run before lockForSaving, since refuseTarget compares only the identities gathered here. A
// path that names no file is dropped from both lists to keep their indexes equal: of {a, missing,
// b}, the names {a, b} and their two identities remain.
void identifyFilesToKeep(SaveRequest& request) {
    request.mustNotReplaceIdentities.clear();
    std::vector<std::string> named;
    for (const std::string& keep : request.mustNotReplace) {
        FileIdentity identity;
        if (!identifyFile(keep, identity)) continue;
        named.push_back(keep);
        request.mustNotReplaceIdentities.push_back(identity);
    }
    request.mustNotReplace = std::move(named);
}

// The target is followed again once the lock is held: when a link changed while the save
// waited, the lock is of the wrong file, and the save starts over on the new one.
DrawingFileResult lockForSaving(const SaveRequest& request, SaveTarget& target, WriterLock& lock) {
    const std::string& path = request.path;
    // NaN, infinity, zero and negative waits all become 0. The cap keeps the conversion to clock
    // ticks from overflowing: 1e7 seconds are 1e16 nanoseconds, well within 64 bits.
    const double seconds = std::isfinite(request.waitSeconds) && request.waitSeconds > 0
                               ? std::min(request.waitSeconds, 1e7)
                               : 0.0;
    // Set once, before the loop, so that rounds started over by a changed link share one waiting
    // time.
    const SaveClock::time_point deadline =
        SaveClock::now() + std::chrono::duration_cast<SaveClock::duration>(std::chrono::duration<double>(seconds));
    std::string problem;
    for (int changes = 0;; ++changes) {
        DrawingFileResult refusal;
        if (!resolveSaveTarget(path, target, problem)) return saveFailure(DrawingFileStatus::kCannotSave, path, problem);
        // Asked before the lock, so that a hopeless save neither waits nor makes a lock file.
        if (refuseTarget(request, target, refusal)) return refusal;
        switch (lock.acquire(target, deadline, problem)) {
        // Leaves only the switch; the checks below still decide whether this lock is the right
        // one.
        case WriterLock::Result::kLocked: break;
        case WriterLock::Result::kBusy:
            return saveFailure(DrawingFileStatus::kBusy, path,
                               std::string("another process is saving this ") + request.noun +
                                   (seconds > 0 ? "; gave up after waiting " + secondsText(seconds) : std::string()));
        case WriterLock::Result::kFailed:
            return saveFailure(DrawingFileStatus::kCannotSave, path, "cannot lock it for saving: " + problem);
        }
        // Taken right after the lock, before anything else is done: removeLeftTemporaries spares
        // files written later than this.
        const auto lockedAt = std::chrono::system_clock::now();
        SaveTarget now;
        if (!resolveSaveTarget(path, now, problem)) return saveFailure(DrawingFileStatus::kCannotSave, path, problem);
        // Paths are compared, not identities: another save that finished during the wait has
        // renamed a new file into place, so the identity may differ although the lock is still the
        // right one. `changes` runs from 0 to 3, so the fourth round is the last.
        if (now.path == target.path || changes == kMaxTargetChanges) {
            if (now.path != target.path)
                return saveFailure(DrawingFileStatus::kCannotSave, path, "its symbolic links kept changing while it waited");
            target = now;  // what the file is now, with the lock held
            // Asked again because the file may have been removed, replaced or protected during the
            // wait. On a refusal the lock stays held until the caller's `lock` goes.
            if (refuseTarget(request, target, refusal)) return refusal;
            removeLeftTemporaries(target, lockedAt);
            return DrawingFileResult();
        }
        // The lock belongs to the path followed before; the next round takes one for the new path.
        lock.release();
    }
}

// Needs the `target` that lockForSaving filled and its lock still held.
DrawingFileResult replaceLocked(const SaveRequest& request, const SaveTarget& target, const FileContent& content,
                                bool replaceExisting) {
    std::string problem;
    const ReplaceResult replaced =
        replaceFile(target, content, SaveClock::now() + kRenameRetryTime, replaceExisting, problem);
    switch (replaced) {
    case ReplaceResult::kReplaced: return DrawingFileResult();
    // Not a plain success, yet the old file is already replaced, so the message must not say that
    // it is as it was.
    case ReplaceResult::kNotDurable:
        return saveFailure(DrawingFileStatus::kSavedNotDurable, request.path,
                           std::string("the new ") + request.noun + " is in place, but " + problem +
                               "; it may not survive a power loss");
    case ReplaceResult::kFailed: break;
    }
    if (problem.empty()) problem = "its content could not be made";  // the content stopped by itself
    return saveFailure(DrawingFileStatus::kCannotSave, request.path, "not saved: " + problem + "; the file is as it was");
}

// Only the pointer is kept: the observer must outlive the saves that use it. Release here pairs
// with acquire in saveObserver, so a saving thread sees the observer's state as it was before this
// call.
void observeSaves(SaveObserver* observer) { gSaveObserver.store(observer, std::memory_order_release); }

SaveObserver* saveObserver() { return gSaveObserver.load(std::memory_order_acquire); }

bool writeTemporaryBytes(const FileContent& content,
                         const std::function<std::size_t(const char*, std::size_t, std::string&)>& writeSome,
                         const std::string& diskFull, std::string& error) {
    // Read once, so that one write deals with the same observer from start to end.
    SaveObserver* const observer = saveObserver();
    std::uint64_t total = 0;
    bool failed = false;
    auto put = [&](const char* data, std::size_t size) {
        if (failed) return false;
        // The observer can shorten a part but not lengthen it. If it allows 40 of 100 bytes, those
        // 40 are written and counted, then the part fails as on a full disk.
        const std::size_t allowed = observer != nullptr ? std::min(size, observer->bytesToWrite(total, size)) : size;
        // A part may take several writes: 10 bytes may go as 4 and then 6. An empty part writes
        // nothing and succeeds.
        for (std::size_t written = 0; written < allowed;) {
            const std::size_t n = writeSome(data + written, allowed - written, error);
            if (n == 0) {
                failed = true;
                return false;
            }
            written += n;
        }
        total += allowed;
        if (observer != nullptr) observer->bytesWritten(total);
        if (allowed < size) {
            error = diskFull;
            failed = true;
            return false;
        }
        return true;
    };
    // Cleared first, because replaceLocked takes a failure with no text to mean that the content
    // stopped by itself.
    error.clear();
    if (!content(put)) return false;
    // Catches a content that returns true although `put` had refused a part.
    return !failed;
}

SaveFileResult saveFile(const std::string& path, const FileBytesWriter& content, const SaveFileOptions& options) {
    DrawingFileResult result;
    try {
        SaveRequest request;
        request.path = path;
        request.noun = "file";
        request.waitSeconds = options.waitSeconds;
        request.mustNotReplace = options.mustNotReplace;
        identifyFilesToKeep(request);
        SaveTarget target;
        WriterLock lock;
        result = lockForSaving(request, target, lock);
        // An early answer that spares making the content. The flag is still passed on below, since
        // a program that does not take the lock may create the file in the meantime.
        if (result.ok() && !options.replaceExisting && target.exists)
            result = saveFailure(DrawingFileStatus::kCannotSave, path, "not saved: the file exists and is left as it is");
        if (result.ok()) result = replaceLocked(request, target, content, options.replaceExisting);
    } catch (const std::bad_alloc&) {
        // Starts from an empty result, as the exception may have come at any step; `lock` has
        // already been released by leaving the block.
        result = DrawingFileResult();
        result.status = DrawingFileStatus::kOutOfMemory;
    }
    SaveFileResult saved;
    switch (result.status) {
    case DrawingFileStatus::kOk: saved.status = SaveFileStatus::kSaved; break;
    case DrawingFileStatus::kSavedNotDurable: saved.status = SaveFileStatus::kSavedNotDurable; break;
    case DrawingFileStatus::kBusy: saved.status = SaveFileStatus::kBusy; break;
    case DrawingFileStatus::kOutOfMemory: saved.status = SaveFileStatus::kOutOfMemory; break;
    // Failures to read and to save both end here; the message tells them apart.
    default: saved.status = SaveFileStatus::kNotSaved; break;
    }
    if (saved.status != SaveFileStatus::kOutOfMemory) saved.message = std::move(result.message);
    return saved;
}

SaveFileResult saveFileBytes(const std::string& path, const std::string& bytes, const SaveFileOptions& options) {
    const FileBytesWriter content = [&bytes](const std::function<bool(const char*, std::size_t)>& put) {
        // No bytes is a success without a call of `put`, so an empty string saves an empty file.
        return bytes.empty() || put(bytes.data(), bytes.size());
    };
    return saveFile(path, content, options);
}
