/*
 * Writes the two ends of a store's JSON document; the object stays open between the calls, so that
 * the command can add its own members.
 */
#include "store_report.h"

#include "drawing/handle_text.h"
#include "json_writer.h"
#include "document_fields.h"

void beginStoreDocument(JsonWriter& out, const StoreReport& report, std::uint64_t handle, bool fileFirst) {
    out.beginObject();
    if (fileFirst) out.key("file").text(report.file);
    writeStatusFields(out, report.status);
    if (handle != 0) out.key("handle").text(handleText(handle));
    out.key("stored").integer(report.stored);
    out.key("saved").boolean(report.saved);
    // The two tests on fileFirst exclude each other, so "file" is written once.
    if (!fileFirst) out.key("file").text(report.file);
}

void endStoreDocument(JsonWriter& out, const StoreReport& report) {
    writeMessages(out, report.messages);
    out.endObject().endDocument();
}
