// A drawing's edit and save: the steps of every save (save_steps.h) around the loading and
// writing of a drawing document.
#include "drawing/drawing_edit.h"

#include <new>

#include "save_file_system.h"
#include "save_steps.h"
#include "text/message_text.h"
#include "whole_file.h"
#include "write_drawing.h"

namespace {

SaveRequest drawingRequest(const std::string& path, const SaveOptions& options, bool mustExist) {
    SaveRequest request;
    request.path = path;
    request.noun = "drawing";
    request.waitSeconds = options.waitSeconds;
    request.mustExist = mustExist;
    return request;
}

// Replaces the drawing with what `database` holds. A document that cannot be written is the
// writer's result; a failed write, the file system's.
DrawingFileResult replaceDrawing(const SaveRequest& request, const SaveTarget& target, const OxDbDatabase& database,
                                 bool replaceExisting) {
    // Kept outside the callback, which can only answer true or false to the code that replaces the
    // file.
    DrawingFileResult written;
    const FileContent content = [&](const std::function<bool(const char*, std::size_t)>& put) {
        bool stopped = false;
        written = writeDrawing(database, printablePath(request.path), put, stopped);
        // `stopped` is asked as well as the result, since a write cut short may leave the writer's
        // own result ok. Either one makes the content count as incomplete.
        return written.ok() && !stopped;
    };
    const DrawingFileResult replaced = replaceLocked(request, target, content, replaceExisting);
    // A writer's failure makes the replacing fail too, but only the writer's result says what in
    // the document caused it.
    return written.ok() ? replaced : written;
}

}  // namespace

// What an edit holds from begin() on: the lock taken for the target and the database loaded from
// it, kept together so that they go together.
struct DrawingEdit::State {
    std::string path;  // as given, for messages
    SaveTarget target;
    WriterLock lock;
    std::unique_ptr<OxDbDatabase> database;
    bool committed = false;
};

// Defined here because destroying the state needs the complete type, which only this file has.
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
    // Only std::bad_alloc is turned into a result; other exceptions pass through.
    try {
        return step();
    } catch (const std::bad_alloc&) {
        return outOfMemory();
    }
}

}  // namespace

DrawingFileResult DrawingEdit::begin(const std::string& path, const SaveOptions& options) {
    return unlessOutOfMemory([&]() -> DrawingFileResult {
        if (m) return saveFailure(DrawingFileStatus::kCannotSave, path, "the edit has begun already");
        // Built aside and moved into `m` at the very end. A begin that fails lets go of its lock
        // and leaves the edit unbegun, so it can be tried again.
        auto state = std::make_unique<State>();
        state->path = path;
        // The lock comes before the load, so that the document read is the one commit() replaces,
        // with no other writer that takes the lock coming in between.
        DrawingFileResult result =
            lockForSaving(drawingRequest(path, options, /*mustExist=*/true), state->target, state->lock);
        if (!result.ok()) return result;
        // Read from the resolved target, while messages name the path as the caller gave it.
        result = loadDrawingFileAs(state->target.path, printablePath(path), state->database);
        if (!result.ok()) return result;
        m = std::move(state);
        return result;
    });
}

// Needs a begin() that succeeded, as `m` is null before that. The database stays after commit(),
// for as long as the edit lives.
OxDbDatabase& DrawingEdit::database() { return *m->database; }

DrawingFileResult DrawingEdit::commit() {
    if (!m || m->committed) return saveFailure(DrawingFileStatus::kCannotSave, m ? m->path : "", "no edit to commit");
    // Set before the write, so an edit has one attempt: after a failed commit a second one is
    // refused too.
    m->committed = true;
    const DrawingFileResult result = unlessOutOfMemory([&] {
        return replaceDrawing(drawingRequest(m->path, SaveOptions(), /*mustExist=*/true), m->target, *m->database,
                              /*replaceExisting=*/true);
    });
    // Released whether or not the save succeeded, so other writers need not wait until the edit
    // object is destroyed.
    m->lock.release();
    return result;
}

DrawingFileResult saveDrawingFile(const OxDbDatabase& database, const std::string& path, const SaveOptions& options) {
    return unlessOutOfMemory([&]() -> DrawingFileResult {
        const SaveRequest request = drawingRequest(path, options, /*mustExist=*/false);
        SaveTarget target;
        WriterLock lock;
        const DrawingFileResult result = lockForSaving(request, target, lock);
        if (!result.ok()) return result;
        // Asked once the lock is held, and true only of that moment, so the flag goes on to the
        // replacing step as well.
        if (!options.replaceExisting && target.exists)
            return saveFailure(DrawingFileStatus::kCannotSave, path, "not saved: the file exists and is left as it is");
        return replaceDrawing(request, target, database, options.replaceExisting);
    });
}

DrawingFileResult saveTextFile(const std::string& text, const std::string& path, const SaveOptions& options) {
    return unlessOutOfMemory([&]() -> DrawingFileResult {
        SaveRequest request = drawingRequest(path, options, /*mustExist=*/false);
        // Replaces the noun "drawing" that drawingRequest() set, since the text may be of any
        // kind.
        request.noun = "file";
        SaveTarget target;
        WriterLock lock;
        const DrawingFileResult result = lockForSaving(request, target, lock);
        if (!result.ok()) return result;
        if (!options.replaceExisting && target.exists)
            return saveFailure(DrawingFileStatus::kCannotSave, path, "not saved: the file exists and is left as it is");
        // An empty text puts nothing and still counts as complete, so it is saved as an empty
        // file.
        const FileContent content = [&](const std::function<bool(const char*, std::size_t)>& put) {
            return text.empty() || put(text.data(), text.size());
        };
        return replaceLocked(request, target, content, options.replaceExisting);
    });
}

// Takes no lock and writes nothing. `followed` is set only on success; on failure `problem` has
// the reason.
bool savedFilePath(const std::string& path, std::string& followed, std::string& problem) {
    SaveTarget target;
    if (!resolveSaveTarget(path, target, problem)) return false;
    followed = target.path;
    return true;
}
