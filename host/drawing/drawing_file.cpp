// Drawing files on disk: reading a whole file and loading it.
#include "host/drawing/drawing_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>

#include "host/drawing/message_text.h"
#include "whole_file.h"

// Reads a drawing from disk in two stages: the whole file goes into one string as raw bytes, and
// loadDrawingText then turns that string into a database, with the printable path as the source
// name in its messages. A file that cannot be read ends as kCannotRead with the system's error
// text. std::bad_alloc passes out of readWholeFile and becomes kOutOfMemory in loadDrawingFile.
bool readWholeFile(const std::string& path, std::string& bytes, std::string& problem) {
    bytes.clear();
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        if (errno == ENOMEM) throw std::bad_alloc();  // no room for the stream, not a missing file
        problem = std::string("cannot open: ") + std::strerror(errno);
        return false;
    }
    char buffer[65536];
    std::size_t got;
    try {
        while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) bytes.append(buffer, got);
    } catch (const std::bad_alloc&) {
        std::fclose(file);
        throw;
    }
    // fread gives 0 both at the end of the file and on an error; only ferror tells them apart. The
    // message is made before fclose, which may change errno.
    const bool failed = std::ferror(file) != 0;
    if (failed) problem = std::string("cannot read: ") + std::strerror(errno);
    std::fclose(file);
    return !failed;
}

DrawingFileResult loadDrawingFile(const std::string& path, std::unique_ptr<OxDbDatabase>& database) {
    database.reset();
    try {
        std::string text, problem;
        if (!readWholeFile(path, text, problem)) {
            DrawingFileResult result;
            result.status = DrawingFileStatus::kCannotRead;
            result.message = printablePath(path) + ": " + problem;
            return result;
        }
        return loadDrawingText(text, printablePath(path), database);
    } catch (const std::bad_alloc&) {
        DrawingFileResult result;
        result.status = DrawingFileStatus::kOutOfMemory;  // with no message: it would need memory
        return result;
    }
}
