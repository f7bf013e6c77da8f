// Writing a database out as a drawing document, one object at a time: nothing of the document
// is kept but a buffer. Everything is read back through the host's public API: objects opened
// for read (erased ones too), their whole extended data copied with extendedData(nullptr). The
// document puts one object on a line, so that drawings diff well, written as the JSON library
// writes a compact document (texts exact, only quotes, backslashes and control characters
// escaped; numbers in their shortest exact form).
#include <cstring>
#include <new>

#include <nlohmann/json.hpp>

#include "drawing/drawing_file.h"
#include "drawing/handle_text.h"
#include "drawing/opened_object.h"
#include "host/runtime.h"
#include "text/json_text.h"
#include "write_drawing.h"

namespace {

constexpr std::size_t kBufferBytes = std::size_t(64) << 10;

class DocumentWriter {
public:
    explicit DocumentWriter(const std::function<bool(const char*, std::size_t)>& put) : mPut(put) {
        mBuffer.reserve(kBufferBytes + 1024);
    }
    bool stopped() const { return mStopped; }

    void raw(const char* text) { raw(text, std::strlen(text)); }
    void raw(const char* text, std::size_t size) {
        mBuffer.append(text, size);
        if (mBuffer.size() >= kBufferBytes) flush();
    }
    /// A JSON text; false, with nothing written, when `text` is not UTF-8.
    bool text(const char* text) {
        if (!appendJsonText(mBuffer, text, std::strlen(text), NotUtf8::kRefuse)) return false;
        if (mBuffer.size() >= kBufferBytes) flush();
        return true;
    }
    void integer(long long value) { raw(std::to_string(value).c_str()); }
    void real(double value) { raw(nlohmann::json(value).dump().c_str()); }

    void flush() {
        if (!mStopped && !mBuffer.empty() && !mPut(mBuffer.data(), mBuffer.size())) mStopped = true;
        mBuffer.clear();
    }

private:
    const std::function<bool(const char*, std::size_t)>& mPut;
    std::string mBuffer;
    bool mStopped = false;
};

DrawingFileResult failure(const std::string& target, const std::string& place, const std::string& problem) {
    DrawingFileResult result;
    result.status = DrawingFileStatus::kCannotSave;
    result.message = target + ": " + place + ": " + problem;
    return result;
}

// The [code, value] pairs of a host list; false at a code that extended data cannot hold or at
// a text that is not UTF-8, with `badCode` the code (0 for the text).
bool writePairs(DocumentWriter& out, const ResultBuffer* list, int& badCode) {
    out.raw("[");
    for (const ResultBuffer* item = list; item != nullptr; item = item->next) {
        out.raw(item == list ? "[" : ",[");
        out.integer(item->type);
        out.raw(",");
        switch (OxXd::valueTypeOf(item->type)) {
        case OxXd::ValueType::kText:
            if (!out.text(item->value.text != nullptr ? item->value.text : "")) {
                badCode = 0;
                return false;
            }
            break;
        case OxXd::ValueType::kPoint:
            out.raw("[");
            out.real(item->value.point[0]);
            out.raw(",");
            out.real(item->value.point[1]);
            out.raw(",");
            out.real(item->value.point[2]);
            out.raw("]");
            break;
        case OxXd::ValueType::kReal: out.real(item->value.real); break;
        case OxXd::ValueType::kInt16: out.integer(item->value.int16); break;
        case OxXd::ValueType::kInt32: out.integer(item->value.int32); break;
        case OxXd::ValueType::kNone: badCode = item->type; return false;
        }
        out.raw("]");
    }
    out.raw("]");
    return true;
}

// The handle of the object a block reference shows, when it is of `db`.
bool handleOfBlock(const OxDbDatabase& db, OxDbObjectId block, std::uint64_t& handle) {
    const OpenedObject open(block, OxDb::kForRead, /*openErased=*/true);
    // Registered-application records are of the database too, but have no handle.
    if (open.object() == nullptr || open.object()->database() != &db || open.object()->handle() == 0) return false;
    handle = open.object()->handle();
    return true;
}

DrawingFileResult writeObject(DocumentWriter& out, const OxDbDatabase& db, std::int32_t i, const std::string& target) {
    const std::string place = "objects[" + std::to_string(i) + "]";
    OpenedObject open(db.objectIdAt(i), OxDb::kForRead, /*openErased=*/true);
    if (open.status() != Orma::eOk)
        return failure(target, place, std::string("cannot be opened for read: ") + Orma::statusName(open.status()));
    OxDbObject* object = open.object();
    const std::uint64_t handle = object->handle();
    const std::string named = place + " (handle " + handleText(handle) + ")";
    out.raw(i == 0 ? "\n    {\"handle\":" : ",\n    {\"handle\":");
    out.text(handleText(handle).c_str());
    out.raw(",\"class\":");
    if (!out.text(object->isA()->name()))
        return failure(target, named, "a text is not UTF-8, so it cannot be written to a drawing file");
    if (const OxDbBlockTableRecord* definition = open.as<OxDbBlockTableRecord>()) {
        if (definition->name()[0] != '\0') {
            out.raw(",\"name\":");
            if (!out.text(definition->name()))
                return failure(target, named, "a text is not UTF-8, so it cannot be written to a drawing file");
        }
    }
    if (const OxDbBlockReference* reference = open.as<OxDbBlockReference>()) {
        if (!reference->blockTableRecord().isNull()) {
            std::uint64_t block = 0;
            if (!handleOfBlock(db, reference->blockTableRecord(), block))
                return failure(target, named, "the block reference shows an object outside this drawing");
            out.raw(",\"block\":");
            out.text(handleText(block).c_str());
        }
    }
    if (object->isErased()) out.raw(",\"erased\":true");
    ResultBuffer* xdata = object->extendedData(nullptr);
    // A copy the host could not make is not an object without extended data.
    if (xdata == nullptr && oxdbExtendedDataOutOfMemory()) throw std::bad_alloc();
    if (xdata != nullptr) {
        out.raw(",\"extendedData\":");
        int badCode = 0;
        const bool good = writePairs(out, xdata, badCode);
        oxutRelRb(xdata);
        if (!good && badCode == 0)
            return failure(target, named, "a text is not UTF-8, so it cannot be written to a drawing file");
        if (!good)
            return failure(target, named,
                           "extended data holds code " + std::to_string(badCode) + ", which a drawing file cannot carry");
    }
    out.raw("}");
    return DrawingFileResult();
}

DrawingFileResult writeDocument(const OxDbDatabase& db, const std::string& target, DocumentWriter& out) {
    out.raw("{\n  \"drawing\": ");
    out.integer(kDrawingFormatVersion);
    out.raw(",\n  \"registeredApplications\": [");
    for (std::int32_t i = 0; i < db.numRegisteredApplications(); ++i) {
        if (i > 0) out.raw(",");
        if (!out.text(db.registeredApplicationAt(i)))
            return failure(target, "\"registeredApplications\"", "a name is not UTF-8 text");
    }
    out.raw("],\n  \"objects\": [");
    const std::int32_t count = db.numObjects();
    for (std::int32_t i = 0; i < count && !out.stopped(); ++i) {
        const DrawingFileResult written = writeObject(out, db, i, target);
        if (!written.ok()) return written;
    }
    out.raw(count == 0 ? "]\n}\n" : "\n  ]\n}\n");
    out.flush();
    return DrawingFileResult();
}

}  // namespace

DrawingFileResult writeDrawing(const OxDbDatabase& database, const std::string& targetName,
                               const std::function<bool(const char*, std::size_t)>& put, bool& stopped) {
    stopped = false;
    try {
        DocumentWriter out(put);
        const DrawingFileResult result = writeDocument(database, targetName, out);
        stopped = out.stopped();
        return result;
    } catch (const std::bad_alloc&) {
        DrawingFileResult result;
        result.status = DrawingFileStatus::kOutOfMemory;  // with no message: it would need memory
        return result;
    }
}

DrawingFileResult drawingToText(const OxDbDatabase& database, const std::string& targetName, std::string& text) {
    text.clear();
    bool stopped = false;
    const std::function<bool(const char*, std::size_t)> put = [&](const char* data, std::size_t size) {
        text.append(data, size);
        return true;
    };
    return writeDrawing(database, targetName, put, stopped);
}
