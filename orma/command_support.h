// What orma's commands share: the usage-error message, handles from the command line, loading
// a drawing for reading, the entities a command reads when it is given no handles, and what a
// run saved.
// Threads: the main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "drawing/drawing_file.h"
#include "host/database.h"

enum ExitCode { kExitSuccess = 0, kExitStatus = 1, kExitUsage = 2 };

/// Prints "orma: MESSAGE" on standard error; the usage exit status, 2.
int usageError(const std::string& message);

/// The id of the object that the command-line handle `text` names in `db`, loaded from `file`.
/// False, with a message for usageError(), for a text that is no handle or names no object.
bool resolveHandle(const OxDbDatabase& db, const std::string& file, const std::string& text, OxDbObjectId& id,
                   std::string& message);

/// Reports a save or a lock that failed on standard error (naming --wait when another save held
/// the drawing too long); the exit status, 2. One that failed for want of memory throws
/// std::bad_alloc, to end orma as every such failure does.
int saveError(const DrawingFileResult& result);

/// The drawing this run of orma saved, empty while it saved none: for the message of a command
/// that saved and then could not print. noteSavedDrawing() keeps a reference to `path`, which
/// must live until orma ends, and allocates nothing: once a drawing is saved nothing may fail.
const std::string& savedDrawing();
void noteSavedDrawing(const std::string& path);

/// Loads `file` for reading; false, with the loader's message on standard error, when it fails
/// (std::bad_alloc when memory ran out).
bool loadOrComplain(const std::string& file, std::unique_ptr<OxDbDatabase>& db);

/// Every entity of the drawing that is not erased, in file order.
std::vector<OxDbObjectId> liveEntities(const OxDbDatabase& db);
