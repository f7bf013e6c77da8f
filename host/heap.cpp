#include "host/heap.h"

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define OXHOST_ADDRESS_SANITIZER 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define OXHOST_ADDRESS_SANITIZER 1
#endif

// freeMem reads the stamp in front of whatever pointer it is given, which for a foreign pointer
// is memory the heap does not own. That read is the check itself, so the address sanitizer is
// told not to report it; every other access stays checked.
#if defined(OXHOST_ADDRESS_SANITIZER)
#define OXHOST_NO_ADDRESS_CHECK __attribute__((no_sanitize("address")))
#else
#define OXHOST_NO_ADDRESS_CHECK
#endif

namespace {

// Lies in front of every block handed out. The live blocks of a heap form a doubly linked list
// through their headers, so that allocMem and freeMem link and unlink in constant time without
// allocating, and destruction finds the leftovers. `stamp` names the owning heap while the block
// is live and is cleared when it is given back. Its size is a multiple of the strictest scalar
// alignment, so the block after it is aligned as malloc aligns (at least 8 bytes everywhere this
// host runs).
struct alignas(alignof(std::max_align_t)) BlockHeader {
    BlockHeader* previous;
    BlockHeader* next;
    std::uintptr_t stamp;
    std::uint32_t size;  // bytes asked for
};
static_assert(sizeof(BlockHeader) % alignof(std::max_align_t) == 0, "blocks stay aligned");
static_assert(alignof(BlockHeader) >= 8, "blocks are at least 8-byte aligned");

// Every block starts at least this aligned; a pointer that does not cannot be one.
constexpr std::uintptr_t kBlockAlignment = 8;
static_assert(kBlockAlignment % alignof(std::uintptr_t) == 0, "a stamp can be read in front of an aligned pointer");

// Mixed into the owner's address, so that a stamp is not a value that ordinary data (a null, a
// small number, a pointer) holds by chance.
constexpr std::uintptr_t kStampKey = static_cast<std::uintptr_t>(0x9E3779B97F4A7C15ull);

BlockHeader* headerOf(void* block) { return static_cast<BlockHeader*>(block) - 1; }

// The host's list of live heaps. Never destroyed: a module's heap may be destroyed after this
// file's statics would be.
struct HeapList {
    std::mutex mutex;
    std::vector<OxHeap*> heaps;
};

HeapList& heapList() {
    static HeapList* const list = new HeapList;
    return *list;
}

}  // namespace

struct OxHeap::Impl {
    std::string name;

    // Guards everything below. One short critical section per allocMem and freeMem, with no
    // allocation inside it.
    mutable std::mutex mutex;
    BlockHeader* first = nullptr;  // the live blocks, newest first
    std::uintptr_t stamp = 0;      // what the headers of this heap's live blocks hold

    Stats stats{};
    // Failure injection: the call number (counted from the last failAllocation) that fails, 0
    // for none, and whether every later call fails too.
    std::int64_t callsSinceInjection = 0;
    std::int64_t failAt = 0;
    bool failAllAfter = false;

    /// Counts one allocMem call; true when an injected failure refuses it.
    bool injectionRefuses() {
        const std::int64_t call = ++callsSinceInjection;
        return failAt > 0 && (call == failAt || (call > failAt && failAllAfter));
    }

    void link(BlockHeader* header, std::uint32_t size) {
        header->previous = nullptr;
        header->next = first;
        header->stamp = stamp;
        header->size = size;
        if (first != nullptr) first->previous = header;
        first = header;
        ++stats.liveBlocks;
        stats.liveBytes += size;
        ++stats.allocations;
    }

    void unlink(BlockHeader* header) {
        header->stamp = 0;
        (header->previous != nullptr ? header->previous->next : first) = header->next;
        if (header->next != nullptr) header->next->previous = header->previous;
        --stats.liveBlocks;
        stats.liveBytes -= header->size;
        ++stats.frees;
    }

    /// True when `block` is a live block of this heap. A null or misaligned pointer is refused
    /// unread; any other is taken at its word: the stamp in front of it is read, so a pointer
    /// that is no heap's block must still have readable memory there.
    OXHOST_NO_ADDRESS_CHECK bool holdsLive(const void* block) const {
        if (block == nullptr || reinterpret_cast<std::uintptr_t>(block) % kBlockAlignment != 0)
            return false;
        // Found by address arithmetic alone: no header object is assumed where there may be none.
        const char* stampPlace = static_cast<const char*>(block) - sizeof(BlockHeader) + offsetof(BlockHeader, stamp);
        return *reinterpret_cast<const volatile std::uintptr_t*>(stampPlace) == stamp;
    }
};

OxHeap::OxHeap(const char* name) : m(new Impl) {
    m->name = name != nullptr ? name : "";
    m->stamp = reinterpret_cast<std::uintptr_t>(m) ^ kStampKey;
    HeapList& list = heapList();
    std::lock_guard<std::mutex> lock(list.mutex);
    list.heaps.push_back(this);
}

OxHeap::~OxHeap() {
    {
        HeapList& list = heapList();
        std::lock_guard<std::mutex> lock(list.mutex);
        for (auto it = list.heaps.begin(); it != list.heaps.end(); ++it) {
            if (*it == this) {
                list.heaps.erase(it);
                break;
            }
        }
    }
    if (m->first != nullptr) {
        std::fprintf(stderr, "OxHeap \"%s\": %lld block(s) still live at destruction, given back\n",
                     m->name.c_str(), static_cast<long long>(m->stats.liveBlocks));
        std::fflush(stderr);
        for (BlockHeader* header = m->first; header != nullptr;) {
            BlockHeader* next = header->next;
            header->stamp = 0;
            std::free(header);
            header = next;
        }
    }
    delete m;
}

void* OxHeap::allocMem(std::uint32_t size) {
    const std::size_t total = static_cast<std::size_t>(size) + sizeof(BlockHeader);
    // The memory is taken before the lock, so that the critical section stays short; a refused
    // call gives it back.
    auto* header = total < size ? nullptr : static_cast<BlockHeader*>(std::malloc(total));
    {
        std::lock_guard<std::mutex> lock(m->mutex);
        if (!m->injectionRefuses() && header != nullptr) {
            m->link(header, size);
            return header + 1;
        }
        ++m->stats.refusedAllocations;
    }
    std::free(header);
    return nullptr;
}

int OxHeap::freeMem(void* block) {
    {
        std::lock_guard<std::mutex> lock(m->mutex);
        if (!m->holdsLive(block)) {
            ++m->stats.badFrees;
            return -1;
        }
        m->unlink(headerOf(block));
    }
    std::free(headerOf(block));
    return 0;
}

const char* OxHeap::name() const { return m->name.c_str(); }

OxHeap::Stats OxHeap::stats() const {
    std::lock_guard<std::mutex> lock(m->mutex);
    return m->stats;
}

void OxHeap::failAllocation(std::int64_t nth, bool andAllAfter) {
    std::lock_guard<std::mutex> lock(m->mutex);
    m->callsSinceInjection = 0;
    m->failAllAfter = andAllAfter;
    m->failAt = nth > 0 ? nth : 0;
}

std::int64_t OxHeap::allocationCallsSinceInjection() const {
    std::lock_guard<std::mutex> lock(m->mutex);
    return m->callsSinceInjection;
}

OxHeap* OxHeap::find(const char* name) {
    if (name == nullptr) name = "";
    HeapList& list = heapList();
    std::lock_guard<std::mutex> lock(list.mutex);
    for (auto it = list.heaps.rbegin(); it != list.heaps.rend(); ++it) {
        if (std::strcmp((*it)->m->name.c_str(), name) == 0) return *it;
    }
    return nullptr;
}
