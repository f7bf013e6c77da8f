#include "json_writer.h"

#include <cmath>
#include <cstdio>
#include <cstring>

JsonKey::JsonKey(const char* name) : mAfterMember(",") {
    appendJsonText(mAfterMember, name, std::strlen(name), NotUtf8::kReplace);
    mAfterMember += ':';
}

JsonWriter::JsonWriter(std::string& text) : mText(&text) { mLevels.reserve(8); }

JsonWriter::JsonWriter(std::FILE* out) : mFile(out) { mLevels.reserve(8); }

JsonWriter::JsonWriter(JsonPieces& pieces) : mPieces(&pieces) { mLevels.reserve(8); }

JsonWriter::~JsonWriter() { flush(); }

void JsonWriter::makeRoom(std::size_t bytes) {
    flush();
    const std::size_t least = mText == nullptr ? kBufferBytes : kTextBufferBytes;
    const std::size_t size = bytes > least ? bytes : least;
    if (mPieces != nullptr) {
        // Pieces are written straight into, each made at its full size before it is written.
        std::string& piece = mPieces->mPieces.emplace_back();
        piece.resize(size);
        mStart = mAt = &piece[0];
        mEnd = mAt + size;
        return;
    }
    if (!mBuffer || static_cast<std::size_t>(mEnd - mBuffer.get()) < bytes) {
        // The first write makes the buffer; a value longer than it makes one that holds it.
        std::unique_ptr<char[]> buffer(new char[size]);
        mBuffer = std::move(buffer);
        mStart = mAt = mBuffer.get();
        mEnd = mAt + size;
    }
    // The text takes a full buffer without growing, so that the flush of the writer's end
    // cannot run out of memory.
    if (mText != nullptr) mText->reserve(mText->size() + static_cast<std::size_t>(mEnd - mAt));
}

void JsonWriter::replacedText(const char* text, std::size_t size) {
    std::string replaced;
    appendJsonText(replaced, text, size, NotUtf8::kReplace);
    put(replaced.data(), replaced.size());
}

JsonWriter& JsonWriter::beginObject() {
    beforeValue();
    put("{", 1);
    mLevels.push_back(Level{true, false, 0});
    return *this;
}

JsonWriter& JsonWriter::endObject() {
    assert(!mLevels.empty() && mLevels.back().object);
    mLevels.pop_back();
    put("}", 1);
    return *this;
}

JsonWriter& JsonWriter::beginArray(Lines lines) {
    beforeValue();
    put("[", 1);
    mLevels.push_back(Level{false, lines == Lines::kElementEach, 0});
    return *this;
}

JsonWriter& JsonWriter::endArray() {
    assert(!mLevels.empty() && !mLevels.back().object);
    if (mLevels.back().elementLines && mLevels.back().members > 0) put("\n", 1);
    mLevels.pop_back();
    put("]", 1);
    return *this;
}

JsonWriter& JsonWriter::key(const char* name, std::size_t size) {
    room(jsonTextRoom(size) + 2);
    if (afterMember()) *mAt++ = ',';
    if (char* end = writeJsonText(mAt, name, size)) mAt = end;
    else replacedText(name, size);
    put(":", 1);
    return *this;
}

JsonWriter& JsonWriter::key(const char* name) { return key(name, std::strlen(name)); }

JsonWriter& JsonWriter::number(double value) {
    if (!std::isfinite(value)) return null();
    beforeValue();
    char digits[32];
    const int length = std::snprintf(digits, sizeof digits, "%.15g", value);
    put(digits, static_cast<std::size_t>(length > 0 ? length : 0));
    return *this;
}

JsonWriter& JsonWriter::integer(std::int64_t value) {
    beforeValue();
    char digits[24];
    char* at = digits + sizeof digits;
    // The magnitude as unsigned, so that the least 64-bit value has one too.
    std::uint64_t magnitude = value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
    do {
        *--at = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (value < 0) *--at = '-';
    put(at, static_cast<std::size_t>(digits + sizeof digits - at));
    return *this;
}

JsonWriter& JsonWriter::json(const JsonPieces& value) {
    beforeValue();
    // Straight to where the buffer goes, after what it holds.
    flush();
    for (const std::string& piece : value.mPieces) write(piece.data(), piece.size());
    return *this;
}

JsonWriter& JsonWriter::json(JsonPieces&& value) {
    if (mPieces == nullptr) return json(static_cast<const JsonPieces&>(value));
    beforeValue();
    flush();
    for (std::string& piece : value.mPieces) mPieces->mPieces.push_back(std::move(piece));
    value.mPieces.clear();
    return *this;
}

void JsonWriter::endDocument() {
    assert(mLevels.empty());
    put("\n", 1);
    flush();
}

void JsonWriter::write(const char* bytes, std::size_t size) {
    if (mFile != nullptr) std::fwrite(bytes, 1, size, mFile);
    else if (mText != nullptr) mText->append(bytes, size);
    else mPieces->mPieces.emplace_back(bytes, size);
}

void JsonWriter::flush() {
    if (mAt == mStart) return;
    if (mPieces != nullptr) {
        // The piece keeps what was written into it (made shorter, which takes no memory); the
        // next write makes another.
        std::string& piece = mPieces->mPieces.back();
        piece.resize(static_cast<std::size_t>(mAt - mStart));
        mStart = mAt = mEnd = nullptr;
        return;
    }
    write(mStart, static_cast<std::size_t>(mAt - mStart));
    mAt = mStart;
}
