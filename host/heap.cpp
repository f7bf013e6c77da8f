#include "host/heap.h"

#include <atomic>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <string>
#include <unordered_set>
#include <vector>

namespace {

// Lies in front of every block handed out. Its size is a multiple of the strictest scalar
// alignment, so the block after it is aligned as malloc aligns (at least 8 bytes everywhere
// this host runs).
struct alignas(alignof(std::max_align_t)) BlockHeader {
    std::uint32_t size;  // bytes asked for
};
static_assert(sizeof(BlockHeader) % alignof(std::max_align_t) == 0, "blocks stay aligned");
static_assert(sizeof(BlockHeader) >= 8, "blocks are at least 8-byte aligned");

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

    // The blocks handed out and not yet freed. freeMem consults it before it reads a block's
    // header, so a null, foreign or already freed pointer is refused without being touched.
    std::mutex liveMutex;
    std::unordered_set<void*> live;

    std::atomic<std::int64_t> liveBlocks{0};
    std::atomic<std::int64_t> liveBytes{0};
    std::atomic<std::int64_t> allocations{0};
    std::atomic<std::int64_t> frees{0};
    std::atomic<std::int64_t> refusedAllocations{0};
    std::atomic<std::int64_t> badFrees{0};

    // Failure injection: the call number (counted from the last failAllocation) that fails,
    // 0 for none, and whether every later call fails too.
    std::atomic<std::int64_t> callsSinceInjection{0};
    std::atomic<std::int64_t> failAt{0};
    std::atomic<bool> failAllAfter{false};

    void* refuse() {
        refusedAllocations.fetch_add(1, std::memory_order_relaxed);
        return nullptr;
    }
};

OxHeap::OxHeap(const char* name) : m(new Impl) {
    m->name = name != nullptr ? name : "";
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
    if (!m->live.empty()) {
        std::fprintf(stderr, "OxHeap \"%s\": %lu block(s) still live at destruction, given back\n",
                     m->name.c_str(), static_cast<unsigned long>(m->live.size()));
        std::fflush(stderr);
        for (void* block : m->live) std::free(headerOf(block));
    }
    delete m;
}

void* OxHeap::allocMem(std::uint32_t size) {
    const std::int64_t call = m->callsSinceInjection.fetch_add(1, std::memory_order_relaxed) + 1;
    const std::int64_t failAt = m->failAt.load(std::memory_order_relaxed);
    if (failAt > 0 &&
        (call == failAt || (call > failAt && m->failAllAfter.load(std::memory_order_relaxed)))) {
        return m->refuse();
    }

    const std::size_t total = static_cast<std::size_t>(size) + sizeof(BlockHeader);
    if (total < size) return m->refuse();  // a 32-bit size_t wrapped
    auto* header = static_cast<BlockHeader*>(std::malloc(total));
    if (header == nullptr) return m->refuse();
    header->size = size;
    void* block = header + 1;
    try {
        std::lock_guard<std::mutex> lock(m->liveMutex);
        m->live.insert(block);
    } catch (const std::bad_alloc&) {
        std::free(header);
        return m->refuse();
    }
    m->liveBlocks.fetch_add(1, std::memory_order_relaxed);
    m->liveBytes.fetch_add(size, std::memory_order_relaxed);
    m->allocations.fetch_add(1, std::memory_order_relaxed);
    return block;
}

int OxHeap::freeMem(void* block) {
    bool held = false;
    if (block != nullptr) {
        std::lock_guard<std::mutex> lock(m->liveMutex);
        held = m->live.erase(block) == 1;
    }
    if (!held) {
        m->badFrees.fetch_add(1, std::memory_order_relaxed);
        return -1;
    }
    BlockHeader* header = headerOf(block);
    m->liveBlocks.fetch_sub(1, std::memory_order_relaxed);
    m->liveBytes.fetch_sub(header->size, std::memory_order_relaxed);
    m->frees.fetch_add(1, std::memory_order_relaxed);
    std::free(header);
    return 0;
}

const char* OxHeap::name() const { return m->name.c_str(); }

OxHeap::Stats OxHeap::stats() const {
    Stats s;
    s.liveBlocks = m->liveBlocks.load(std::memory_order_relaxed);
    s.liveBytes = m->liveBytes.load(std::memory_order_relaxed);
    s.allocations = m->allocations.load(std::memory_order_relaxed);
    s.frees = m->frees.load(std::memory_order_relaxed);
    s.refusedAllocations = m->refusedAllocations.load(std::memory_order_relaxed);
    s.badFrees = m->badFrees.load(std::memory_order_relaxed);
    return s;
}

void OxHeap::failAllocation(std::int64_t nth, bool andAllAfter) {
    m->failAt.store(0, std::memory_order_relaxed);
    m->callsSinceInjection.store(0, std::memory_order_relaxed);
    m->failAllAfter.store(andAllAfter, std::memory_order_relaxed);
    m->failAt.store(nth > 0 ? nth : 0, std::memory_order_relaxed);
}

std::int64_t OxHeap::allocationCallsSinceInjection() const {
    return m->callsSinceInjection.load(std::memory_order_relaxed);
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
