// Drawing files on disk: opened and streamed to the loader.
#include "drawing/drawing_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "json_outline.h"
#include "text/message_text.h"
#include "whole_file.h"

DrawingFileResult loadDrawingFileAs(const std::string& path, const std::string& sourceName,
                                    std::unique_ptr<OxDbDatabase>& database) {
    database.reset();
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        DrawingFileResult result;
        if (errno == ENOMEM) {
            result.status = DrawingFileStatus::kOutOfMemory;  // no room for the stream, not a missing file
            return result;
        }
        result.status = DrawingFileStatus::kCannotRead;
        result.message = sourceName + ": cannot open: " + std::strerror(errno);
        return result;
    }
    FileSource source(file);
    DrawingFileResult result = loadDrawingFrom(source, sourceName, database);
    std::fclose(file);
    return result;
}

DrawingFileResult loadDrawingFile(const std::string& path, std::unique_ptr<OxDbDatabase>& database) {
    return loadDrawingFileAs(path, printablePath(path), database);
}
