// Writing a drawing document as it is made, object by object, for the savers of the drawing
// library. Internal to it. Threads: the thread that owns the database.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include "drawing/drawing_file.h"

/// Writes the document of `database` (as drawingToText gives it) through `put` in parts of a
/// buffer's size. A fault of the database (kCannotSave, naming `targetName`) ends it; so does
/// `put` returning false, which sets `stopped` and leaves the result kOk.
DrawingFileResult writeDrawing(const OxDbDatabase& database, const std::string& targetName,
                               const std::function<bool(const char*, std::size_t)>& put, bool& stopped);
