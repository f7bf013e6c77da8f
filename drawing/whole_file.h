// Reading drawing files from disk, for the loaders of the drawing library. Internal to it.
// Threads: any.
#pragma once

#include <memory>
#include <string>

#include "drawing/drawing_file.h"

class ByteSource;
class JsonPieceReader;

/// How a load reads its document: the first size of the outline's window, the bytes of array
/// elements given to the reader at once, and the reader (null: the build's own). The defaults
/// are what every load uses; tests choose small sizes, so that drawings of a few objects cross
/// every edge, and either reader.
struct LoadSettings {
    std::size_t windowBytes;
    std::size_t batchBytes;
    JsonPieceReader* reader = nullptr;
    LoadSettings();
};

/// Loads the drawing whose bytes `source` gives, naming it `sourceName` in messages; as
/// loadDrawingFile.
DrawingFileResult loadDrawingFrom(ByteSource& source, const std::string& sourceName,
                                  std::unique_ptr<OxDbDatabase>& database,
                                  const LoadSettings& settings = LoadSettings());
/// Loads the drawing in the file at `path`, naming it `sourceName` in messages: kCannotRead
/// ("cannot open: ...", "cannot read: ...") when it cannot be opened or read.
DrawingFileResult loadDrawingFileAs(const std::string& path, const std::string& sourceName,
                                    std::unique_ptr<OxDbDatabase>& database);
