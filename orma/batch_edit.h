// The edit loop of a command that changes the own hyperlinks of many objects of one drawing and
// saves it once, all or nothing (replace, import): the drawing locked and loaded, the module's
// messages kept while the command works, each object stored in turn under a progress line until
// one store fails, and then what is printed made, the drawing saved and the output printed.
// Every object the command changes is stored, also in a dry run, so that a dry run meets the
// host's refusals just as the run would; a dry run never saves. When a read or a store fails,
// nothing is written: the readable output is the refusal that names the object ("the store on
// object 13 failed (status: ...); FILE not written"), and the exit status 1.
// Threads: the main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "edit_session.h"
#include "hyperlink_operations.h"
#include "module_messages.h"
#include "store_report.h"

class JsonWriter;
class OpenedObject;

class BatchEdit {
public:
    /// Edits `file` through `extension`. `file` must live until orma ends (EditSession::begin()).
    BatchEdit(OxDbEntityHyperlinkPE& extension, const std::string& file, double waitSeconds, bool dryRun, bool json);

    /// The document's "file" comes first (a project's line, project_run.h).
    void writeFileFirst() { mFileFirst = true; }
    /// The readable refusal starts with `start` (a project's "DRAWING: ", project_run.h).
    void startLinesWith(std::string start) { mLineStart = std::move(start); }
    /// Locks and loads the drawing (loads it only, for a dry run). False, with the message
    /// printed, when it cannot be locked, loaded or written.
    bool begin();
    /// The loaded drawing; only after a begin() that succeeded.
    OxDbDatabase& database() { return mSession.database(); }

    /// From here until finish(), what the module prints is kept for the output: collected for
    /// the document, or shown at the end on standard error when a progress line over `objects`
    /// would take the terminal's last line.
    void keepMessages(std::size_t objects);

    /// Runs step(i) for each of `count` objects in turn under a progress line named `what`,
    /// until a read or a store fails. step() reads and stores with readOwn() and store(), and
    /// returns false when it refuses the whole command (it printed why): storeEach() returns
    /// false then, and the command ends with the usage status.
    bool storeEach(const char* what, std::size_t count, const std::function<bool(std::size_t i)>& step);
    /// Reads the own hyperlinks of the object `handle`, opened for write by `open`. False, with
    /// the object noted as the one whose read failed, when the open or the read failed.
    bool readOwn(const OpenedObject& open, std::uint64_t handle, std::vector<HyperlinkTexts>& links);
    /// Stores `links` on the object `handle`, opened for write by `open`, and counts it and its
    /// hyperlinks as stored. False, with the object noted as the one whose store failed, when
    /// the open or the store failed.
    bool store(const OpenedObject& open, std::uint64_t handle, const std::vector<HyperlinkTexts>& links);
    /// Notes the failed read of the object `handle` (a read before storeEach()).
    void readFailed(Orma::ErrorStatus status, std::uint64_t handle);

    /// Whether every read and store so far succeeded.
    bool storedAll() const { return mReport.status == Orma::eOk; }
    /// The objects stored, 0 after a failure.
    std::int32_t storedObjects() const { return storedAll() ? mStoredObjects : 0; }
    /// The object whose read or store failed, 0 while none did.
    std::uint64_t failedObject() const { return mFailedObject; }
    /// What the document's store members say; "stored" and "saved" are final once finish() has
    /// begun, as its callbacks see them.
    const StoreReport& report() const { return mReport; }

    /// Ends the edit. The module's messages are taken; the drawing is to be saved when every
    /// store succeeded, some object was stored and this is no dry run. Then the output is made:
    /// with --json the document, which `writeMembers` fills between the store members and
    /// "messages" (store_report.h); else the refusal when a read or a store failed; else
    /// summary(). The drawing is saved and the output printed (EditSession::saveAndPrint); the
    /// exit status is `exitWhenStored` when every store succeeded, 1 when one failed.
    int finish(const std::function<void(JsonWriter& out)>& writeMembers, const std::function<std::string()>& summary,
               int exitWhenStored);

private:
    void failed(Orma::ErrorStatus status, std::uint64_t handle, bool reading);

    OxDbEntityHyperlinkPE& mExtension;
    const std::string& mFile;
    const double mWaitSeconds;
    const bool mDryRun;
    const bool mJson;
    EditSession mSession;
    std::unique_ptr<ModuleMessages> mMessages;  // from keepMessages() to finish()
    StoreReport mReport;
    std::int32_t mStoredObjects = 0;
    std::uint64_t mFailedObject = 0;
    bool mFailedReading = false;  // else the failed object's store
    bool mFileFirst = false;
    std::string mLineStart;
};
