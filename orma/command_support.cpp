/*
 * Helpers that turn failures into messages on standard error and a result the command can act on,
 * and that find the objects it works on. Failed loads and saves pass through outOfMemoryIf()
 * before their message is used, so lack of memory leaves as an exception, not as a status. The
 * saved drawing is one pointer shared by the whole run.
 */
#include "command_support.h"

#include <cstdio>
#include <new>

#include "drawing/drawing_file.h"
#include "drawing/handle_text.h"
#include "drawing/opened_object.h"
#include "terminal_text.h"
#include "text/message_text.h"

int usageError(const std::string& message) {
    std::fprintf(stderr, "orma: %s\n", message.c_str());
    return kExitUsage;
}

// The id of the object a command-line handle names, or a usage message.
bool resolveHandle(const OxDbDatabase& db, const std::string& file, const std::string& text, OxDbObjectId& id,
                   std::string& message) {
    std::uint64_t handle = 0;
    if (!parseHandle(text, handle)) {
        message = quoted(text) + " is not a handle (a non-zero hexadecimal number)";
        return false;
    }
    // On failure id is null here, but untouched if the text did not parse.
    id = db.objectIdForHandle(handle);
    if (id.isNull()) {
        message = "unknown handle " + text + ": " + printablePath(file) + " has no object with that handle";
        return false;
    }
    return true;
}

namespace {

// A drawing file that memory ran out loading or saving ends orma as any failed allocation does.
void outOfMemoryIf(const DrawingFileResult& result) {
    if (result.status == DrawingFileStatus::kOutOfMemory) throw std::bad_alloc();
}

const std::string kNothingSaved;
// Starts at an empty string, so savedDrawing() needs no null test.
const std::string* gSavedDrawing = &kNothingSaved;

}  // namespace

int saveError(const DrawingFileResult& result) {
    outOfMemoryIf(result);
    if (result.status == DrawingFileStatus::kBusy) return usageError(result.message + " (--wait SECONDS waits longer)");
    return usageError(result.message);
}

const std::string& savedDrawing() { return *gSavedDrawing; }
// Keeps only the address: a temporary passed here would dangle once the calling statement ends.
void noteSavedDrawing(const std::string& path) { gSavedDrawing = &path; }

bool loadOrComplain(const std::string& file, std::unique_ptr<OxDbDatabase>& db) {
    const DrawingFileResult loaded = loadDrawingFile(file, db);
    if (loaded.ok()) return true;
    outOfMemoryIf(loaded);
    std::fprintf(stderr, "orma: %s\n", loaded.message.c_str());
    return false;
}

std::vector<OxDbObjectId> liveEntities(const OxDbDatabase& db) {
    std::vector<OxDbObjectId> ids;
    for (std::int32_t i = 0; i < db.numObjects(); ++i) {
        // Erased objects are requested too, so the isErased() test below is what keeps them out of
        // the list.
        const OpenedObject open(db.objectIdAt(i), OxDb::kForRead, /*openErased=*/true);
        const OxDbEntity* entity = open.as<OxDbEntity>();
        if (entity != nullptr && !entity->isErased()) ids.push_back(entity->objectId());
    }
    return ids;
}
