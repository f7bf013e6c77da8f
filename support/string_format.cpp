// Formatted assignment: a scan of the format foresees the size of the output, so that one block
// is reserved before the write and the write is done once.
#include "support/string.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>

#include "support/format_estimate.h"
#include "support/multibyte.h"
#include "support/runtime_format.h"

namespace {

// A string holds at most this many bytes of text (its counts are signed 32-bit).
constexpr std::int64_t kLongestText = INT32_MAX;
// The scan's sum is held inside this bound, whatever numbers the format and arguments hold:
// one conversion adds less than 2^40 (plus 2 per '#'), far from the 64-bit limit.
constexpr std::int64_t kEstimateBound = std::int64_t{1} << 62;
// A number written in the format counts up to here; anything larger cannot be formatted anyway.
constexpr std::int64_t kNumberBound = std::int64_t{1} << 32;

// The arguments walked in step with the scan. It has its own copy of the list, so the caller's
// list is not consumed.
class ArgumentWalk {
public:
    explicit ArgumentWalk(va_list arguments) { va_copy(list, arguments); }
    ~ArgumentWalk() { va_end(list); }
    ArgumentWalk(const ArgumentWalk&) = delete;
    ArgumentWalk& operator=(const ArgumentWalk&) = delete;

    int takeInt() { return va_arg(list, int); }
    double takeDouble() { return va_arg(list, double); }
    template <typename T>
    T* takePointer() {
        return va_arg(list, T*);
    }

private:
    va_list list;
};

// Steps over one character of the format. A lead byte directly followed by the terminating
// zero is one byte here and the step ends on the zero, however far the runtime would step.
const char* stepCharacter(const char* at) {
    if (multibyteCharacterLength(at) > 1 && at[1] == '\0') return at + 1;
    return multibyteNextCharacter(at);
}

// The digits of a width or precision are '0' to '9' only. The C runtime's multibyte digit test
// is not asked: in single-byte code pages it also counts characters such as superscripts,
// which have no value a width could take.
bool isDigitAt(const char* at) { return *at >= '0' && *at <= '9'; }

// The decimal number that starts at `at` (0 when there is none); `at` moves past its digits.
std::int64_t readNumber(const char*& at) {
    std::int64_t number = 0;
    for (; isDigitAt(at); ++at) {
        if (number < kNumberBound) number = number * 10 + (*at - '0');
    }
    return number;
}

std::int64_t larger(std::int64_t a, std::int64_t b) { return a > b ? a : b; }

std::int64_t clampEstimate(std::int64_t estimate) {
    if (estimate > kEstimateBound) return kEstimateBound;
    if (estimate < -kEstimateBound) return -kEstimateBound;
    return estimate;
}

std::int64_t wideLength(const wchar_t* text) {
    return text == nullptr ? 0 : static_cast<std::int64_t>(std::wcslen(text));
}

#if !defined(_WIN32)
// The format as glibc's writer must read it to mean what the scan read: each conversion the
// scan knows gets the size letter that says so (the C library gives 'F', 'N', 'L' and 'l'
// other meanings, and 'S' with 'h' no narrow one); everything else is copied as it stands, so
// forms the scan does not know keep the writer's own meaning. On Windows the platform
// runtime's writer reads the format as the scan does, and the format is written as it is.
//
// Nothing is copied until a conversion must be written otherwise: a format that reads alike
// everywhere, as the module's own "%s - %s" does, is written as it is.
class WriterFormat {
public:
    explicit WriterFormat(const char* format) : source(format) {}
    ~WriterFormat() {
        if (text != nullptr && text != small) std::free(text);
    }
    WriterFormat(const WriterFormat&) = delete;
    WriterFormat& operator=(const WriterFormat&) = delete;

    /// The format to write with; null when the translation found no memory.
    const char* result() {
        if (failed) return nullptr;
        if (text == nullptr) return source;
        text[length] = '\0';
        return text;
    }
    /// The format's bytes from `from` to `to`, as they stand.
    void copy(const char* from, const char* to) {
        if (text == nullptr) return;  // not translating (yet): the bytes are the source's
        for (; from != to; ++from) text[length++] = *from;
    }
    /// A conversion, from `start` (its '%') to `modifier` (its size letter, or the conversion
    /// character when it has none), with its `size` letter ('\0': none) and its `conversion`
    /// character; `end` is just past it.
    void conversion(const char* start, const char* modifier, char size, char conversion, const char* end) {
        // Without a size letter only 'S' and 'C' read otherwise: the common case costs nothing.
        if (size == '\0' && conversion != 'S' && conversion != 'C') {
            copy(start, end);
            return;
        }
        char tail[4] = {};  // what follows the flags, width and precision in the writer's form
        switch (conversion) {
            case 's': case 'S':
                std::strcpy(tail, (conversion == 's' ? size != 'l' : size == 'h') ? "s" : "ls");
                break;
            case 'c': case 'C':
                std::strcpy(tail, (conversion == 'c' ? size != 'l' : size == 'h') ? "c" : "lc");
                break;
            case 'd': case 'i': case 'o': case 'u': case 'x': case 'X': case 'n':
                // An int whatever the letter; 'h' is kept, as both platforms print a short.
                tail[0] = size == 'h' ? 'h' : conversion;
                tail[1] = size == 'h' ? conversion : '\0';
                break;
            case 'e': case 'E': case 'f': case 'g': case 'G': case 'p':
                tail[0] = conversion;  // one double or one pointer, whatever the letter
                break;
            default:
                copy(start, end);  // not a conversion the scan knows: as it stands
                return;
        }
        const std::size_t tailLength = std::strlen(tail);
        const bool asItStands = static_cast<std::size_t>(end - modifier) == tailLength &&
                                std::memcmp(modifier, tail, tailLength) == 0;
        if (text == nullptr && asItStands) return;
        if (text == nullptr && !startTranslating(start)) return;
        copy(start, modifier);
        copy(tail, tail + tailLength);
    }

private:
    // Takes room for the whole translation, never more than one byte longer per conversion than
    // the format, and copies the format up to `upTo`.
    bool startTranslating(const char* upTo) {
        if (failed) return false;
        const std::size_t room = 2 * std::strlen(source) + 1;
        text = room <= sizeof small ? small : static_cast<char*>(std::malloc(room));
        if (text == nullptr) {
            failed = true;
            return false;
        }
        length = 0;
        copy(source, upTo);
        return true;
    }

    const char* source;
    char small[256];
    char* text = nullptr;
    std::size_t length = 0;
    bool failed = false;
};
#else
// On Windows the runtime's writer reads the format as the scan does: nothing to translate.
class WriterFormat {
public:
    explicit WriterFormat(const char* format) : text(format) {}
    const char* result() const { return text; }
    void copy(const char*, const char*) {}
    void conversion(const char*, const char*, char, char, const char*) {}

private:
    const char* text;
};
#endif

// One conversion, from just after its '%': what it adds to the estimate. `at` moves past the
// conversion, but never past the terminating zero. The conversion goes to `writer` as read.
std::int64_t scanConversion(const char*& at, ArgumentWalk& walk, WriterFormat* writer) {
    const char* const start = at - 1;
    std::int64_t estimate = 0;
    std::int64_t width = 0;
    for (;; ++at) {
        const char c = *at;
        if (c == '#') {
            estimate += 2;  // room for a "0x" or "0" prefix
        } else if (c == '*') {
            width = walk.takeInt();
        } else if (c != '-' && c != '+' && c != '0' && c != ' ') {
            break;
        }
    }
    if (width == 0) width = readNumber(at);

    std::int64_t precision = 0;  // 0: none
    if (*at == '.') {
        ++at;
        if (*at == '*') {
            precision = walk.takeInt();
            ++at;
        } else {
            precision = readNumber(at);
        }
    }

    bool narrow = false;
    bool wide = false;
    const char* const modifier = at;
    char size = '\0';
    switch (*at) {
        case 'h': narrow = true; size = *at++; break;
        case 'l': wide = true; size = *at++; break;
        case 'F': case 'L': case 'N': size = *at++; break;
        default: break;
    }

    const char conversion = *at;
    if (conversion == '\0') {
        if (writer != nullptr) writer->copy(start, at);
        return estimate;
    }
    at = stepCharacter(at);
    if (writer != nullptr) writer->conversion(start, modifier, size, conversion, at);

    std::int64_t item = 0;
    bool characterOrText = false;
    switch (conversion) {
        case 'c': case 'C':
            item = 2;
            walk.takeInt();
            characterOrText = true;
            break;
        case 's': case 'S':
            if (conversion == 's' ? !wide : narrow) {
                item = larger(textByteLength(walk.takePointer<const char>()), 1);
            } else {
                item = larger(wideLength(walk.takePointer<const wchar_t>()), 1);
            }
            characterOrText = true;
            break;
        case 'd': case 'i': case 'o': case 'u': case 'x': case 'X':
            item = larger(32, width + precision);
            walk.takeInt();
            break;
        case 'p':
            item = larger(32, width + precision);
            walk.takePointer<void>();
            break;
        case 'e': case 'E': case 'f': case 'g': case 'G':
            item = larger(128, width + precision);
            walk.takeDouble();
            break;
        case 'n':
            walk.takePointer<void>();
            break;
        default:
            break;
    }
    if (characterOrText) {
        if (precision != 0 && precision < item) item = precision;
        item = larger(item, width);
    }
    return estimate + item;
}

// The scan of the whole format: the estimate, and, to `writer` when one is given, the format
// as the writer must read it.
std::int64_t scanFormat(const char* format, va_list arguments, WriterFormat* writer) {
    ArgumentWalk walk(arguments);
    std::int64_t estimate = 0;
    const char* at = format;
    while (*at != '\0') {
        const char* const before = at;
        if (*at != '%') {
            at = stepCharacter(at);
            estimate += at - before;
            if (writer != nullptr) writer->copy(before, at);
        } else if (at[1] == '%') {
            estimate += 1;
            at += 2;
            if (writer != nullptr) writer->copy(before, at);
        } else {
            ++at;
            estimate = clampEstimate(estimate + scanConversion(at, walk, writer));
        }
    }
    return estimate;
}

}  // namespace

std::int64_t formatEstimate(const char* format, va_list arguments) {
    return scanFormat(format, arguments, nullptr);
}

int runtimeFormat(char* buffer, std::size_t size, const char* format, va_list arguments) {
    va_list copy;
    va_copy(copy, arguments);
#if defined(_WIN32)
    // The platform runtime's own writer, not mingw's: it cuts without the C99 answer (-1, or
    // exactly `size` with no terminating zero), so a cut output is measured apart.
    int result = size > 0 ? _vsnprintf(buffer, size, format, copy) : -1;
    va_end(copy);
    if (result >= 0 && static_cast<std::size_t>(result) < size) return result;
    if (size > 0) buffer[size - 1] = '\0';
    va_copy(copy, arguments);
    result = _vscprintf(format, copy);
#else
    const int result = std::vsnprintf(buffer, size, format, copy);
#endif
    va_end(copy);
    return result;
}

void SkString::assignFormatted(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    assignFormattedList(format, arguments);
    va_end(arguments);
}

void SkString::assignFormattedList(const char* format, va_list arguments) {
    WriterFormat writerFormat(format);
    const std::int64_t estimate = scanFormat(format, arguments, &writerFormat);
    const char* const written = writerFormat.result();
    // No room for the translated format, or no block holds that much: fail as an exhausted heap
    // would, before anything changes.
    if (written == nullptr || estimate > kLongestText) return;
    format = written;
    char* buffer = reserveForWrite(estimate > 0 ? static_cast<std::int32_t>(estimate) : 0);
    if (buffer == nullptr) return;

    if (isSharedEmpty(header())) {
        // The scan foresaw nothing; the shared empty representation must not be written, so
        // the output is measured first and, when there is any, given a block of its own.
        const int needed = runtimeFormat(nullptr, 0, format, arguments);
        if (needed <= 0) return;
        buffer = reserveForWrite(needed);
        if (buffer == nullptr) return;
    }

    std::int32_t capacity = header()->capacity;
    int length = runtimeFormat(buffer, static_cast<std::size_t>(capacity) + 1, format, arguments);
    if (length > capacity) {
        // Output the scan did not foresee: grow to its length and write again. When that block
        // cannot be had, the text stays cut at the block reserved.
        if (char* grown = reserveForWrite(length)) {
            buffer = grown;
            capacity = header()->capacity;
            length = runtimeFormat(buffer, static_cast<std::size_t>(capacity) + 1, format, arguments);
        }
    }
    if (length < 0) buffer[0] = '\0';
    endWrite(-1);
}
