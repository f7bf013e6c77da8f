/*
 * Writes JSON pieces at the writer's current position: the status and messages functions add keys,
 * so an object must be open, while the handle function writes a bare value.
 */
#include "document_fields.h"

#include "drawing/handle_text.h"
#include "json_writer.h"

void writeStatusFields(JsonWriter& out, Orma::ErrorStatus status) {
    out.key("status").integer(static_cast<std::int32_t>(status));
    out.key("statusName").text(Orma::statusName(status));
}

void writeMessages(JsonWriter& out, const std::vector<std::string>& messages) {
    out.key("messages").beginArray();
    for (const std::string& text : messages) out.text(text);
    out.endArray();
}

void writeHandleOrNull(JsonWriter& out, std::uint64_t handle) {
    if (handle != 0) out.text(handleText(handle));
    else out.null();
}
