// How a command gets at its drawing file: loaded for reading, the message of a load, save or
// lock that failed, and the drawing this run of orma saved.
// Threads: the main thread only.
#pragma once

#include <memory>
#include <string>

#include "drawing/drawing_file.h"
#include "host/database.h"

/// Loads `file` for reading; false, with the loader's message on standard error, when it fails
/// (std::bad_alloc when memory ran out).
bool loadOrComplain(const std::string& file, std::unique_ptr<OxDbDatabase>& db);

/// Reports a save or a lock that failed on standard error (naming --wait when another save held
/// the drawing too long); the exit status, 2. One that failed for want of memory throws
/// std::bad_alloc, to end orma as every such failure does.
int saveError(const DrawingFileResult& result);

/// The drawing this run of orma saved, empty while it saved none: for the message of a command
/// that saved and then could not print. noteSavedDrawing() keeps a reference to `path`, which
/// must live until orma ends, and allocates nothing: once a drawing is saved nothing may fail.
const std::string& savedDrawing();
void noteSavedDrawing(const std::string& path);
