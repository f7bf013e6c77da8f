// The steps every save of the drawing library takes, in order, for a drawing (drawing_edit.h)
// or any file (save_file.h): the target followed and checked, its writer lock taken, the
// temporary files of killed saves removed, then the new bytes put in place. The platform's
// part of each step is save_file_system.h. Messages name the target as the user gave it.
// Internal to the drawing library. Threads: one save per thread.
#pragma once

#include <string>
#include <vector>

#include "drawing/drawing_file.h"
#include "save_file_system.h"

/// What a save is of and what it must keep to.
struct SaveRequest {
    std::string path;       // as the user gave it, for messages
    const char* noun;       // what is saved, for messages: "drawing", "file"
    double waitSeconds = 10;
    bool mustExist = false;  // an edit: a file that is not there is refused (kCannotRead)
    /// Files the target must not be, and the identities of those that exist.
    std::vector<std::string> mustNotReplace;
    std::vector<FileIdentity> mustNotReplaceIdentities;
};

/// The identities of request.mustNotReplace, into request.mustNotReplaceIdentities.
void identifyFilesToKeep(SaveRequest& request);

/// The start of every save: the target followed and checked, then its writer lock, then the
/// temporary files of killed saves removed. kCannotSave, kBusy or kCannotRead (with mustExist)
/// with a message; kOk with `target` filled and `lock` held.
DrawingFileResult lockForSaving(const SaveRequest& request, SaveTarget& target, WriterLock& lock);

/// Puts what `content` gives in place of the locked `target`. A content that stops by itself
/// gives `stopped` (kCannotSave, "not saved: ...; the file is as it was"): the caller, who knows
/// why, may say it otherwise.
DrawingFileResult replaceLocked(const SaveRequest& request, const SaveTarget& target, const FileContent& content,
                                bool replaceExisting);

/// `status` with the message "<path>: <problem>", the path shown printable.
DrawingFileResult saveFailure(DrawingFileStatus status, const std::string& path, const std::string& problem);
