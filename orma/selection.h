// The objects of a drawing a command works on, as the command line names them: handles, each
// checked against the drawing, or, when none is given, every entity that is not erased.
// Threads: the main thread only.
#pragma once

#include <string>
#include <vector>

#include "host/database.h"

/// The id of the object that the command-line handle `text` names in `db`, loaded from `file`.
/// False, with a message for usageError(), for a text that is no handle or names no object.
bool resolveHandle(const OxDbDatabase& db, const std::string& file, const std::string& text, OxDbObjectId& id,
                   std::string& message);

/// Every entity of the drawing that is not erased, in file order.
std::vector<OxDbObjectId> liveEntities(const OxDbDatabase& db);

/// The objects the handles `texts` name, in the order given (a handle given twice is there
/// twice), or, when there are none, every entity that is not erased, in file order. False, with
/// the message of resolveHandle(), at the first text that names no object of `db`.
bool selectObjects(const OxDbDatabase& db, const std::string& file, const std::vector<std::string>& texts,
                   std::vector<OxDbObjectId>& ids, std::string& message);
