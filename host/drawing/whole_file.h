// Reading drawing files from disk, for the loaders of the drawing library. Internal to it.
// Threads: any.
#pragma once

#include <memory>
#include <string>

#include "host/drawing/drawing_file.h"

class ByteSource;

/// Loads the drawing whose bytes `source` gives, naming it `sourceName` in messages; as
/// loadDrawingFile.
DrawingFileResult loadDrawingFrom(ByteSource& source, const std::string& sourceName,
                                  std::unique_ptr<OxDbDatabase>& database);
/// Loads the drawing in the file at `path`, naming it `sourceName` in messages: kCannotRead
/// ("cannot open: ...", "cannot read: ...") when it cannot be opened or read.
DrawingFileResult loadDrawingFileAs(const std::string& path, const std::string& sourceName,
                                    std::unique_ptr<OxDbDatabase>& database);
