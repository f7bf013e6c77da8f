// What a command that stores hyperlinks and saves the drawing did, as its document says it.
// Threads: the main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/status.h"

class JsonWriter;

/// The status of its stores (eOk, or the first that failed, after which nothing is written),
/// whether the file was saved, and how many hyperlinks the objects it stored hold now, as the
/// module reads them.
struct StoreReport {
    Orma::ErrorStatus status = Orma::eOk;
    std::string file;
    bool saved = false;
    std::int32_t stored = 0;
    std::vector<std::string> messages;  // what the module printed, in order
};

/// Begins the document of a store: {"status", "statusName", "handle" (unless `handle` is 0, for
/// a command over many objects), "stored", "saved", "file"; the command's members follow.
/// `fileFirst` puts "file" before "status" (a project's line).
void beginStoreDocument(JsonWriter& out, const StoreReport& report, std::uint64_t handle, bool fileFirst = false);
/// Ends it: "messages"}, and the line break.
void endStoreDocument(JsonWriter& out, const StoreReport& report);
