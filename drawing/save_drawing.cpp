// Writing a database out as a drawing document, one object at a time: nothing of the document
// is kept but a buffer. Everything is read back through the host's public API: objects opened
// for read (erased ones too), their whole extended data lent item by item in place
// (visitExtendedData). The document puts one object on a line, so that drawings diff well,
// written as the JSON library writes a compact document (texts exact, only quotes,
// backslashes and control characters escaped; numbers in their shortest exact form).
#include <cstring>
#include <memory>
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

// The document as it is made, in a buffer that goes out when a write would pass its end.
class DocumentWriter {
public:
    explicit DocumentWriter(const std::function<bool(const char*, std::size_t)>& put)
        : mPut(put), mBuffer(new char[kBufferBytes]), mAt(mBuffer.get()), mEnd(mAt + kBufferBytes) {}
    bool stopped() const { return mStopped; }

    void raw(const char* text) { raw(text, std::strlen(text)); }
    void raw(const char* text, std::size_t size) {
        if (room(size)) {
            std::memcpy(mAt, text, size);
            mAt += size;
            return;
        }
        // Longer than the buffer: on as it is, after what the buffer holds.
        flush();
        if (!mStopped && !mPut(text, size)) mStopped = true;
    }
    /// A JSON text; false, with nothing written, when `text` is not UTF-8.
    bool text(const char* text) { return this->text(text, std::strlen(text)); }
    bool text(const char* text, std::size_t size) {
        if (room(jsonTextRoom(size))) {
            char* const end = writeJsonText(mAt, text, size);
            if (end == nullptr) return false;
            mAt = end;
            return true;
        }
        std::string long_;
        if (!appendJsonText(long_, text, size, NotUtf8::kRefuse)) return false;
        raw(long_.data(), long_.size());
        return true;
    }
    void integer(long long value) {
        char digits[24];
        char* at = digits + sizeof digits;
        unsigned long long magnitude = value < 0 ? 0 - static_cast<unsigned long long>(value) : static_cast<unsigned long long>(value);
        do {
            *--at = static_cast<char>('0' + magnitude % 10);
            magnitude /= 10;
        } while (magnitude != 0);
        if (value < 0) *--at = '-';
        raw(at, static_cast<std::size_t>(digits + sizeof digits - at));
    }
    void real(double value) { raw(nlohmann::json(value).dump().c_str()); }

    void flush() {
        const auto size = static_cast<std::size_t>(mAt - mBuffer.get());
        if (!mStopped && size > 0 && !mPut(mBuffer.get(), size)) mStopped = true;
        mAt = mBuffer.get();
    }

private:
    // Whether the buffer has room for `bytes` more, once it has gone out if it must.
    bool room(std::size_t bytes) {
        if (static_cast<std::size_t>(mEnd - mAt) >= bytes) return true;
        flush();
        return static_cast<std::size_t>(mEnd - mAt) >= bytes;
    }

    const std::function<bool(const char*, std::size_t)>& mPut;
    std::unique_ptr<char[]> mBuffer;
    char* mAt;
    char* mEnd;
    bool mStopped = false;
};

DrawingFileResult failure(const std::string& target, const std::string& place, const std::string& problem) {
    DrawingFileResult result;
    result.status = DrawingFileStatus::kCannotSave;
    result.message = target + ": " + place + ": " + problem;
    return result;
}

// Writes the member "extendedData" of an object, its [code, value] pairs lent item by item, when
// it has any; the first code extended data cannot hold, or a text that is not UTF-8 (code 0),
// ends it, and is kept.
class PairWriter {
public:
    explicit PairWriter(DocumentWriter& out) : mOut(out) {}
    bool good() const { return mGood; }
    int badCode() const { return mBadCode; }

    static void visit(const ResultBuffer& item, void* self) { static_cast<PairWriter*>(self)->pair(item); }
    /// Closes the array, when there was any item.
    void end() {
        if (!mFirst) mOut.raw("]", 1);
    }

private:
    void pair(const ResultBuffer& item) {
        if (!mGood) return;
        if (mFirst) mOut.raw(",\"extendedData\":[[");
        else mOut.raw(",[", 2);
        mFirst = false;
        // Extended data's codes have four digits: written at once, with the comma after.
        if (item.type >= 1000 && item.type <= 9999) {
            const int code = item.type;
            const char digits[5] = {static_cast<char>('0' + code / 1000), static_cast<char>('0' + code / 100 % 10),
                                    static_cast<char>('0' + code / 10 % 10), static_cast<char>('0' + code % 10), ','};
            mOut.raw(digits, sizeof digits);
        } else {
            mOut.integer(item.type);
            mOut.raw(",", 1);
        }
        switch (OxXd::valueTypeOf(item.type)) {
        case OxXd::ValueType::kText:
            if (!mOut.text(item.value.text != nullptr ? item.value.text : "")) {
                mGood = false;
                mBadCode = 0;
                return;
            }
            break;
        case OxXd::ValueType::kPoint:
            mOut.raw("[", 1);
            mOut.real(item.value.point[0]);
            mOut.raw(",", 1);
            mOut.real(item.value.point[1]);
            mOut.raw(",", 1);
            mOut.real(item.value.point[2]);
            mOut.raw("]", 1);
            break;
        case OxXd::ValueType::kReal: mOut.real(item.value.real); break;
        case OxXd::ValueType::kInt16: mOut.integer(item.value.int16); break;
        case OxXd::ValueType::kInt32: mOut.integer(item.value.int32); break;
        case OxXd::ValueType::kNone:
            mGood = false;
            mBadCode = item.type;
            return;
        }
        mOut.raw("]", 1);
    }

    DocumentWriter& mOut;
    bool mFirst = true;
    bool mGood = true;
    int mBadCode = 0;
};

// The handle of the object a block reference shows, when it is of `db`.
bool handleOfBlock(const OxDbDatabase& db, OxDbObjectId block, std::uint64_t& handle) {
    const OpenedObject open(block, OxDb::kForRead, /*openErased=*/true);
    // Registered-application records are of the database too, but have no handle.
    if (open.object() == nullptr || open.object()->database() != &db || open.object()->handle() == 0) return false;
    handle = open.object()->handle();
    return true;
}

DrawingFileResult writeObject(DocumentWriter& out, const OxDbDatabase& db, std::int32_t i, const std::string& target) {
    // Where a failure is, made only for one.
    auto place = [i] { return "objects[" + std::to_string(i) + "]"; };
    OpenedObject open(db.objectIdAt(i), OxDb::kForRead, /*openErased=*/true);
    if (open.status() != Orma::eOk)
        return failure(target, place(), std::string("cannot be opened for read: ") + Orma::statusName(open.status()));
    OxDbObject* object = open.object();
    const std::uint64_t handle = object->handle();
    auto named = [&] { return place() + " (handle " + handleText(handle) + ")"; };
    static const char kNotUtf8[] = "a text is not UTF-8, so it cannot be written to a drawing file";
    out.raw(i == 0 ? "\n    {\"handle\":" : ",\n    {\"handle\":");
    char digits[kHandleDigits];
    out.text(digits, handleDigits(handle, digits));
    out.raw(",\"class\":");
    if (!out.text(object->isA()->name())) return failure(target, named(), kNotUtf8);
    if (const OxDbBlockTableRecord* definition = open.as<OxDbBlockTableRecord>()) {
        if (definition->name()[0] != '\0') {
            out.raw(",\"name\":");
            if (!out.text(definition->name())) return failure(target, named(), kNotUtf8);
        }
    }
    if (const OxDbBlockReference* reference = open.as<OxDbBlockReference>()) {
        if (!reference->blockTableRecord().isNull()) {
            std::uint64_t block = 0;
            if (!handleOfBlock(db, reference->blockTableRecord(), block))
                return failure(target, named(), "the block reference shows an object outside this drawing");
            out.raw(",\"block\":");
            out.text(digits, handleDigits(block, digits));
        }
    }
    if (object->isErased()) out.raw(",\"erased\":true");
    PairWriter pairs(out);
    object->visitExtendedData(&PairWriter::visit, &pairs);
    if (!pairs.good() && pairs.badCode() == 0) return failure(target, named(), kNotUtf8);
    if (!pairs.good())
        return failure(target, named(),
                       "extended data holds code " + std::to_string(pairs.badCode()) + ", which a drawing file cannot carry");
    pairs.end();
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
