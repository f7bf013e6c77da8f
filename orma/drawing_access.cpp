/*
 * Turns failed loads, saves and locks into messages and exit statuses, and remembers the path of
 * the saved drawing. Results that ran out of memory leave as std::bad_alloc before a message is
 * printed.
 */
#include "drawing_access.h"

#include <cstdio>
#include <new>

#include "exit_status.h"

namespace {

// A drawing file that memory ran out loading or saving ends orma as any failed allocation does.
void outOfMemoryIf(const DrawingFileResult& result) {
    if (result.status == DrawingFileStatus::kOutOfMemory) throw std::bad_alloc();
}

const std::string kNothingSaved;
// Starts at an empty string instead of null, so savedDrawing() can dereference it before anything
// was saved.
const std::string* gSavedDrawing = &kNothingSaved;

}  // namespace

bool loadOrComplain(const std::string& file, std::unique_ptr<OxDbDatabase>& db) {
    const DrawingFileResult loaded = loadDrawingFile(file, db);
    if (loaded.ok()) return true;
    outOfMemoryIf(loaded);
    std::fprintf(stderr, "orma: %s\n", loaded.message.c_str());
    return false;
}

int saveError(const DrawingFileResult& result) {
    outOfMemoryIf(result);
    if (result.status == DrawingFileStatus::kBusy) return usageError(result.message + " (--wait SECONDS waits longer)");
    return usageError(result.message);
}

const std::string& savedDrawing() { return *gSavedDrawing; }
void noteSavedDrawing(const std::string& path) { gSavedDrawing = &path; }
