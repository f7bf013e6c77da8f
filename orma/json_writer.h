// The one writer of orma's JSON documents: values written as they are made, by object, array
// and key calls, so that a document of a million rows is never held whole, as a tree or as one
// text. The writer places the commas and colons. Every text, keys included, is written by
// appendJsonText (host/drawing/json_text.h), the one escape of the project, with bytes that are
// not UTF-8 replaced by U+FFFD; numbers are written in decimal, as a compact serializer writes
// them, so that a document reads the same whichever of orma's commands wrote it.
//
// Output goes into a text the caller keeps (for what a command prints after a save, made before
// it since nothing may fail once the drawing is saved), or to a standard stream through a buffer
// of its own that goes out when it fills, at flush() and when the writer ends; write errors are
// the stream's, checked as for any output.
// Throws std::bad_alloc only. Threads: one writer per thread.
#pragma once

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "text/json_text.h"

/// A member's name escaped once, for a key that a document writes many times (the members of
/// each of a million rows). Throws std::bad_alloc only.
class JsonKey {
public:
    explicit JsonKey(const char* name);

private:
    friend class JsonWriter;
    std::string mAfterMember;  // ",", the name as a JSON text, and ":"
};

class JsonWriter {
public:
    /// Appends to `text`, which must outlive the writer.
    explicit JsonWriter(std::string& text);
    /// Writes to `out`, which stays the caller's.
    explicit JsonWriter(std::FILE* out);
    /// Flushes what the buffer holds.
    ~JsonWriter();
    JsonWriter(const JsonWriter&) = delete;
    JsonWriter& operator=(const JsonWriter&) = delete;

    /// How an array's elements are placed: on one line, or each on a line of its own (the
    /// closing bracket too, when there is any element), so that a long array reads and diffs well.
    enum class Lines { kOne, kElementEach };

    /// Values. Inside an object each follows its key(); inside an array the writer separates
    /// them. A document is one value at the top level, ended by endDocument(). A value in an
    /// object without its key, a key outside an object, or an end of what is not open is a
    /// fault of the caller, which debug builds assert.
    JsonWriter& beginObject();
    JsonWriter& endObject();
    JsonWriter& beginArray(Lines lines = Lines::kOne);
    JsonWriter& endArray();
    /// The key of the next member of the object being written.
    JsonWriter& key(const char* name, std::size_t size);
    JsonWriter& key(const char* name);
    JsonWriter& key(const JsonKey& name);
    JsonWriter& text(const char* text, std::size_t size);
    JsonWriter& text(const char* text) { return this->text(text, std::strlen(text)); }
    JsonWriter& text(const std::string& text) { return this->text(text.data(), text.size()); }
    JsonWriter& integer(std::int64_t value);
    /// A number with at most 15 significant digits ("0.012"); one that is not finite as null.
    JsonWriter& number(double value);
    JsonWriter& boolean(bool value);
    JsonWriter& null();

    /// Ends the document with a line break and flushes it; every object and array is closed.
    void endDocument();
    /// Writes what the buffer holds to the stream (nothing to do for a text).
    void flush();

private:
    struct Level {
        bool object;
        bool elementLines;
        std::size_t members;  // values (in an object: keys) written so far
    };
    // The separator before a value; in an object its key placed it.
    void beforeValue() {
        if (mLevels.empty() || mLevels.back().object) return;
        Level& level = mLevels.back();
        if (level.members++ > 0) *mOut += ',';
        if (level.elementLines) *mOut += '\n';
    }
    // Whether the key to come is not the object's first, so a comma goes before it.
    bool afterMember() {
        assert(!mLevels.empty() && mLevels.back().object);
        return mLevels.back().members++ > 0;
    }
    JsonWriter& spill() {
        if (mFile != nullptr && mBuffer.size() >= kBufferBytes) flush();
        return *this;
    }

    static constexpr std::size_t kBufferBytes = std::size_t(64) << 10;
    std::FILE* mFile = nullptr;  // null when writing into a text
    std::string mBuffer;         // the stream's buffer
    std::string* mOut;           // the caller's text, or mBuffer
    std::vector<Level> mLevels;  // the objects and arrays open, outermost first
};

// Inline, since a document of a million rows makes these calls a dozen times a row.

inline JsonWriter& JsonWriter::key(const JsonKey& name) {
    // One append: the comma is the first byte of the key's text.
    if (afterMember()) mOut->append(name.mAfterMember);
    else mOut->append(name.mAfterMember, 1, std::string::npos);
    return *this;
}

inline JsonWriter& JsonWriter::text(const char* text, std::size_t size) {
    beforeValue();
    appendJsonText(*mOut, text, size, NotUtf8::kReplace);
    return spill();
}

inline JsonWriter& JsonWriter::boolean(bool value) {
    beforeValue();
    mOut->append(value ? "true" : "false", value ? 4 : 5);
    return spill();
}

inline JsonWriter& JsonWriter::null() {
    beforeValue();
    mOut->append("null", 4);
    return spill();
}
