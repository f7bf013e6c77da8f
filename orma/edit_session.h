// A drawing as a command that changes it holds it: locked and loaded by begin(), changed in
// memory, and written once by commit(), all or nothing, under the drawing's writer lock
// (drawing/drawing_edit.h: no other save of the drawing comes in between, and the file is
// always the old drawing or the new one). A dry run loads the drawing without the lock and never
// writes it. Failures are reported on standard error as orma reports usage and file errors.
// Threads: the main thread only.
#pragma once

#include <memory>
#include <string>

#include "host/database.h"

class EditSession {
public:
    EditSession();
    ~EditSession();
    EditSession(const EditSession&) = delete;
    EditSession& operator=(const EditSession&) = delete;

    /// Locks and loads `file` to change it, waiting up to `waitSeconds` while another process
    /// saves it. False, with the message printed, when it cannot be locked, loaded or written.
    /// `file` must live until orma ends: a commit notes it as the drawing saved
    /// (noteSavedDrawing), without a copy, since nothing may allocate once it is saved.
    bool begin(const std::string& file, double waitSeconds, bool dryRun);
    /// The loaded drawing; only after a begin() that succeeded.
    OxDbDatabase& database();
    /// Writes the drawing over the file; once, and never for a dry run. False, with the
    /// message printed, when it cannot be written; the file is then as it was.
    bool commit();
    /// How a command that changed the drawing ends: commit() when `save`, then `output` on
    /// standard output. The output is made before, since once the drawing is saved nothing may
    /// fail. `exitCode`, or the usage status when the save failed (nothing is printed then).
    int saveAndPrint(bool save, const std::string& output, int exitCode);

private:
    struct State;
    std::unique_ptr<State> mState;
};
