// Formatted assignment: a scan of the format foresees the size of the output, so that one block
// is reserved before the write and the write is done once.
#include "support/string.h"

#include <cstdio>
#include <cwchar>

#include "support/format_estimate.h"
#include "support/multibyte.h"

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

// The bounded write, on a copy of the list. It returns the length the whole output needs, also
// when it is cut: the C99 behaviour, which mingw-w64's own writer has and the Windows C
// runtime's vsnprintf lacks (it returns -1 there). Negative when the writer fails.
int writeFormatted(char* buffer, std::size_t size, const char* format, va_list arguments) {
    va_list copy;
    va_copy(copy, arguments);
#if defined(__MINGW32__)
    const int result = __mingw_vsnprintf(buffer, size, format, copy);
#else
    const int result = std::vsnprintf(buffer, size, format, copy);
#endif
    va_end(copy);
    return result;
}

// One conversion, from just after its '%': what it adds to the estimate. `at` moves past the
// conversion, but never past the terminating zero.
std::int64_t scanConversion(const char*& at, ArgumentWalk& walk) {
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
    switch (*at) {
        case 'h': narrow = true; ++at; break;
        case 'l': wide = true; ++at; break;
        case 'F': case 'L': case 'N': ++at; break;
        default: break;
    }

    const char conversion = *at;
    if (conversion == '\0') return estimate;
    at = stepCharacter(at);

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

}  // namespace

std::int64_t formatEstimate(const char* format, va_list arguments) {
    ArgumentWalk walk(arguments);
    std::int64_t estimate = 0;
    const char* at = format;
    while (*at != '\0') {
        if (*at != '%') {
            const char* next = stepCharacter(at);
            estimate += next - at;
            at = next;
        } else if (at[1] == '%') {
            estimate += 1;
            at += 2;
        } else {
            ++at;
            estimate = clampEstimate(estimate + scanConversion(at, walk));
        }
    }
    return estimate;
}

void SkString::assignFormatted(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    assignFormattedList(format, arguments);
    va_end(arguments);
}

void SkString::assignFormattedList(const char* format, va_list arguments) {
    const std::int64_t estimate = formatEstimate(format, arguments);
    // No block holds that much: fail as an exhausted heap would, before anything changes.
    if (estimate > kLongestText) return;
    char* buffer = reserveForWrite(estimate > 0 ? static_cast<std::int32_t>(estimate) : 0);
    if (buffer == nullptr) return;

    if (isSharedEmpty(header())) {
        // The scan foresaw nothing; the shared empty representation must not be written, so
        // the output is measured first and, when there is any, given a block of its own.
        const int needed = writeFormatted(nullptr, 0, format, arguments);
        if (needed <= 0) return;
        buffer = reserveForWrite(needed);
        if (buffer == nullptr) return;
    }

    std::int32_t capacity = header()->capacity;
    int written = writeFormatted(buffer, static_cast<std::size_t>(capacity) + 1, format, arguments);
    if (written > capacity) {
        // Output the scan did not foresee: grow to its length and write again. When that block
        // cannot be had, the text stays cut at the block reserved.
        if (char* grown = reserveForWrite(written)) {
            buffer = grown;
            capacity = header()->capacity;
            written = writeFormatted(buffer, static_cast<std::size_t>(capacity) + 1, format,
                                     arguments);
        }
    }
    if (written < 0) buffer[0] = '\0';
    endWrite(-1);
}
