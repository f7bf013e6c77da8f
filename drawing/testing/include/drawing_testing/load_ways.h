// The ways the drawing library can read one document, for its tests and fuzz targets, which
// read a document every way and compare the answers: the first size of the window the document
// streams through, the bytes of array elements handed to the JSON reader at once, and the JSON
// reader. Every way must give the same drawing, or the same status and message. The drawing
// library's test interface (oxdrawing_testing): orma does not link it. Where the build's own
// reader is simdjson's, so that there are two readers to compare, its users are compiled with
// ORMA_DRAWING_TWO_READERS.
// Threads: as loadDrawingText.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "drawing/drawing_file.h"

/// How a load reads its document.
struct LoadWay {
    std::size_t windowBytes;  // the window's first size, at least 1 (it grows for a larger piece)
    std::size_t batchBytes;   // bytes of array elements handed to the reader at once
    bool nlohmannReader;      // the nlohmann-json reader, which every build has; else the build's own
    /// The way every load of the library reads, with the build's own reader.
    LoadWay();
};

/// Loads the document `text` as loadDrawingText does (`sourceName` standing for the file in
/// messages), read `way`.
DrawingFileResult loadDrawingTextWay(const std::string& text, const std::string& sourceName,
                                     std::unique_ptr<OxDbDatabase>& database, const LoadWay& way);
