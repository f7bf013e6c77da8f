// Saving drawing files so that no edit is lost: one writer at a time, and a file that is always
// the old drawing or the new one, whole.
//
//   DrawingEdit edit;
//   DrawingFileResult result = edit.begin(path, options);  // lock, then load
//   if (result.ok()) {
//       ... change edit.database() ...
//       result = edit.commit();                             // save, then unlock
//   }
//
// begin() follows symbolic links once (the link stays a link and its file is written), refuses
// a file the user may not write, takes the drawing's writer lock, waiting up to
// options.waitSeconds while another process saves it, removes the temporary files that killed
// saves left, and loads the file. commit() writes the drawing to a new temporary file beside it
// and renames that over the file, keeping its mode, owner, group and ACL where the process may
// set them, with the file and its folder synced (save_file_system.h has the steps). The lock is
// held from begin() until commit() returns or the edit goes: no other save of the drawing runs
// in between, in this process or another. An edit that is not committed leaves the file as it
// was. Readers need no lock.
// Threads: one thread at a time per edit.
#pragma once

#include <memory>
#include <string>

#include "drawing/drawing_file.h"

struct SaveOptions {
    /// How long a save waits for another process's save of the same drawing to end, in seconds;
    /// 0 gives up at once. Then the save fails with DrawingFileStatus::kBusy.
    double waitSeconds = 10;
    /// saveDrawingFile only: false writes a new file and never one that exists, also when another
    /// program makes it while the save runs (the new file is put in place only where none is);
    /// such a save fails with kCannotSave and leaves the other file as it is.
    bool replaceExisting = true;
};

class DrawingEdit {
public:
    DrawingEdit();
    /// Releases the lock; a drawing not committed stays as it was.
    ~DrawingEdit();
    DrawingEdit(const DrawingEdit&) = delete;
    DrawingEdit& operator=(const DrawingEdit&) = delete;

    /// Locks and loads the drawing at `path`, which messages name. On failure nothing is
    /// locked or loaded: kBusy, kCannotSave (the file may not or cannot be written, or the
    /// lock cannot be taken), kOutOfMemory, or the statuses of loading. Once per edit.
    DrawingFileResult begin(const std::string& path, const SaveOptions& options = SaveOptions());
    /// The loaded drawing, to change; only after a begin() that succeeded, until the edit goes.
    OxDbDatabase& database();
    /// Saves database() over the file, then releases the lock; once, after a begin() that
    /// succeeded. kCannotSave and kOutOfMemory leave the file as it was; kSavedNotDurable says
    /// the new file is in place but may not survive a power loss.
    DrawingFileResult commit();

private:
    struct State;
    std::unique_ptr<State> m;
};

/// Writes the document of `database` as the drawing at `path`, whether or not there is one
/// yet, under the drawing's writer lock and in the same steps as DrawingEdit::commit().
DrawingFileResult saveDrawingFile(const OxDbDatabase& database, const std::string& path,
                                  const SaveOptions& options = SaveOptions());

/// Writes `text` as the file at `path` (a file that is not a drawing, such as a cache that
/// goes with drawings), whether or not there is one yet, under that file's writer lock and in
/// the same steps and rules as a drawing's save: the file is the old one or the new one, whole.
/// kCannotSave, kBusy, kSavedNotDurable and kOutOfMemory as for saveDrawingFile. saveFile()
/// (save_file.h) is the same save with statuses of its own and files it must not replace.
DrawingFileResult saveTextFile(const std::string& text, const std::string& path,
                               const SaveOptions& options = SaveOptions());

/// The file a save of `path` writes: `path` with every symbolic link followed, as a save
/// follows them (a name that does not exist yet is itself). False, with `problem`, when a link
/// cannot be followed.
bool savedFilePath(const std::string& path, std::string& followed, std::string& problem);
