// Drawing files: a drawing database as a JSON document, loaded into a new OxDbDatabase and
// saved from one, through the host's public API only.
//
//   {"drawing": 1, "registeredApplications": ["PE_URL"],
//    "objects": [{"handle": "1F", "class": "OxDbBlockTableRecord", "name": "DOOR",
//                 "extendedData": [[1001, "PE_URL"], [1000, "https://example.com/door.pdf"]]},
//                {"handle": "20", "class": "OxDbBlockReference", "block": "1F"},
//                {"handle": "22", "class": "OxDbDictionary", "erased": true}]}
//
// Objects keep their file order; a drawing loaded and saved unchanged comes back with the same
// objects, handles, extended data and registered applications. A file is either loaded whole
// or refused with a message that names the file, the place and the problem; a save either
// replaces the target whole or leaves it as it was. The JSON text is read strictly: a key given
// twice in one object, anywhere in the document, is refused, and so is anything after the
// document but white space (a zero byte too).
// Threads: a call uses the database it is given and the host's runtime; one thread at a time.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "host/database.h"

/// The format version this library reads and writes.
constexpr int kDrawingFormatVersion = 1;

enum class DrawingFileStatus {
    kOk,
    kCannotRead,  // the file cannot be opened or read
    kNotJson,     // the bytes are not one JSON document
    kBadDrawing,  // JSON, but not a drawing this host can hold
    kCannotSave,  // the database cannot be written out, or the target cannot be written
    kBusy,        // another process was saving the drawing for longer than the save would wait
    kSavedNotDurable,  // the new file is in place, but its folder could not be synced
    kOutOfMemory, // memory ran out, in this library or in the host: nothing loaded, nothing saved
};

struct DrawingFileResult {
    DrawingFileStatus status = DrawingFileStatus::kOk;
    /// Empty on success and for kOutOfMemory; otherwise one line: "<file>: <place>: <problem>".
    std::string message;
    bool ok() const { return status == DrawingFileStatus::kOk; }
};

/// Reads the drawing at `path` into a new database stored in `database`. On failure
/// `database` is left null and nothing of the file is kept.
DrawingFileResult loadDrawingFile(const std::string& path, std::unique_ptr<OxDbDatabase>& database);
/// The same for a document held in memory; `sourceName` stands for the file in messages.
/// Never throws, whatever the bytes.
DrawingFileResult loadDrawingText(const std::string& text, const std::string& sourceName,
                                  std::unique_ptr<OxDbDatabase>& database);

/// The document of `database`: its registered applications and every object (erased ones
/// too) in database order. No object of the database may be open for write.
/// `targetName` stands for the file in messages.
DrawingFileResult drawingToText(const OxDbDatabase& database, const std::string& targetName,
                                std::string& text);
// Saving a drawing to a file: drawing_edit.h.
