// The one writer of orma's JSON documents: values written as they are made, by object, array
// and key calls, so that a document of a million rows is never held whole, as a tree or as one
// text. The writer places the commas and colons. Every text, keys included, is written by
// appendJsonText (host/drawing/json_text.h), the one escape of the project, with bytes that are
// not UTF-8 replaced by U+FFFD; numbers are written in decimal, as a compact serializer writes
// them, so that a document reads the same whichever of orma's commands wrote it.
//
// Output goes into a text the caller keeps (for what a command prints after a save, made before
// it since nothing may fail once the drawing is saved), to a standard stream, or into pieces
// (JsonPieces) that another writer places into its document. For a text or a stream it is
// gathered in a buffer of the writer's own, which goes on when it fills, at flush() and
// endDocument(), and when the writer ends: the text holds the document once the writer has
// flushed it. Pieces are written into directly. Write errors are the stream's, checked as for
// any output. A writer's end needs no memory.
// Throws std::bad_alloc only. Threads: one writer per thread.
#pragma once

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <deque>
#include <memory>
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

/// JSON that one writer writes for another to place whole into its document (an array whose
/// length the document gives before it), kept in the pieces the writer gave it, so that a long
/// one is never copied as it grows.
class JsonPieces {
public:
    /// Writes the pieces to `out`, in order.
    void print(std::FILE* out) const {
        for (const std::string& piece : mPieces) std::fwrite(piece.data(), 1, piece.size(), out);
    }

private:
    friend class JsonWriter;
    std::deque<std::string> mPieces;
};

class JsonWriter {
public:
    /// Appends to `text`, which must outlive the writer.
    explicit JsonWriter(std::string& text);
    /// Appends to `pieces`, which must outlive the writer.
    explicit JsonWriter(JsonPieces& pieces);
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
    /// A value written already as JSON by another writer, whose writer has ended, as it is.
    JsonWriter& json(const JsonPieces& value);
    /// The same, its pieces taken over (no copy) where this writer writes pieces too.
    JsonWriter& json(JsonPieces&& value);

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
        room(2);
        if (level.members++ > 0) *mAt++ = ',';
        if (level.elementLines) *mAt++ = '\n';
    }
    // Whether the key to come is not the object's first, so a comma goes before it.
    bool afterMember() {
        assert(!mLevels.empty() && mLevels.back().object);
        return mLevels.back().members++ > 0;
    }
    // Room for `bytes` more in the buffer.
    void room(std::size_t bytes) {
        if (static_cast<std::size_t>(mEnd - mAt) < bytes) makeRoom(bytes);
    }
    /// Gives the buffer's bytes to the text or the stream, and makes the buffer hold `bytes`
    /// at least.
    void makeRoom(std::size_t bytes);
    void put(const char* bytes, std::size_t size) {
        room(size);
        std::memcpy(mAt, bytes, size);
        mAt += size;
    }
    /// Gives `size` bytes to the text, the pieces or the stream.
    void write(const char* bytes, std::size_t size);
    /// A text that is not UTF-8, its bytes replaced.
    void replacedText(const char* text, std::size_t size);

    static constexpr std::size_t kBufferBytes = std::size_t(64) << 10;      // for a stream
    static constexpr std::size_t kTextBufferBytes = std::size_t(4) << 10;   // for a text
    std::FILE* mFile = nullptr;          // null when writing into a text or pieces
    std::string* mText = nullptr;        // the caller's text, else null
    JsonPieces* mPieces = nullptr;       // the caller's pieces, else null
    std::unique_ptr<char[]> mBuffer;     // for a stream or a text
    char* mStart = nullptr;         // the first byte not given on yet (the buffer's, or a piece's)
    char* mAt = nullptr;            // where the next byte goes
    char* mEnd = nullptr;           // the buffer's end
    std::vector<Level> mLevels;     // the objects and arrays open, outermost first
};

// Inline, since a document of a million rows makes these calls a dozen times a row.

inline JsonWriter& JsonWriter::key(const JsonKey& name) {
    // One copy: the comma is the first byte of the key's text.
    if (afterMember()) put(name.mAfterMember.data(), name.mAfterMember.size());
    else put(name.mAfterMember.data() + 1, name.mAfterMember.size() - 1);
    return *this;
}

inline JsonWriter& JsonWriter::text(const char* text, std::size_t size) {
    beforeValue();
    room(jsonTextRoom(size));
    if (char* end = writeJsonText(mAt, text, size)) mAt = end;
    else replacedText(text, size);
    return *this;
}

inline JsonWriter& JsonWriter::boolean(bool value) {
    beforeValue();
    if (value) put("true", 4);
    else put("false", 5);
    return *this;
}

inline JsonWriter& JsonWriter::null() {
    beforeValue();
    put("null", 4);
    return *this;
}
