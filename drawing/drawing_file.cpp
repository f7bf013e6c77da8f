// Drawing files on disk: opened as every read of the library opens a file, and streamed to the
// loader.
#include "drawing/drawing_file.h"
#include "drawing/read_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#if !defined(_WIN32)
#include <fcntl.h>
#include <unistd.h>

#include "follow_path.h"
#endif

#include "json_outline.h"
#include "text/message_text.h"
#include "whole_file.h"

// The caller closes the stream returned. On null, `error` holds an errno value and `problem` the
// text for a message.
std::FILE* openFileForReading(const std::string& path, int& error, std::string& problem) {
#if defined(_WIN32)
    std::FILE* file = std::fopen(path.c_str(), "rb");
    // Taken at once, before another call can change errno. It means nothing when the file did
    // open.
    error = errno;
    if (file == nullptr) problem = std::string("cannot open: ") + std::strerror(error);
    return file;
#else
    FollowedPath followed;
    error = 0;
    switch (followPath(path, followed, problem)) {
    case FollowResult::kFollowed: break;
    case FollowResult::kNotFollowed:
    // followPath() has already put the reason in `problem`; EACCES only gives the caller a number
    // to go with it.
    case FollowResult::kFailed: error = EACCES; return nullptr;
    }
    // A link of the process file system (/dev/stdin) is the kernel's to follow.
    const int noFollow = followed.throughLink && followed.path.compare(0, 6, "/proc/") == 0 ? 0 : O_NOFOLLOW;
    // The links were followed above, so O_NOFOLLOW makes the open fail if the last part of the
    // path has become a link since.
    const int fd = followed.path.empty() ? -1 : open(followed.path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | noFollow);
    if (fd < 0) {
        // With an empty path open() was not called and errno would be left over from something
        // else, hence ENOENT.
        error = followed.path.empty() || followed.folderMissing ? ENOENT : errno;
        problem = std::string("cannot open: ") + std::strerror(error);
        return nullptr;
    }
    std::FILE* file = fdopen(fd, "rb");
    // fdopen() takes over the descriptor only when it succeeds, so it is closed here, after errno
    // is saved from what close() may do to it.
    if (file == nullptr) {
        error = errno;
        close(fd);
        problem = std::string("cannot open: ") + std::strerror(error);
    }
    return file;
#endif
}

DrawingFileResult loadDrawingFileAs(const std::string& path, const std::string& sourceName,
                                    std::unique_ptr<OxDbDatabase>& database) {
    // Emptied first, so that a file that cannot be opened does not leave the caller with an
    // earlier database.
    database.reset();
    int error = 0;
    std::string problem;
    std::FILE* file = openFileForReading(path, error, problem);
    if (file == nullptr) {
        DrawingFileResult result;
        if (error == ENOMEM) {
            result.status = DrawingFileStatus::kOutOfMemory;  // no room for the stream, not a missing file
            return result;
        }
        result.status = DrawingFileStatus::kCannotRead;
        result.message = sourceName + ": " + problem;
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
