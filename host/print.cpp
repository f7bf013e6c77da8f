#include "host/print.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>

namespace {

struct PrintTarget {
    OxPrintSink sink = nullptr;
    void* context = nullptr;
};

// Guards the sink and its context as one pair. Never destroyed, so modules that print during
// process tear-down still find it.
std::mutex& targetMutex() {
    static std::mutex* const mutex = new std::mutex;
    return *mutex;
}

PrintTarget& target() {
    static PrintTarget* const current = new PrintTarget;
    return *current;
}

// The formatted text, or false when the format cannot be applied.
bool formatText(std::string& text, const char* format, va_list args) {
    if (format == nullptr) return false;
    char small[256];
    va_list again;
    va_copy(again, args);
    const int length = std::vsnprintf(small, sizeof small, format, args);
    if (length < 0) {
        va_end(again);
        return false;
    }
    if (static_cast<std::size_t>(length) < sizeof small) {
        text.assign(small, static_cast<std::size_t>(length));
    } else {
        text.resize(static_cast<std::size_t>(length) + 1);
        std::vsnprintf(&text[0], text.size(), format, again);
        text.resize(static_cast<std::size_t>(length));
    }
    va_end(again);
    return true;
}

}  // namespace

int oxutPrintf(const char* format, ...) {
    std::string text;
    va_list args;
    va_start(args, format);
    const bool formatted = formatText(text, format, args);
    va_end(args);
    if (!formatted) return -1;

    PrintTarget current;
    {
        std::lock_guard<std::mutex> lock(targetMutex());
        current = target();
    }
    // The sink runs outside the lock, so that it may print or swap the sink itself.
    if (current.sink != nullptr) {
        current.sink(text.c_str(), current.context);
    } else {
        std::fwrite(text.data(), 1, text.size(), stdout);
        std::fflush(stdout);
    }
    return static_cast<int>(text.size());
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
    std::string text;
    va_list args;
    va_start(args, format);
    if (!formatText(text, format, args)) text = "(no message)";
    va_end(args);
    std::fprintf(stderr, "fatal: %s\n", text.c_str());
    std::fflush(stderr);
    std::abort();
}
