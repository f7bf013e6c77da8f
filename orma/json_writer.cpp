/*
 * Writes JSON straight into mOut, which is the caller's text or the writer's own buffer. mLevels
 * keeps one entry for each open object or array with the count of its members; from it
 * beforeValue() and afterMember() place the commas, so a value or key must pass through its one
 * exactly once. After a scalar or a closing bracket, spill() has a full stream buffer flushed.
 */
#include "json_writer.h"

#include <cmath>
#include <cstdio>
#include <cstring>

// For the name id the stored text is ,"id": and key() leaves out its first byte for an object's
// first member.
JsonKey::JsonKey(const char* name) : mAfterMember(",") {
    appendJsonText(mAfterMember, name, std::strlen(name), NotUtf8::kReplace);
    mAfterMember += ':';
}

JsonWriter::JsonWriter(std::string& text) : mOut(&text) { mLevels.reserve(8); }

JsonWriter::JsonWriter(std::FILE* out) : mFile(out), mOut(&mBuffer) {
    mBuffer.reserve(kBufferBytes + 1024);
    mLevels.reserve(8);
}

JsonWriter::~JsonWriter() { flush(); }

JsonWriter& JsonWriter::beginObject() {
    beforeValue();
    *mOut += '{';
    mLevels.push_back(Level{true, false, 0});
    return *this;
}

JsonWriter& JsonWriter::endObject() {
    assert(!mLevels.empty() && mLevels.back().object);
    mLevels.pop_back();
    *mOut += '}';
    return spill();
}

JsonWriter& JsonWriter::beginArray(Lines lines) {
    beforeValue();
    *mOut += '[';
    mLevels.push_back(Level{false, lines == Lines::kElementEach, 0});
    return *this;
}

JsonWriter& JsonWriter::endArray() {
    assert(!mLevels.empty() && !mLevels.back().object);
    // An empty array stays [] even with a line for each element.
    if (mLevels.back().elementLines && mLevels.back().members > 0) *mOut += '\n';
    mLevels.pop_back();
    *mOut += ']';
    return spill();
}

JsonWriter& JsonWriter::key(const char* name, std::size_t size) {
    if (afterMember()) *mOut += ',';
    appendJsonText(*mOut, name, size, NotUtf8::kReplace);
    *mOut += ':';
    return *this;
}

JsonWriter& JsonWriter::key(const char* name) { return key(name, std::strlen(name)); }

JsonWriter& JsonWriter::number(double value) {
    // Tested before beforeValue(), since null() calls that itself and a second call would add a
    // stray comma in an array.
    if (!std::isfinite(value)) return null();
    beforeValue();
    char digits[32];
    const int length = std::snprintf(digits, sizeof digits, "%.15g", value);
    mOut->append(digits, static_cast<std::size_t>(length > 0 ? length : 0));
    return spill();
}

JsonWriter& JsonWriter::integer(std::int64_t value) {
    beforeValue();
    char digits[24];
    char* at = digits + sizeof digits;
    // The magnitude as unsigned, so that the least 64-bit value has one too.
    std::uint64_t magnitude = value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
    // Digits come last first, so they fill the buffer from its end; the do-while gives 0 its one
    // digit. The longest value, -9223372036854775808, takes 20 of the 24 bytes.
    do {
        *--at = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (value < 0) *--at = '-';
    mOut->append(at, static_cast<std::size_t>(digits + sizeof digits - at));
    return spill();
}

void JsonWriter::endDocument() {
    assert(mLevels.empty());
    *mOut += '\n';
    flush();
}

void JsonWriter::flush() {
    if (mFile == nullptr) return;
    if (!mBuffer.empty()) std::fwrite(mBuffer.data(), 1, mBuffer.size(), mFile);
    mBuffer.clear();
}
