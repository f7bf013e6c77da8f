// What the fuzz targets share: a reader that turns the fuzzer's bytes into values, the check
// that stops a run when a property fails, and the watch on skHeap that shows an input leaked no
// string block.
//
// A failed check prints what failed and aborts, so libFuzzer keeps the input as a crash and the
// replay program fails. One thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "host/heap.h"

/// Stops the run: prints `what` with its place, then aborts.
[[noreturn]] void fuzzFailure(const char* file, int line, const std::string& what);

#define FUZZ_CHECK(condition, what)                                              \
    do {                                                                         \
        if (!(condition)) fuzzFailure(__FILE__, __LINE__, std::string(#condition) + ": " + (what)); \
    } while (0)

/// The fuzzer's bytes, taken from the front. Past the end every value is 0, so a short input
/// still gives a whole (short) plan.
class FuzzInput {
public:
    FuzzInput(const std::uint8_t* data, std::size_t size) : at(data), end(data + size) {}

    bool empty() const { return at == end; }
    std::uint8_t byte() { return at == end ? 0 : *at++; }
    /// A value of T from the next sizeof(T) bytes (zeros past the end).
    template <class T>
    T value() {
        unsigned char bytes[sizeof(T)] = {};
        for (unsigned char& b : bytes) b = byte();
        T result;
        std::memcpy(&result, bytes, sizeof(T));
        return result;
    }
    /// A text of 0 to `longest` bytes; a zero byte becomes `instead`, so the text has no
    /// terminating zero inside it.
    std::string text(std::size_t longest, char instead = '0') {
        const std::size_t length = byte() % (longest + 1);
        std::string result;
        for (std::size_t i = 0; i < length && !empty(); ++i) {
            const char c = static_cast<char>(byte());
            result += c == '\0' ? instead : c;
        }
        return result;
    }

private:
    const std::uint8_t* at;
    const std::uint8_t* end;
};

/// Remembers skHeap's accounting when made; check() fails the run when live blocks differ or a
/// block was freed twice since then.
class HeapWatch {
public:
    explicit HeapWatch(const OxHeap& heap) : heap(heap), start(heap.stats()) {}
    void check(const char* after) const;
    /// Allocations made since the watch began.
    std::int64_t allocations() const { return heap.stats().allocations - start.allocations; }

private:
    const OxHeap& heap;
    OxHeap::Stats start;
};
