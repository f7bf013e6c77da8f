#include "edit_session.h"

#include <cstdio>

#include "drawing_access.h"
#include "exit_status.h"
#include "drawing/drawing_edit.h"
#include "drawing/drawing_file.h"

struct EditSession::State {
    const std::string* file = nullptr;  // the caller's, which outlives orma's run
    bool dryRun = false;
    DrawingEdit edit;                   // locked from begin() to commit(), unless a dry run
    std::unique_ptr<OxDbDatabase> dry;  // a dry run's drawing, loaded without the lock
};

EditSession::EditSession() : mState(new State) {}
EditSession::~EditSession() = default;

bool EditSession::begin(const std::string& file, double waitSeconds, bool dryRun) {
    mState->file = &file;
    mState->dryRun = dryRun;
    // A dry run writes nothing, so it needs no lock, nor a file it may write.
    if (dryRun) return loadOrComplain(file, mState->dry);
    SaveOptions options;
    options.waitSeconds = waitSeconds;
    const DrawingFileResult begun = mState->edit.begin(file, options);
    if (begun.ok()) return true;
    saveError(begun);
    return false;
}

OxDbDatabase& EditSession::database() { return mState->dryRun ? *mState->dry : mState->edit.database(); }

bool EditSession::commit() {
    if (mState->dryRun) return false;
    const DrawingFileResult saved = mState->edit.commit();
    if (saved.ok()) {
        noteSavedDrawing(*mState->file);
        return true;
    }
    saveError(saved);
    return false;
}

int EditSession::saveAndPrint(bool save, const std::string& output, int exitCode) {
    if (save && !commit()) return kExitUsage;
    std::fputs(output.c_str(), stdout);
    return exitCode;
}
