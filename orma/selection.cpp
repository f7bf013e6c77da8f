/*
 * Turns the handle texts of a command line into object ids or, when there are no texts, walks the
 * drawing's whole object table for its entities. Parsing comes before the lookup, so a text that
 * is no handle and a handle the drawing lacks get different messages.
 */
#include "selection.h"

#include <cstdint>

#include "drawing/handle_text.h"
#include "text/message_text.h"
#include "drawing/opened_object.h"
#include "terminal_text.h"

bool resolveHandle(const OxDbDatabase& db, const std::string& file, const std::string& text, OxDbObjectId& id,
                   std::string& message) {
    std::uint64_t handle = 0;
    if (!parseHandle(text, handle)) {
        message = quoted(text) + " is not a handle (a non-zero hexadecimal number)";
        return false;
    }
    id = db.objectIdForHandle(handle);
    if (id.isNull()) {
        message = "unknown handle " + text + ": " + printablePath(file) + " has no object with that handle";
        return false;
    }
    return true;
}

std::vector<OxDbObjectId> liveEntities(const OxDbDatabase& db) {
    std::vector<OxDbObjectId> ids;
    for (std::int32_t i = 0; i < db.numObjects(); ++i) {
        // Erased objects are opened as well, so the isErased() test below decides what is left
        // out.
        const OpenedObject open(db.objectIdAt(i), OxDb::kForRead, /*openErased=*/true);
        const OxDbEntity* entity = open.as<OxDbEntity>();
        if (entity != nullptr && !entity->isErased()) ids.push_back(entity->objectId());
    }
    return ids;
}

bool selectObjects(const OxDbDatabase& db, const std::string& file, const std::vector<std::string>& texts,
                   std::vector<OxDbObjectId>& ids, std::string& message) {
    // After a false return `ids` still holds those resolved before the failing text, so callers
    // must not use it then.
    ids.clear();
    for (const std::string& text : texts) {
        OxDbObjectId id;
        if (!resolveHandle(db, file, text, id, message)) return false;
        ids.push_back(id);
    }
    if (texts.empty()) ids = liveEntities(db);
    return true;
}
