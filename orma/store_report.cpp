#include "store_report.h"

#include "drawing/handle_text.h"
#include "json_writer.h"
#include "document_fields.h"

void beginStoreDocument(JsonWriter& out, const StoreReport& report, std::uint64_t handle) {
    out.beginObject();
    writeStatusFields(out, report.status);
    if (handle != 0) out.key("handle").text(handleText(handle));
    out.key("stored").integer(report.stored);
    out.key("saved").boolean(report.saved);
    out.key("file").text(report.file);
}

void endStoreDocument(JsonWriter& out, const StoreReport& report) {
    writeMessages(out, report.messages);
    out.endObject().endDocument();
}
