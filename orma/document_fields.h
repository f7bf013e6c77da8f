// The members and values many of orma's JSON documents share, written alike in each.
// Threads: any; nothing is shared.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/status.h"

class JsonWriter;

/// The members "status" (the number) and "statusName" of the object `out` is writing.
void writeStatusFields(JsonWriter& out, Orma::ErrorStatus status);
/// The member "messages": what the module printed (module_messages.h), in order, as texts.
void writeMessages(JsonWriter& out, const std::vector<std::string>& messages);
/// A handle as a value: its text, or null for 0 (no object).
void writeHandleOrNull(JsonWriter& out, std::uint64_t handle);
