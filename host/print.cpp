#include "host/print.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <new>
#include <string>

namespace {

struct PrintTarget {
    OxPrintSink sink = nullptr;
    void* context = nullptr;
};

// Made in static storage on first use, so that printing allocates nothing, and never destroyed,
// so that modules that print during process tear-down still find it.
template <class T>
T& everlasting() {
    alignas(T) static unsigned char storage[sizeof(T)];
    static T* const object = new (storage) T();
    return *object;
}

// Guards the sink and its context as one pair.
std::mutex& targetMutex() { return everlasting<std::mutex>(); }

PrintTarget& target() { return everlasting<PrintTarget>(); }

// Short texts, which is what modules print, are formatted here without allocating, so that a
// message still comes out when memory has run out.
constexpr std::size_t kShortText = 256;

// The formatted text: in `small` when it fits there, else in `large`. Null when the format
// cannot be applied or a long text finds no memory.
const char* formatText(char (&small)[kShortText], std::string& large, std::size_t& length, const char* format,
                       va_list args) {
    if (format == nullptr) return nullptr;
    va_list again;
    va_copy(again, args);
    const int written = std::vsnprintf(small, sizeof small, format, args);
    const char* text = nullptr;
    if (written >= 0) {
        length = static_cast<std::size_t>(written);
        if (length < sizeof small) {
            text = small;
        } else {
            try {
                large.resize(length + 1);
                std::vsnprintf(&large[0], large.size(), format, again);
                large.resize(length);
                text = large.c_str();
            } catch (const std::bad_alloc&) {
                text = nullptr;
            }
        }
    }
    va_end(again);
    return text;
}

}  // namespace

int oxutPrintf(const char* format, ...) {
    char small[kShortText];
    std::string large;
    std::size_t length = 0;
    va_list args;
    va_start(args, format);
    const char* text = formatText(small, large, length, format, args);
    va_end(args);
    if (text == nullptr) return -1;

    PrintTarget current;
    {
        std::lock_guard<std::mutex> lock(targetMutex());
        current = target();
    }
    // The sink runs outside the lock, so that it may print or swap the sink itself.
    if (current.sink != nullptr) {
        current.sink(text, current.context);
    } else {
        std::fwrite(text, 1, length, stdout);
        std::fflush(stdout);
    }
    return static_cast<int>(length);
}

OxPrintSink oxutSetPrintSink(OxPrintSink sink, void* context, void** previousContext) {
    std::lock_guard<std::mutex> lock(targetMutex());
    PrintTarget& current = target();
    const OxPrintSink previous = current.sink;
    if (previousContext != nullptr) *previousContext = current.context;
    current.sink = sink;
    current.context = sink != nullptr ? context : nullptr;
    return previous;
}

void oxrx_abort(const char* format, ...) {
    char small[kShortText];
    std::string large;
    std::size_t length = 0;
    va_list args;
    va_start(args, format);
    const char* text = formatText(small, large, length, format, args);
    va_end(args);
    if (text == nullptr) text = length > 0 ? small : "(no message)";  // cut where memory ran out
    std::fprintf(stderr, "fatal: %s\n", text);
    std::fflush(stderr);
    std::abort();
}
