// The outline of a JSON text read as it streams by: the bytes come through a window that holds
// only what is being looked at, and the outline finds where each value ends (strings, escapes
// and brackets followed, nothing else parsed), so that a drawing of any size is read in pieces
// of the size of its objects. What lies inside a piece is the JSON readers' (json_pieces.h).
// Internal to the drawing library. Threads: one outline per thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

/// Where a document's bytes come from, in order.
class ByteSource {
public:
    virtual ~ByteSource() = default;
    /// Up to `size` more bytes into `into`; `got` is 0 at the end. False, with `problem` ("cannot
    /// read: ..."), when reading fails.
    virtual bool read(char* into, std::size_t size, std::size_t& got, std::string& problem) = 0;
    /// Starts again at the first byte. False, with `problem`, when that cannot be done.
    virtual bool rewind(std::string& problem) = 0;
};

/// The bytes of an open file; the file stays the caller's.
class FileSource : public ByteSource {
public:
    explicit FileSource(std::FILE* file) : mFile(file) {}
    bool read(char* into, std::size_t size, std::size_t& got, std::string& problem) override;
    bool rewind(std::string& problem) override;

private:
    std::FILE* mFile;
};

/// The bytes of a text in memory, which must outlive the source.
class TextSource : public ByteSource {
public:
    TextSource(const char* text, std::size_t size) : mText(text), mSize(size) {}
    bool read(char* into, std::size_t size, std::size_t& got, std::string& problem) override;
    bool rewind(std::string&) override {
        mAt = 0;
        return true;
    }

private:
    const char* mText;
    std::size_t mSize;
    std::size_t mAt = 0;
};

/// A cursor over a source with the bytes around it. Positions are offsets from the first byte
/// of the source. The bytes from the kept position to the end of what was read stay in memory,
/// so that a piece found is there whole to be parsed.
class JsonOutline {
public:
    /// What the byte at the cursor is: a byte 0 to 255, or one of these.
    static constexpr int kEnd = -1;     // no more bytes
    static constexpr int kFailed = -2;  // the source failed: problem() says why

    /// The window starts at this size and doubles only for a piece that does not fit.
    static constexpr std::size_t kDefaultWindowBytes = std::size_t(1) << 20;

    /// `windowBytes` (at least 1) is the window's first size.
    explicit JsonOutline(ByteSource& source, std::size_t windowBytes = kDefaultWindowBytes);

    /// Back to the first byte of the source, with nothing kept.
    bool rewind();

    std::uint64_t position() const { return mPos; }
    /// The byte at the cursor, reading more when needed.
    int peek();
    /// Moves past the byte at the cursor (which peek() gave).
    void advance() { ++mPos; }
    /// Skips white space; the byte after it, as peek() gives it.
    int skipWhiteSpace();
    /// Moves past the `size` bytes at the cursor when they are `bytes`; otherwise stays. Bytes
    /// kept before the cursor may be dropped meanwhile.
    bool skipIfNext(const char* bytes, std::size_t size);

    /// From the cursor, at the first byte of a value, moves to the byte after its end: a text to
    /// its closing quote, an array or object to its closing bracket, a number over its
    /// characters, a word over its letters; anything else is one byte. Nothing inside is
    /// checked but that it holds no zero byte. False at the end of the source (`zeroAt` kEnd)
    /// or at a zero byte (`zeroAt` its position), or when the source fails (kFailed).
    bool skipValue(std::int64_t& zeroAt);

    /// Bytes from `from` on are kept in memory until keep() is called again.
    void keep(std::uint64_t from) { mKeep = from; }
    /// The bytes from `from` on, which must be kept and read already.
    const char* at(std::uint64_t from) const { return mBuffer.get() + (from - mBase); }

    const std::string& problem() const { return mProblem; }

private:
    /// Reads more into the window, keeping what must be kept; false at the end or on failure.
    bool fill();
    bool skipText(std::int64_t& zeroAt);
    bool skipContainer(std::int64_t& zeroAt);

    ByteSource& mSource;
    std::unique_ptr<char[]> mBuffer;
    std::size_t mCapacity;
    std::size_t mLength = 0;   // bytes in the window
    std::uint64_t mBase = 0;   // position of the window's first byte
    std::uint64_t mPos = 0;
    std::uint64_t mKeep = 0;
    bool mAtEnd = false;
    bool mFailed = false;
    std::string mProblem;
};
