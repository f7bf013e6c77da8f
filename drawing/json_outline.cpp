/*
 * Finds where JSON values end in a stream of bytes, without holding the whole stream. A source
 * hands over bytes in order, fill() appends them to a window, and peek() gives the byte at the
 * cursor, calling fill() once the cursor reaches the window's end. The skip methods move the
 * cursor by way of peek(); skipText() and skipContainer() first run over plain bytes with a lookup
 * table. Since fill() may slide or replace the buffer, pointers into it do not survive a peek(),
 * and keep() must be set before scanning a piece that is wanted whole.
 */
#include "json_outline.h"

#include <cerrno>
#include <cstring>

namespace {

// What a byte means to the scan, inside a text and outside one.
enum ByteClass : unsigned char { kPlain, kQuote, kBackslash, kOpen, kClose, kZero };

// Two tables, because a byte's meaning depends on where it stands: a bracket inside a text is
// plain, and a backslash matters only there. Bytes from 128 up are plain in both, so multi-byte
// UTF-8 characters are passed over.
struct ByteClasses {
    unsigned char inText[256];
    unsigned char outside[256];
    ByteClasses() {
        std::memset(inText, kPlain, sizeof inText);
        std::memset(outside, kPlain, sizeof outside);
        inText[static_cast<unsigned char>('"')] = kQuote;
        inText[static_cast<unsigned char>('\\')] = kBackslash;
        inText[0] = kZero;
        outside[static_cast<unsigned char>('"')] = kQuote;
        outside[static_cast<unsigned char>('[')] = kOpen;
        outside[static_cast<unsigned char>('{')] = kOpen;
        outside[static_cast<unsigned char>(']')] = kClose;
        outside[static_cast<unsigned char>('}')] = kClose;
        outside[0] = kZero;
    }
};
const ByteClasses kClasses;

bool isWhiteSpace(int c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool isNumberByte(int c) { return (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E'; }
bool isLetter(int c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

}  // namespace

bool FileSource::read(char* into, std::size_t size, std::size_t& got, std::string& problem) {
    got = std::fread(into, 1, size, mFile);
    // Bytes read before an error are still handed on; the error counts once a call gets nothing,
    // which would otherwise look like the end.
    if (got == 0 && std::ferror(mFile)) {
        problem = std::string("cannot read: ") + std::strerror(errno);
        return false;
    }
    return true;
}

bool FileSource::rewind(std::string& problem) {
    if (std::fseek(mFile, 0, SEEK_SET) != 0) {
        problem = std::string("cannot read: ") + std::strerror(errno);
        return false;
    }
    // The error flag is sticky: left set, it would turn a later plain end of file into a failure.
    std::clearerr(mFile);
    return true;
}

bool TextSource::read(char* into, std::size_t size, std::size_t& got, std::string&) {
    // mAt never passes mSize, so the subtraction cannot wrap. A text of 10 bytes read 4 at a time
    // gives 4, 4, 2 and then 0, which marks the end.
    got = size < mSize - mAt ? size : mSize - mAt;
    std::memcpy(into, mText + mAt, got);
    mAt += got;
    return true;
}

JsonOutline::JsonOutline(ByteSource& source, std::size_t windowBytes)
    : mSource(source),
      mBuffer(new char[windowBytes > 0 ? windowBytes : 1]),
      mCapacity(windowBytes > 0 ? windowBytes : 1) {}

bool JsonOutline::rewind() {
    if (!mSource.rewind(mProblem)) {
        mFailed = true;
        return false;
    }
    mLength = 0;
    mBase = mPos = mKeep = 0;
    mAtEnd = mFailed = false;
    return true;
}

bool JsonOutline::fill() {
    if (mAtEnd || mFailed) return false;
    if (mLength == mCapacity) {
        // Only the bytes before mKeep can go. With mBase 100 and mKeep 160, 60 bytes are dropped
        // and byte 160 becomes the window's first. mKeep must lie within the window, or these
        // subtractions wrap.
        const std::size_t kept = static_cast<std::size_t>(mKeep - mBase);
        if (kept > 0) {
            std::memmove(mBuffer.get(), mBuffer.get() + kept, mLength - kept);
            mLength -= kept;
            mBase = mKeep;
        } else {
            // One piece fills the window: make room for it.
            std::unique_ptr<char[]> larger(new char[mCapacity * 2]);
            std::memcpy(larger.get(), mBuffer.get(), mLength);
            mBuffer = std::move(larger);
            mCapacity *= 2;
        }
    }
    std::size_t got = 0;
    if (!mSource.read(mBuffer.get() + mLength, mCapacity - mLength, got, mProblem)) {
        mFailed = true;
        return false;
    }
    if (got == 0) {
        mAtEnd = true;
        return false;
    }
    mLength += got;
    return true;
}

int JsonOutline::peek() {
    // The unsigned cast below keeps byte values at 0 to 255, apart from the negative kEnd and
    // kFailed.
    while (mPos - mBase >= mLength) {
        if (!fill()) return mFailed ? kFailed : kEnd;
    }
    return static_cast<unsigned char>(mBuffer[mPos - mBase]);
}

int JsonOutline::skipWhiteSpace() {
    for (;;) {
        const int c = peek();
        if (!isWhiteSpace(c)) return c;
        advance();
    }
}

bool JsonOutline::skipIfNext(const char* bytes, std::size_t size) {
    const std::uint64_t start = mPos;
    const std::uint64_t kept = mKeep;
    mKeep = start;  // so that the window keeps them while more is read
    bool same = true;
    for (std::size_t i = 0; i < size && same; ++i) {
        same = peek() == static_cast<unsigned char>(bytes[i]);
        if (same) advance();
    }
    // Going back is possible only because mKeep held the bytes from start on in the window.
    if (!same) mPos = start;
    mKeep = kept < mBase ? mBase : kept;  // bytes before the window are gone
    return same;
}

bool JsonOutline::skipValue(std::int64_t& zeroAt) {
    const int c = peek();
    if (c < 0) {
        zeroAt = c;
        return false;
    }
    if (c == '"') return skipText(zeroAt);
    if (c == '[' || c == '{') return skipContainer(zeroAt);
    if (c == 0) {
        zeroAt = static_cast<std::int64_t>(mPos);
        return false;
    }
    if (isNumberByte(c)) {
        while (isNumberByte(peek())) advance();
    } else if (isLetter(c)) {
        while (isLetter(peek())) advance();
    } else {
        advance();
    }
    // The end of the source is a proper end for a number or word, so only a failure is reported
    // here.
    if (peek() == kFailed) {
        zeroAt = kFailed;
        return false;
    }
    return true;
}

bool JsonOutline::skipText(std::int64_t& zeroAt) {
    advance();  // the opening quote
    for (;;) {
        // Taken afresh in each round, since the peek() below may have moved mBase or the buffer.
        std::size_t at = static_cast<std::size_t>(mPos - mBase);
        const char* bytes = mBuffer.get();
        while (at < mLength && kClasses.inText[static_cast<unsigned char>(bytes[at])] == kPlain) ++at;
        mPos = mBase + at;
        const int c = peek();
        if (c < 0) {
            zeroAt = c;
            return false;
        }
        // The scan stopped at the end of the window and more was read: scan on.
        if (kClasses.inText[c] == kPlain) continue;
        advance();
        if (c == '"') return true;
        if (c == 0) {
            // The cursor is already past the zero byte, hence the step back.
            zeroAt = static_cast<std::int64_t>(mPos - 1);
            return false;
        }
        // A backslash: the next byte is escaped, whatever it is (a zero too is caught by it).
        const int escaped = peek();
        if (escaped < 0) {
            zeroAt = escaped;
            return false;
        }
        if (escaped == 0) {
            zeroAt = static_cast<std::int64_t>(mPos);
            return false;
        }
        advance();
    }
}

// Counts brackets instead of recursing, so deep nesting costs no stack. For {"a":[1]} depth goes
// 1, 2, 1, 0 and the cursor ends after the last brace. Kinds are not matched: [} also counts as
// closed, and is left for the JSON reader to refuse.
bool JsonOutline::skipContainer(std::int64_t& zeroAt) {
    std::size_t depth = 0;
    for (;;) {
        std::size_t at = static_cast<std::size_t>(mPos - mBase);
        const char* bytes = mBuffer.get();
        while (at < mLength && kClasses.outside[static_cast<unsigned char>(bytes[at])] == kPlain) ++at;
        mPos = mBase + at;
        const int c = peek();
        if (c < 0) {
            zeroAt = c;
            return false;
        }
        switch (kClasses.outside[c]) {
        case kQuote:
            // Texts are skipped as a whole, so that brackets inside them do not change the depth.
            if (!skipText(zeroAt)) return false;
            break;
        case kOpen:
            ++depth;
            advance();
            break;
        case kClose:
            advance();
            if (--depth == 0) return true;
            break;
        case kZero:
            zeroAt = static_cast<std::int64_t>(mPos);
            return false;
        default:
            // A plain byte gets here when the scan ran out of window and peek() read more.
            advance();
            break;
        }
    }
}
