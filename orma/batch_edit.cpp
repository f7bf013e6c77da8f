/*
 * Carries one edit from load to exit status, with mReport.status as the switch: a failed read or
 * store sets it, storeEach() stops on it, and finish() reads it to choose between saving and
 * refusing. The calls go begin(), keepMessages() if wanted, storeEach() with steps that use
 * readOwn() and store(), then finish(). Stores change only the loaded drawing; the file waits for
 * finish().
 */
#include "batch_edit.h"

#include "exit_status.h"
#include "text/message_text.h"
#include "drawing/opened_object.h"
#include "json_writer.h"
#include "progress.h"
#include "status_text.h"

BatchEdit::BatchEdit(OxDbEntityHyperlinkPE& extension, const std::string& file, double waitSeconds, bool dryRun,
                     bool json)
    : mExtension(extension),
      mFile(file), mWaitSeconds(waitSeconds), mDryRun(dryRun), mJson(json) {
    mReport.file = file;
}

bool BatchEdit::begin() { return mSession.begin(mFile, mWaitSeconds, mDryRun); }

// `objects` should be the count later given to storeEach(), so that both decide alike whether a
// progress line shows.
void BatchEdit::keepMessages(std::size_t objects) {
    mMessages.reset(new ModuleMessages(ModuleMessages::forCommand(mJson, Progress::wouldShow(objects, mJson))));
}

bool BatchEdit::storeEach(const char* what, std::size_t count, const std::function<bool(std::size_t i)>& step) {
    Progress progress(what, count, mJson);
    // A failed read or store ends the loop here and still returns true, so the caller goes on to
    // finish(), which prints the refusal. A step that returned false for it would be taken as
    // having refused the command.
    for (std::size_t i = 0; i < count && storedAll(); ++i) {
        progress.advance(i);
        if (!step(i)) return false;
    }
    return true;
}

// Overwrites what an earlier failure noted, so callers must stop at the first one for the output
// to name the right object.
void BatchEdit::failed(Orma::ErrorStatus status, std::uint64_t handle, bool reading) {
    mReport.status = status;
    mFailedObject = handle;
    mFailedReading = reading;
}

void BatchEdit::readFailed(Orma::ErrorStatus status, std::uint64_t handle) { failed(status, handle, true); }

bool BatchEdit::readOwn(const OpenedObject& open, std::uint64_t handle, std::vector<HyperlinkTexts>& links) {
    // The open's own status comes first; the object is used only when the open succeeded.
    Orma::ErrorStatus status = open.status();
    if (status == Orma::eOk) status = readOwnHyperlinks(mExtension, open.object(), links);
    if (status == Orma::eOk) return true;
    failed(status, handle, true);
    return false;
}

bool BatchEdit::store(const OpenedObject& open, std::uint64_t handle, const std::vector<HyperlinkTexts>& links) {
    Orma::ErrorStatus status = open.status();
    if (status == Orma::eOk) status = storeHyperlinks(mExtension, open.object(), links);
    if (status != Orma::eOk) {
        failed(status, handle, false);
        return false;
    }
    // Counts hyperlinks here and objects below: storing 3 links on one object and none on another
    // gives 3 stored on 2 objects.
    mReport.stored += static_cast<std::int32_t>(links.size());
    ++mStoredObjects;
    return true;
}

int BatchEdit::finish(const std::function<void(JsonWriter& out)>& writeMembers,
                      const std::function<std::string()>& summary, int exitWhenStored) {
    // The texts must be taken before the reset destroys their keeper. Without keepMessages() there
    // is none, and the report's messages stay as they are.
    if (mMessages) mReport.messages = mMessages->texts();
    mMessages.reset();
    // Tests objects, not hyperlinks: emptying an object's list adds 0 to the stored count but
    // still changes the drawing.
    const bool toSave = storedAll() && mStoredObjects > 0 && !mDryRun;
    mReport.saved = toSave;  // what is printed says so only once the save succeeded
    // Nothing reaches the file after a failure, so stores that succeeded before it are not
    // reported. This must precede the callbacks below, which read the report.
    if (!storedAll()) mReport.stored = 0;

    std::string output;
    if (mJson) {
        JsonWriter out(output);
        beginStoreDocument(out, mReport, 0, mFileFirst);
        writeMembers(out);
        endStoreDocument(out, mReport);
    } else if (!storedAll()) {
        output = mLineStart + (mFailedReading ? readRefusal(mReport.status, mFailedObject)
                                 : storeRefusal(mReport.status, mFailedObject)) +
                 "; " + printablePath(mFile) + " not written\n";
    } else {
        output = summary();
    }
    return mSession.saveAndPrint(toSave, output, storedAll() ? exitWhenStored : kExitUnsuccessful);
}
