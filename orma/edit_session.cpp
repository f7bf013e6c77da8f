#include "edit_session.h"

#include "command_support.h"
#include "drawing/drawing_edit.h"
#include "drawing/drawing_file.h"

struct EditSession::State {
    const std::string* file = nullptr;  // the caller's, which outlives orma's run
    bool dryRun = false;
    DrawingEdit edit;                   // locked from begin() to commit(), unless a dry run
    std::unique_ptr<OxDbDatabase> dry;  // a dry run's drawing, loaded without the lock
};

EditSession::EditSession() : m(new State) {}
EditSession::~EditSession() = default;

bool EditSession::begin(const std::string& file, double waitSeconds, bool dryRun) {
    m->file = &file;
    m->dryRun = dryRun;
    // A dry run writes nothing, so it needs no lock, nor a file it may write.
    if (dryRun) return loadOrComplain(file, m->dry);
    SaveOptions options;
    options.waitSeconds = waitSeconds;
    const DrawingFileResult begun = m->edit.begin(file, options);
    if (begun.ok()) return true;
    saveError(begun);
    return false;
}

OxDbDatabase& EditSession::database() { return m->dryRun ? *m->dry : m->edit.database(); }

bool EditSession::commit() {
    if (m->dryRun) return false;
    const DrawingFileResult saved = m->edit.commit();
    if (saved.ok()) {
        noteSavedDrawing(*m->file);
        return true;
    }
    saveError(saved);
    return false;
}
