// Drawing files on disk: reading a whole file, and replacing one atomically.
#include "host/drawing/drawing_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#if defined(_WIN32)
#include <io.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace {

DrawingFileResult fileFailure(DrawingFileStatus status, const std::string& path, const std::string& problem) {
    DrawingFileResult result;
    result.status = status;
    result.message = path + ": " + problem;
    return result;
}

std::string lastSystemError() { return std::strerror(errno); }

// Writes and flushes `text` to a new file at `path`, through to the disk where the platform
// allows it.
bool writeWholeFile(const std::string& path, const std::string& text, std::string& problem) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        problem = "cannot create " + path + ": " + lastSystemError();
        return false;
    }
    bool good = std::fwrite(text.data(), 1, text.size(), file) == text.size() && std::fflush(file) == 0;
#if defined(_WIN32)
    good = good && _commit(_fileno(file)) == 0;
#else
    good = good && fsync(fileno(file)) == 0;
#endif
    if (!good) problem = "cannot write " + path + ": " + lastSystemError();
    if (std::fclose(file) != 0 && good) {
        problem = "cannot write " + path + ": " + lastSystemError();
        good = false;
    }
    return good;
}

// Puts `from` in the place of `to` in one step, replacing `to` when it exists.
bool replaceFile(const std::string& from, const std::string& to, std::string& problem) {
#if defined(_WIN32)
    if (MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return true;
    problem = "cannot rename " + from + " over it (Windows error " + std::to_string(GetLastError()) + ")";
    return false;
#else
    if (std::rename(from.c_str(), to.c_str()) == 0) return true;
    problem = "cannot rename " + from + " over it: " + lastSystemError();
    return false;
#endif
}

}  // namespace

DrawingFileResult loadDrawingFile(const std::string& path, std::unique_ptr<OxDbDatabase>& database) {
    database.reset();
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return fileFailure(DrawingFileStatus::kCannotRead, path, "cannot open: " + lastSystemError());
    std::string text;
    char buffer[65536];
    std::size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, got);
    const bool failed = std::ferror(file) != 0;
    const std::string problem = failed ? lastSystemError() : std::string();
    std::fclose(file);
    if (failed) return fileFailure(DrawingFileStatus::kCannotRead, path, "cannot read: " + problem);
    return loadDrawingText(text, path, database);
}

DrawingFileResult saveDrawingFile(const OxDbDatabase& database, const std::string& path) {
    std::string text;
    DrawingFileResult result = drawingToText(database, path, text);
    if (!result.ok()) return result;
    // Beside the target, so that the rename stays on one file system and is atomic.
    const std::string temporary = path + ".saving";
    std::string problem;
    if (!writeWholeFile(temporary, text, problem) || !replaceFile(temporary, path, problem)) {
        std::remove(temporary.c_str());
        return fileFailure(DrawingFileStatus::kCannotSave, path, problem);
    }
    return result;
}
