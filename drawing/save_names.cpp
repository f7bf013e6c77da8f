#include "drawing/save_names.h"

#include <atomic>
#include <chrono>
#include <exception>
#include <random>

namespace {

constexpr std::size_t kStemBytes = 32;
constexpr std::size_t kUniqueDigits = 12;
constexpr const char kTemporarySuffix[] = ".saving";

std::string hex(std::uint64_t value, int digits) {
    static const char kDigits[] = "0123456789abcdef";
    std::string text(static_cast<std::size_t>(digits), '0');
    for (int i = digits - 1; i >= 0; --i, value >>= 4) text[static_cast<std::size_t>(i)] = kDigits[value & 0xF];
    return text;
}

// FNV-1a: small, and the same in every build and on every platform.
std::uint64_t nameHash(const std::string& name) {
    std::uint64_t hash = 0xcbf29ce484222325ULL;
    for (char c : name) {
#if defined(_WIN32)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
#endif
        hash ^= static_cast<unsigned char>(c);
        hash *= 0x100000001b3ULL;
    }
    return hash;
}

// ".<stem>~<hash>": what every name made for the drawing starts with.
std::string prefix(const std::string& drawingName) {
    std::size_t stem = drawingName.size() < kStemBytes ? drawingName.size() : kStemBytes;
    // Not inside a UTF-8 sequence: back up over continuation bytes to the start of a character.
    if (stem < drawingName.size())
        while (stem > 0 && (static_cast<unsigned char>(drawingName[stem]) & 0xC0) == 0x80) --stem;
    return "." + drawingName.substr(0, stem) + "~" + hex(nameHash(drawingName), 16);
}

bool isLowerHex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }

}  // namespace

std::string lockFileName(const std::string& drawingName) { return prefix(drawingName) + ".lock"; }

std::string temporaryFileName(const std::string& drawingName, std::uint64_t unique) {
    return prefix(drawingName) + "." + hex(unique, static_cast<int>(kUniqueDigits)) + kTemporarySuffix;
}

bool isTemporaryFileName(const std::string& candidate, const std::string& drawingName) {
    const std::string start = prefix(drawingName) + ".";
    const std::size_t suffixLength = sizeof kTemporarySuffix - 1;
    if (candidate.size() != start.size() + kUniqueDigits + suffixLength) return false;
    if (candidate.compare(0, start.size(), start) != 0) return false;
    for (std::size_t i = start.size(); i < start.size() + kUniqueDigits; ++i)
        if (!isLowerHex(candidate[i])) return false;
    return candidate.compare(start.size() + kUniqueDigits, suffixLength, kTemporarySuffix) == 0;
}

std::uint64_t newTemporaryNumber() {
    static std::atomic<std::uint64_t> calls{0};
    std::uint64_t seed = calls.fetch_add(1) * 0x9e3779b97f4a7c15ULL;
    seed ^= static_cast<std::uint64_t>(std::chrono::high_resolution_clock::now().time_since_epoch().count());
    try {
        std::random_device device;
        seed ^= (static_cast<std::uint64_t>(device()) << 32) ^ device();
    } catch (const std::exception&) {
        // No source of randomness: the clock and the count of calls still differ.
    }
    // splitmix64's finaliser spreads every input bit over the whole number.
    seed = (seed ^ (seed >> 30)) * 0xbf58476d1ce4e5b9ULL;
    seed = (seed ^ (seed >> 27)) * 0x94d049bb133111ebULL;
    return seed ^ (seed >> 31);
}
