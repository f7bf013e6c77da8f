#include "support/string.h"

#include <cstring>

#include "atomic_count.h"
#include "support/heap.h"
#include "support/multibyte.h"

namespace {

// The shared empty representation: a header no string counts, directly followed by the zero
// byte that empty strings point at. It is const, so it lies in read-only memory and a stray
// write faults at once instead of corrupting every empty string.
struct SharedEmptyBlock {
    SkStringData header;
    char zero;
};
static_assert(offsetof(SharedEmptyBlock, zero) == sizeof(SkStringData),
              "the zero byte directly follows the header");

const SharedEmptyBlock sharedEmpty = {{-1, 0, 0}, '\0'};

// `chars` is writable in type only: nothing writes through it while it points here.
char* sharedEmptyText() { return const_cast<char*>(&sharedEmpty.zero); }

// With a signed 32-bit length, header + length + 1 always fits allocMem's 32-bit size.
static_assert(sizeof(SkStringData) + static_cast<unsigned long long>(INT32_MAX) + 1 <= UINT32_MAX,
              "every block size fits 32 bits");

}  // namespace

bool SkString::isSharedEmpty(const SkStringData* header) {
    // Capacity first: a real block always has capacity above 0, so its count, which other
    // threads may be changing, is never read here.
    return header->capacity == 0 && header->textLength == 0 && header->refCount == -1;
}

const SkStringData* SkString::sharedEmptyData() { return &sharedEmpty.header; }

bool SkString::isShared() const {
    SkStringData* const current = header();
    return !isSharedEmpty(current) && atomicRead(&current->refCount) > 1;
}

std::int32_t SkString::lengthOf(const char* text) { return textByteLength(text); }

bool SkString::allocateBuffer(std::int32_t length) {
    if (length == 0) {
        chars = sharedEmptyText();
        return true;
    }
    if (length < 0) return false;
    const auto size = static_cast<std::uint32_t>(sizeof(SkStringData) + length + 1u);
    auto* block = static_cast<SkStringData*>(skHeap.allocMem(size));
    if (block == nullptr) return false;
    block->refCount = 1;
    block->textLength = length;
    block->capacity = length;
    block->text()[length] = '\0';
    chars = block->text();
    return true;
}

void SkString::releaseData(SkStringData* header) {
    if (isSharedEmpty(header)) return;
    // The decision rests on the value the decrement itself returned: another owner may let go
    // on another thread at the same time, and exactly one of the two sees 0.
    if (atomicDecrement(&header->refCount) <= 0) skHeap.freeMem(header);
}

void SkString::dropBuffer() {
    if (isSharedEmpty(header())) return;
    releaseData(header());
    chars = sharedEmptyText();
}

// The new block is taken before the old one is let go of, so that a refused allocation leaves
// the string as it was. The old block is handed back unreleased because the text about to be
// stored may lie in it (a string assigned its own text while a co-owner lets go on another
// thread).
bool SkString::prepareOverwrite(std::int32_t length, SkStringData** previous) {
    SkStringData* const current = header();
    *previous = nullptr;
    if (!isShared() && length <= current->capacity) return true;
    if (!allocateBuffer(length)) return false;
    *previous = current;
    return true;
}

bool SkString::assignCharacters(std::int32_t length, const char* source) {
    if (length < 0) return false;
    SkStringData* previous = nullptr;
    if (!prepareOverwrite(length, &previous)) return false;
    if (!isSharedEmpty(header())) {
        // memmove: the source may be this string's own text, overlapping its new place.
        if (length > 0) std::memmove(chars, source, static_cast<std::size_t>(length));
        header()->textLength = length;
        chars[length] = '\0';
    }
    if (previous != nullptr) releaseData(previous);
    return true;
}

bool SkString::makeUnique() {
    if (!isShared()) return true;
    SkStringData* const current = header();
    const std::int32_t length = current->textLength;
    if (!allocateBuffer(length)) return false;
    if (length > 0) std::memcpy(chars, current->text(), static_cast<std::size_t>(length) + 1);
    releaseData(current);
    return true;
}

char* SkString::reserveForWrite(std::int32_t minimumLength) {
    SkStringData* const current = header();
    if (!isShared() && minimumLength <= current->capacity) return chars;
    const std::int32_t length = current->textLength;
    if (!allocateBuffer(minimumLength > length ? minimumLength : length)) return nullptr;
    if (!isSharedEmpty(header())) {
        // The zero comes along even for an empty text, so the new block holds a valid text.
        std::memcpy(chars, current->text(), static_cast<std::size_t>(length) + 1);
        header()->textLength = length;
    }
    releaseData(current);
    return chars;
}

void SkString::endWrite(std::int32_t newLength) {
    if (!makeUnique()) return;
    SkStringData* const current = header();
    if (isSharedEmpty(current)) return;  // nothing was written, and nothing may be
    if (newLength == -1) {
        // The writer's text ends inside the block; the last byte makes sure of it.
        chars[current->capacity] = '\0';
        newLength = lengthOf(chars);
    }
    current->textLength = newLength;
    chars[newLength] = '\0';
}

SkString::SkString() : chars(sharedEmptyText()) {}

SkString::SkString(const char* text) : chars(sharedEmptyText()) { *this = text; }

SkString::SkString(const SkString& other) : chars(sharedEmptyText()) { *this = other; }

SkString::~SkString() { releaseData(header()); }

SkString& SkString::operator=(const char* text) {
    (void)assign(text);
    return *this;
}

bool SkString::assign(const char* text) {
    const std::int32_t length = lengthOf(text);
    // The common case, a string that holds no block taking a text (every text a read decodes):
    // a new block and one copy, with nothing to reuse and nothing to let go of.
    if (length > 0 && isSharedEmpty(header())) {
        if (!allocateBuffer(length)) return false;
        std::memcpy(chars, text, static_cast<std::size_t>(length));
        return true;
    }
    return assignCharacters(length, text);
}

SkString& SkString::operator=(const SkString& other) {
    if (chars == other.chars) return *this;
    SkStringData* const source = other.header();
    if (isSharedEmpty(source)) {
        assignCharacters(0, source->text());
        return *this;
    }
    dropBuffer();
    chars = other.chars;
    atomicIncrement(&source->refCount);
    return *this;
}
