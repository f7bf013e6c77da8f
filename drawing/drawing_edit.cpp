// The order of a save's steps, the same on every platform; save_file_system_*.cpp does each
// step. The lock comes before the file is read and goes after the rename, so that no other
// save reads the drawing in between and no update is lost.
#include "drawing/drawing_edit.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

#include "save_file_system.h"
#include "text/message_text.h"
#include "whole_file.h"
#include "write_drawing.h"

namespace {

// The observer of saves (save_observer.h), or null. Constant-initialized, so that a program's
// own initialization may set it before main.
std::atomic<SaveObserver*> gSaveObserver{nullptr};

// How long a rename may be retried on Windows while another program holds the drawing open.
constexpr auto kRenameRetryTime = std::chrono::seconds(2);
// Links may be changed while a save waits for the lock; each change starts the wait again,
// this many times at the most.
constexpr int kMaxTargetChanges = 3;

DrawingFileResult failure(DrawingFileStatus status, const std::string& path, const std::string& problem) {
    DrawingFileResult result;
    result.status = status;
    result.message = printablePath(path) + ": " + problem;
    return result;
}

std::string secondsText(double seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%g s", seconds);
    return text;
}

// What a save may not write over; an edit also needs a file to read.
bool refuseTarget(const std::string& path, const SaveTarget& target, bool mustExist, DrawingFileResult& refusal) {
    if (!target.exists) {
        if (!mustExist) return false;
        refusal = failure(DrawingFileStatus::kCannotRead, path, "cannot open: " + std::string(std::strerror(ENOENT)));
        return true;
    }
    if (!target.regular) refusal = failure(DrawingFileStatus::kCannotSave, path, "cannot be saved: it is not a regular file");
    else if (!target.writable) refusal = failure(DrawingFileStatus::kCannotSave, path, "not saved: " + target.protection);
    else return false;
    return true;
}

// The start of every save: the target followed and checked (with `mustExist`, a file that is
// not there is refused before a lock file is made for it), then its writer lock, then the
// temporary files of killed saves removed. The target is followed again once the lock is held:
// when a link changed while the save waited, the lock is of the wrong file, and the save starts
// over on the new one.
DrawingFileResult lockForSaving(const std::string& path, const SaveOptions& options, bool mustExist,
                                SaveTarget& target, WriterLock& lock, const char* what = "drawing") {
    const double seconds = std::isfinite(options.waitSeconds) && options.waitSeconds > 0
                               ? std::min(options.waitSeconds, 1e7)
                               : 0.0;
    const SaveClock::time_point deadline =
        SaveClock::now() + std::chrono::duration_cast<SaveClock::duration>(std::chrono::duration<double>(seconds));
    std::string problem;
    for (int changes = 0;; ++changes) {
        DrawingFileResult refusal;
        if (!resolveSaveTarget(path, target, problem)) return failure(DrawingFileStatus::kCannotSave, path, problem);
        if (refuseTarget(path, target, mustExist, refusal)) return refusal;
        switch (lock.acquire(target, deadline, problem)) {
        case WriterLock::Result::kLocked: break;
        case WriterLock::Result::kBusy:
            return failure(DrawingFileStatus::kBusy, path,
                           std::string("another process is saving this ") + what +
                               (seconds > 0 ? "; gave up after waiting " + secondsText(seconds) : std::string()));
        case WriterLock::Result::kFailed:
            return failure(DrawingFileStatus::kCannotSave, path, "cannot lock it for saving: " + problem);
        }
        const auto lockedAt = std::chrono::system_clock::now();
        SaveTarget now;
        if (!resolveSaveTarget(path, now, problem)) return failure(DrawingFileStatus::kCannotSave, path, problem);
        if (now.path == target.path || changes == kMaxTargetChanges) {
            if (now.path != target.path)
                return failure(DrawingFileStatus::kCannotSave, path, "its symbolic links kept changing while it waited");
            target = now;  // what the file is now, with the lock held
            if (refuseTarget(path, target, mustExist, refusal)) return refusal;
            removeLeftTemporaries(target, lockedAt);
            return DrawingFileResult();
        }
        lock.release();
    }
}

// What a replacement of the file at `path` came to; `what` names the file ("drawing").
DrawingFileResult replacedResult(const std::string& path, ReplaceResult replaced, const std::string& problem,
                                 const char* what) {
    switch (replaced) {
    case ReplaceResult::kReplaced: return DrawingFileResult();
    case ReplaceResult::kNotDurable:
        return failure(DrawingFileStatus::kSavedNotDurable, path,
                       std::string("the new ") + what + " is in place, but " + problem +
                           "; it may not survive a power loss");
    case ReplaceResult::kFailed: break;
    }
    return failure(DrawingFileStatus::kCannotSave, path, "not saved: " + problem + "; the file is as it was");
}

// Replaces the drawing with what `database` holds. A document that cannot be written is the
// writer's result; a failed write, the file system's.
DrawingFileResult replaceLocked(const std::string& path, const SaveTarget& target, const OxDbDatabase& database,
                                bool replaceExisting) {
    DrawingFileResult written;
    const FileContent content = [&](const std::function<bool(const char*, std::size_t)>& put) {
        bool stopped = false;
        written = writeDrawing(database, printablePath(path), put, stopped);
        return written.ok() && !stopped;
    };
    std::string problem;
    const ReplaceResult replaced =
        replaceFile(target, content, SaveClock::now() + kRenameRetryTime, replaceExisting, problem);
    if (!written.ok()) return written;
    return replacedResult(path, replaced, problem, "drawing");
}

}  // namespace

void observeSaves(SaveObserver* observer) { gSaveObserver.store(observer, std::memory_order_release); }

SaveObserver* saveObserver() { return gSaveObserver.load(std::memory_order_acquire); }

bool writeTemporaryBytes(const FileContent& content,
                         const std::function<std::size_t(const char*, std::size_t, std::string&)>& writeSome,
                         const std::string& diskFull, std::string& error) {
    SaveObserver* const observer = saveObserver();
    std::uint64_t total = 0;
    bool failed = false;
    auto put = [&](const char* data, std::size_t size) {
        if (failed) return false;
        const std::size_t allowed = observer != nullptr ? std::min(size, observer->bytesToWrite(total, size)) : size;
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
    error.clear();
    if (!content(put)) return false;
    return !failed;
}

struct DrawingEdit::State {
    std::string path;  // as given, for messages
    SaveTarget target;
    WriterLock lock;
    std::unique_ptr<OxDbDatabase> database;
    bool committed = false;
};

DrawingEdit::DrawingEdit() = default;
DrawingEdit::~DrawingEdit() = default;

namespace {

DrawingFileResult outOfMemory() {
    DrawingFileResult result;
    result.status = DrawingFileStatus::kOutOfMemory;  // with no message: it would need memory
    return result;
}

// `step`, with memory that runs out on the way reported as kOutOfMemory. What the step made is
// undone as it unwinds: an edit's state and lock, a temporary file not yet renamed.
template <class Step>
DrawingFileResult unlessOutOfMemory(Step step) {
    try {
        return step();
    } catch (const std::bad_alloc&) {
        return outOfMemory();
    }
}

}  // namespace

DrawingFileResult DrawingEdit::begin(const std::string& path, const SaveOptions& options) {
    return unlessOutOfMemory([&]() -> DrawingFileResult {
        if (m) return failure(DrawingFileStatus::kCannotSave, path, "the edit has begun already");
        auto state = std::make_unique<State>();
        state->path = path;
        DrawingFileResult result = lockForSaving(path, options, /*mustExist=*/true, state->target, state->lock);
        if (!result.ok()) return result;
        result = loadDrawingFileAs(state->target.path, printablePath(path), state->database);
        if (!result.ok()) return result;
        m = std::move(state);
        return result;
    });
}

OxDbDatabase& DrawingEdit::database() { return *m->database; }

DrawingFileResult DrawingEdit::commit() {
    if (!m || m->committed) return failure(DrawingFileStatus::kCannotSave, m ? m->path : "", "no edit to commit");
    m->committed = true;
    const DrawingFileResult result =
        unlessOutOfMemory([&] { return replaceLocked(m->path, m->target, *m->database, /*replaceExisting=*/true); });
    m->lock.release();
    return result;
}

DrawingFileResult saveDrawingFile(const OxDbDatabase& database, const std::string& path, const SaveOptions& options) {
    return unlessOutOfMemory([&]() -> DrawingFileResult {
        SaveTarget target;
        WriterLock lock;
        const DrawingFileResult result = lockForSaving(path, options, /*mustExist=*/false, target, lock);
        if (!result.ok()) return result;
        if (!options.replaceExisting && target.exists)
            return failure(DrawingFileStatus::kCannotSave, path, "not saved: the file exists and is left as it is");
        return replaceLocked(path, target, database, options.replaceExisting);
    });
}

DrawingFileResult saveTextFile(const std::string& text, const std::string& path, const SaveOptions& options) {
    return unlessOutOfMemory([&]() -> DrawingFileResult {
        SaveTarget target;
        WriterLock lock;
        const DrawingFileResult result = lockForSaving(path, options, /*mustExist=*/false, target, lock, "file");
        if (!result.ok()) return result;
        if (!options.replaceExisting && target.exists)
            return failure(DrawingFileStatus::kCannotSave, path, "not saved: the file exists and is left as it is");
        const FileContent content = [&](const std::function<bool(const char*, std::size_t)>& put) {
            return put(text.data(), text.size());
        };
        std::string problem;
        const ReplaceResult replaced =
            replaceFile(target, content, SaveClock::now() + kRenameRetryTime, options.replaceExisting, problem);
        return replacedResult(path, replaced, problem, "file");
    });
}

bool savedFilePath(const std::string& path, std::string& followed, std::string& problem) {
    SaveTarget target;
    if (!resolveSaveTarget(path, target, problem)) return false;
    followed = target.path;
    return true;
}
