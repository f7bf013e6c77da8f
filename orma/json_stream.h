// JSON text written as it is made: a document of a million rows goes out row by row through a
// buffer of its own, never as a tree or as one text. Texts are written exactly as the JSON
// library's serializer writes them (quote, backslash and control characters escaped, \b \f \n
// \r \t by their short forms, the others as \u00XX; other characters as they are), and bytes
// that are not UTF-8 are replaced by U+FFFD as that serializer replaces them.
// Threads: one stream per thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "text/json_text.h"

/// Appends `text` as a JSON string, quotes included; bytes that are not UTF-8 are replaced.
inline void appendJsonText(std::string& out, const char* text, std::size_t size) {
    appendJsonText(out, text, size, NotUtf8::kReplace);
}
inline void appendJsonText(std::string& out, const std::string& text) { appendJsonText(out, text.data(), text.size()); }

/// Writes to a standard stream, which stays the caller's. What is written goes out when the
/// buffer fills, at flush() and when the stream is destroyed; write errors are the FILE's, to
/// be checked as for any output. Throws std::bad_alloc only.
class JsonStream {
public:
    explicit JsonStream(std::FILE* out) : mOut(out) { mBuffer.reserve(kBufferBytes + 1024); }
    ~JsonStream() { flush(); }
    JsonStream(const JsonStream&) = delete;
    JsonStream& operator=(const JsonStream&) = delete;

    /// JSON text as it is: punctuation, keys already quoted, literals.
    JsonStream& raw(const char* text) {
        mBuffer += text;
        return spill();
    }
    JsonStream& raw(const std::string& text) {
        mBuffer += text;
        return spill();
    }
    /// A JSON string of `text`.
    JsonStream& text(const char* text, std::size_t size) {
        appendJsonText(mBuffer, text, size);
        return spill();
    }
    JsonStream& text(const std::string& text) { return this->text(text.data(), text.size()); }
    JsonStream& integer(std::int64_t value);
    JsonStream& boolean(bool value) { return raw(value ? "true" : "false"); }

    void flush();

private:
    static constexpr std::size_t kBufferBytes = std::size_t(64) << 10;
    JsonStream& spill() {
        if (mBuffer.size() >= kBufferBytes) flush();
        return *this;
    }
    std::FILE* mOut;
    std::string mBuffer;
};
