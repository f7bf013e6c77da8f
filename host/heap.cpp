#include "host/heap.h"

#include <atomic>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "host_controls/controls.h"

// glibc 2.32 and later say whether the process has a single thread.
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 32))
#include <sys/single_threaded.h>
#define OXHOST_KNOWS_SINGLE_THREADED 1
#endif

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define OXHOST_ADDRESS_SANITIZER 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define OXHOST_ADDRESS_SANITIZER 1
#endif

// freeMem reads the header in front of a pointer that lies in one of the heap's slabs, which
// for a block given back already is memory poisoned for the address sanitizer. That read is the
// check itself, so the sanitizer is told not to report it; every other access stays checked.
#if defined(__GNUC__)
#define OXHOST_NOINLINE __attribute__((noinline))
#else
#define OXHOST_NOINLINE
#endif

#if defined(OXHOST_ADDRESS_SANITIZER)
#include <sanitizer/asan_interface.h>
#define OXHOST_NO_ADDRESS_CHECK __attribute__((no_sanitize("address")))
#else
#define OXHOST_NO_ADDRESS_CHECK
#endif

namespace {

// Blocks that wait on a free list, and slab memory not handed out yet, are poisoned for the
// address sanitizer, so that a use after freeMem is still caught although the memory stays
// with the heap; a handed-out block is readable for exactly the bytes asked for.
#if defined(OXHOST_ADDRESS_SANITIZER)
void poison(const void* place, std::size_t bytes) { ASAN_POISON_MEMORY_REGION(place, bytes); }
void unpoison(const void* place, std::size_t bytes) { ASAN_UNPOISON_MEMORY_REGION(place, bytes); }
#else
void poison(const void*, std::size_t) {}
void unpoison(const void*, std::size_t) {}
#endif

// Asks for the line at `place` ahead of a write; never faults, also for null.
inline void prefetchForWrite(const void* place) {
#if defined(__GNUC__)
    __builtin_prefetch(place, 1);
#else
    (void)place;
#endif
}

// Every block is aligned for any scalar type, as malloc's are.
constexpr std::size_t kAlignment = alignof(std::max_align_t);

// Lies directly in front of every block handed out. `stamp` names the owning heap while the
// block is live and is cleared when it is given back.
struct BlockHeader {
    std::uint32_t stamp;
    std::uint32_t size;  // bytes asked for
};
static_assert(sizeof(BlockHeader) == 8, "a header is two 32-bit fields");
static_assert(kAlignment % sizeof(BlockHeader) == 0, "a header fits in front of an aligned block");

// Every block starts at least this aligned; a pointer that does not cannot be one.
constexpr std::uintptr_t kBlockAlignment = 8;
static_assert(kBlockAlignment % alignof(BlockHeader) == 0, "a stamp can be read in front of an aligned pointer");

// Mixed into the owner's address, so that a stamp is not a value that ordinary data (a null, a
// small number, a pointer) holds by chance; the top bit is always set, so that the size field
// the C allocator keeps in front of its own blocks never reads as one either.
constexpr std::uint32_t kStampKey = 0x9E3779B9u;
constexpr std::uint32_t kStampMark = 0x80000000u;
// Between the stamps of heaps made one after another: odd, so that serials give distinct stamps.
constexpr std::uint32_t kSerialStep = 0x2545F491u;

BlockHeader* headerOf(void* block) { return static_cast<BlockHeader*>(block) - 1; }
void* blockAfter(BlockHeader* header) { return header + 1; }

// Size classes: a block of up to kLargestClassed bytes is cut from a slab, in the smallest class
// that holds it. A block and its header together take (c + 1) * kClassStep bytes in class c, so
// every block of a slab lies as aligned as the first: class c holds (c + 1) * kClassStep - 8
// bytes (8, 24, 40, ... 264).
constexpr std::uint32_t kClassStep = 16;
constexpr std::uint32_t kLargestClassed = 256;
static_assert(kClassStep % kAlignment == 0, "every class keeps the blocks after it aligned");

constexpr bool isClassed(std::uint32_t size) { return size <= kLargestClassed; }
constexpr std::size_t classOf(std::uint32_t size) {
    return (size + kClassStep - sizeof(BlockHeader) - 1) / kClassStep;
}
/// Bytes from one block's header to the next one's, in a slab.
constexpr std::size_t strideOf(std::size_t sizeClass) { return (sizeClass + 1) * kClassStep; }
constexpr std::size_t kNumClasses = classOf(kLargestClassed) + 1;
static_assert(strideOf(classOf(kLargestClassed)) - sizeof(BlockHeader) >= kLargestClassed, "the largest class holds its size");
static_assert(strideOf(0) - sizeof(BlockHeader) >= sizeof(void*), "a waiting block holds its free-list link");

/// The next block on the free list `header` waits on, kept in the block's first bytes.
BlockHeader* nextWaiting(BlockHeader* header) {
    BlockHeader* next;
    std::memcpy(&next, blockAfter(header), sizeof next);
    return next;
}
void setNextWaiting(BlockHeader* header, BlockHeader* next) {
    std::memcpy(blockAfter(header), &next, sizeof next);
}

// A slab: this header, then blocks of one class cut from it front to back, the first at
// kFirstBlockHeader so that its block is aligned. The slabs of a heap form a list, so that
// destruction gives them back.
struct Slab {
    Slab* next;
    std::size_t sizeClass;  // of every block cut from it
};
constexpr std::size_t roundUp(std::size_t n, std::size_t to) { return (n + to - 1) / to * to; }
constexpr std::size_t kFirstBlockHeader = roundUp(sizeof(Slab) + sizeof(BlockHeader), kAlignment) - sizeof(BlockHeader);
constexpr std::size_t kSlabBytes = 64 * 1024;
static_assert(kFirstBlockHeader + strideOf(kNumClasses - 1) <= kSlabBytes, "a slab holds a block of every class");
// Slabs are found by the 64 KiB pages of the address space they lie in; as large as a slab, a
// page meets at most two slabs, and a slab lies in at most two pages.
constexpr unsigned kPageShift = 16;
static_assert(kSlabBytes == std::size_t{1} << kPageShift, "a page is as large as a slab");
std::uintptr_t pageOf(const void* place) { return reinterpret_cast<std::uintptr_t>(place) >> kPageShift; }

// A large block is taken from the system on its own, with its header in front of it; the
// header takes kLargePrefix bytes, so the block after it is aligned.
constexpr std::size_t kLargePrefix = roundUp(sizeof(BlockHeader), kAlignment);
std::size_t largeTotal(std::uint32_t size) { return kLargePrefix + static_cast<std::size_t>(size); }
char* largeAllocationOf(void* block) { return static_cast<char*>(block) - kLargePrefix; }

// A set of addresses with a value each, by open addressing (linear probing, removal by shifting
// back), for the heap to know its own memory without reading any memory it was handed: its
// slabs by their pages, its live large blocks by their addresses. It never allocates: a table
// that is full is grown by the caller with storage taken from the system outside the heap's
// lock (growInto). Key 0 marks a free place; no block or page of the heap has it.
class AddressTable {
public:
    struct Entry {
        std::uintptr_t key;
        void* value;
    };

    /// True when `more` entries fit, with the table at most half full.
    bool hasRoomFor(std::size_t more) const { return (used + more) * 2 <= capacity; }
    /// The capacity to grow to for `more` entries.
    std::size_t grownCapacity(std::size_t more) const {
        std::size_t grown = capacity == 0 ? 16 : capacity * 2;
        while ((used + more) * 2 > grown) grown *= 2;
        return grown;
    }
    std::size_t size() const { return capacity; }
    /// Moves every entry into `storage`, zeroed places for `places` (a power of two, larger than
    /// the capacity); the storage given up, for the caller to give back.
    Entry* growInto(Entry* storage, std::size_t places) {
        Entry* const old = entries;
        const std::size_t oldCapacity = capacity;
        entries = storage;
        capacity = places;
        used = 0;
        for (std::size_t i = 0; i < oldCapacity; ++i) {
            if (old[i].key != 0) insert(old[i].key, old[i].value);
        }
        return old;
    }
    /// Adds an entry; precondition: hasRoomFor(1). A key may be added more than once.
    void insert(std::uintptr_t key, void* value) {
        std::size_t i = placeOf(key);
        while (entries[i].key != 0) i = (i + 1) & (capacity - 1);
        entries[i] = Entry{key, value};
        ++used;
    }
    /// The first value of `key` that `accept` takes, or null.
    template <class Accept>
    void* find(std::uintptr_t key, Accept accept) const {
        if (capacity == 0) return nullptr;
        for (std::size_t i = placeOf(key); entries[i].key != 0; i = (i + 1) & (capacity - 1)) {
            if (entries[i].key == key && accept(entries[i].value)) return entries[i].value;
        }
        return nullptr;
    }
    /// Takes out the entry of `key` (added once); false when there is none.
    bool remove(std::uintptr_t key) {
        if (capacity == 0) return false;
        const std::size_t mask = capacity - 1;
        std::size_t hole = placeOf(key);
        while (entries[hole].key != key) {
            if (entries[hole].key == 0) return false;
            hole = (hole + 1) & mask;
        }
        // Every later entry of the run that its own place lets move fills the hole.
        for (std::size_t next = (hole + 1) & mask; entries[next].key != 0; next = (next + 1) & mask) {
            const std::size_t home = placeOf(entries[next].key);
            const bool staysAfterHole = hole <= next ? (hole < home && home <= next) : (hole < home || home <= next);
            if (staysAfterHole) continue;
            entries[hole] = entries[next];
            hole = next;
        }
        entries[hole] = Entry{0, nullptr};
        --used;
        return true;
    }
    template <class Visit>
    void forEach(Visit visit) const {
        for (std::size_t i = 0; i < capacity; ++i) {
            if (entries[i].key != 0) visit(entries[i].key, entries[i].value);
        }
    }
    /// The storage, for the owner to give back at its end.
    Entry* storage() const { return entries; }

private:
    std::size_t placeOf(std::uintptr_t key) const {
        // Blocks are aligned and pages consecutive: the low bits alone would crowd them together.
        std::uintptr_t mixed = key ^ (key >> 16);
        mixed *= static_cast<std::uintptr_t>(0x9E3779B97F4A7C15ull);
        mixed ^= mixed >> 15;
        return static_cast<std::size_t>(mixed) & (capacity - 1);
    }

    Entry* entries = nullptr;
    std::size_t capacity = 0;  // 0 or a power of two
    std::size_t used = 0;
};

// The lock of one heap. Its critical sections are a few dozen instructions that call nothing
// that can block, so a plain flag is enough: taking it free costs one atomic exchange and
// giving it back a plain store, where a mutex pays an atomic operation for each. A thread that
// finds it held spins on reading it, and after a while yields its core, so that a holder that
// was preempted gets to run.
//
// While the process has a single thread, nothing else can take the lock, so it is not taken
// (as the C library's own allocator and shared pointers do): that thread is the only one that
// could start another, and it starts none inside a critical section. Where the C library
// cannot tell, the lock is always taken.
class ShortLock {
public:
    /// Takes the lock; false when it was not needed, and then unlock() must not be called.
    bool lock() {
        if (processIsSingleThreaded()) return false;
        if (held.exchange(true, std::memory_order_acquire)) waitAndTake();
        return true;
    }
    void unlock() { held.store(false, std::memory_order_release); }

private:
    OXHOST_NOINLINE void waitAndTake() {
        do {
            for (int spins = 1; held.load(std::memory_order_relaxed); ++spins) {
                if (spins % kSpinsBeforeYield == 0) std::this_thread::yield();
            }
        } while (held.exchange(true, std::memory_order_acquire));
    }

    static bool processIsSingleThreaded() {
#if defined(OXHOST_KNOWS_SINGLE_THREADED)
        return __libc_single_threaded != 0;
#else
        return false;
#endif
    }

    static constexpr int kSpinsBeforeYield = 64;
    std::atomic<bool> held{false};
};

// Holds a heap's lock for its scope.
class LockHold {
public:
    explicit LockHold(ShortLock& lock) : lock(lock), taken(lock.lock()) {}
    ~LockHold() {
        if (taken) lock.unlock();
    }
    LockHold(const LockHold&) = delete;
    LockHold& operator=(const LockHold&) = delete;

private:
    ShortLock& lock;
    const bool taken;
};

// Holds a heap's lock for its scope, with room in `table` for `more` entries: a table that has
// none is grown first, its new storage taken from the system while the lock is let go, and the
// storage it gave up given back after the lock is let go at the end. `room` is false, with the
// lock held all the same, when the storage cannot be had.
class LockWithRoom {
public:
    LockWithRoom(ShortLock& lock, AddressTable& table, std::size_t more) : lock(lock) {
        for (;;) {
            taken = lock.lock();
            if (table.hasRoomFor(more)) {
                room = true;
                return;
            }
            const std::size_t places = table.grownCapacity(more);
            if (spare != nullptr && sparePlaces >= places) {
                surplus = table.growInto(spare, sparePlaces);
                spare = nullptr;
                room = true;
                return;
            }
            // Another thread may grow the table meanwhile; the next turn looks again.
            if (taken) lock.unlock();
            std::free(spare);
            sparePlaces = places;
            spare = static_cast<AddressTable::Entry*>(std::calloc(places, sizeof(AddressTable::Entry)));
            if (spare == nullptr) {
                taken = lock.lock();
                return;
            }
        }
    }
    ~LockWithRoom() {
        if (taken) lock.unlock();
        std::free(surplus);
        std::free(spare);
    }
    LockWithRoom(const LockWithRoom&) = delete;
    LockWithRoom& operator=(const LockWithRoom&) = delete;

    bool room = false;

private:
    ShortLock& lock;
    bool taken = false;
    AddressTable::Entry* spare = nullptr;  // new storage not used, when the table needed none after all
    std::size_t sparePlaces = 0;
    AddressTable::Entry* surplus = nullptr;  // what the table gave up
};

// Gives a block back to the system at the end of its scope: after a lock held in that scope.
struct FreeLater {
    void* block = nullptr;
    ~FreeLater() { std::free(block); }
};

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
    /// The state of `heap`.
    static Impl& of(const OxHeap& heap) { return *heap.m; }

    std::string name;

    // Guards everything below. One short critical section per allocMem and freeMem, with no
    // allocation inside it: a slab or a large block is taken from the system outside it.
    mutable ShortLock lock;
    std::uint32_t stamp = 0;  // what the headers of this heap's live blocks hold

    // Per size class: the freed blocks waiting for reuse (newest first, each holding the link to
    // the next), and the part of the newest slab of that class not cut yet.
    struct SizeClass {
        BlockHeader* waiting = nullptr;
        char* uncut = nullptr;
        char* slabEnd = nullptr;
    };
    SizeClass classes[kNumClasses];
    Slab* slabs = nullptr;  // every slab, newest first
    // What the heap knows its memory by, so that freeMem reads nothing it was not given by this
    // heap: every slab under each page it lies in, and every live large block by its address.
    AddressTable slabPages;
    AddressTable largeBlocks;

    Stats stats{};
    std::int64_t held = 0;  // bytes taken from the system and not given back
    // Failure injection: the call number (counted from the last oxutFailAllocation) that fails,
    // 0 for none, and whether every later call fails too.
    std::int64_t callsSinceInjection = 0;
    std::int64_t failAt = 0;
    bool failAllAfter = false;

    /// Counts one allocMem call; true when an injected failure refuses it.
    bool injectionRefuses() {
        const std::int64_t call = ++callsSinceInjection;
        return failAt > 0 && (call == failAt || (call > failAt && failAllAfter));
    }

    /// A block of `sizeClass` from its free list or its slab; null when both are used up.
    BlockHeader* takeClassed(std::size_t sizeClass) {
        SizeClass& c = classes[sizeClass];
        const std::size_t stride = strideOf(sizeClass);
        if (c.waiting != nullptr) {
            BlockHeader* header = c.waiting;
            unpoison(header, stride);
            c.waiting = nextWaiting(header);
            // A list left by a large collection lies far apart: the next block is asked for now,
            // long before it is handed out and written.
            prefetchForWrite(c.waiting);
            return header;
        }
        if (static_cast<std::size_t>(c.slabEnd - c.uncut) < stride) return nullptr;
        auto* header = reinterpret_cast<BlockHeader*>(c.uncut);
        c.uncut += stride;
        unpoison(header, stride);
        return header;
    }

    /// Files a slab taken from the system as the one `sizeClass` is cut from next, under the
    /// pages it lies in (slabPages has room for two). What the class's previous slab still had
    /// uncut (only when another thread filed a slab meanwhile) goes onto its free list first.
    void addSlab(Slab* slab, std::size_t sizeClass) {
        SizeClass& c = classes[sizeClass];
        const std::size_t stride = strideOf(sizeClass);
        while (static_cast<std::size_t>(c.slabEnd - c.uncut) >= stride) {
            auto* rest = reinterpret_cast<BlockHeader*>(c.uncut);
            c.uncut += stride;
            unpoison(rest, stride);
            putBack(rest, sizeClass);
        }
        slab->next = slabs;
        slab->sizeClass = sizeClass;
        slabs = slab;
        slabPages.insert(pageOf(slab), slab);
        const char* last = reinterpret_cast<char*>(slab) + kSlabBytes - 1;
        if (pageOf(last) != pageOf(slab)) slabPages.insert(pageOf(last), slab);
        c.uncut = reinterpret_cast<char*>(slab) + kFirstBlockHeader;
        c.slabEnd = reinterpret_cast<char*>(slab) + kSlabBytes;
        poison(c.uncut, static_cast<std::size_t>(c.slabEnd - c.uncut));
        held += static_cast<std::int64_t>(kSlabBytes);
    }

    /// Puts a block of `sizeClass` onto its free list.
    void putBack(BlockHeader* header, std::size_t sizeClass) {
        SizeClass& c = classes[sizeClass];
        header->stamp = 0;
        unpoison(header, strideOf(sizeClass));  // the link goes where the caller's bytes may have ended
        setNextWaiting(header, c.waiting);
        c.waiting = header;
        poison(header, strideOf(sizeClass));
    }

    void admit(BlockHeader* header, std::uint32_t size) {
        header->stamp = stamp;
        header->size = size;
        ++stats.liveBlocks;
        stats.liveBytes += size;
        ++stats.allocations;
    }

    void release(BlockHeader* header) {
        header->stamp = 0;
        --stats.liveBlocks;
        stats.liveBytes -= header->size;
        ++stats.frees;
    }

    /// Makes a block taken for `size` bytes of `sizeClass` live; the address to hand out.
    void* admitClassed(BlockHeader* header, std::uint32_t size, std::size_t sizeClass) {
        admit(header, size);
        poison(static_cast<char*>(blockAfter(header)) + size, strideOf(sizeClass) - sizeof(BlockHeader) - size);
        return blockAfter(header);
    }

    /// allocMem of a block of `sizeClass` when the class has used up its slab; the call was
    /// counted already. The slab is taken from the system outside the lock.
    OXHOST_NOINLINE void* allocateFromNewSlab(std::uint32_t size, std::size_t sizeClass) {
        auto* slab = static_cast<Slab*>(std::malloc(kSlabBytes));
        FreeLater unused;
        const LockWithRoom hold(lock, slabPages, 2);
        if (slab == nullptr || !hold.room) {
            unused.block = slab;
            ++stats.refusedAllocations;
            return nullptr;
        }
        addSlab(slab, sizeClass);
        return admitClassed(takeClassed(sizeClass), size, sizeClass);
    }

    /// allocMem of a block larger than every size class: from the system, taken before the
    /// lock so that the critical section stays short; a refused call gives it back.
    OXHOST_NOINLINE void* allocateLarge(std::uint32_t size) {
        const std::size_t total = largeTotal(size);
        auto* allocation = total < size ? nullptr : static_cast<char*>(std::malloc(total));
        FreeLater unused;
        const LockWithRoom hold(lock, largeBlocks, 1);
        if (!injectionRefuses() && allocation != nullptr && hold.room) {
            BlockHeader* const header = headerOf(allocation + kLargePrefix);
            admit(header, size);
            largeBlocks.insert(reinterpret_cast<std::uintptr_t>(blockAfter(header)), nullptr);
            held += static_cast<std::int64_t>(total);
            return blockAfter(header);
        }
        unused.block = allocation;
        ++stats.refusedAllocations;
        return nullptr;
    }

    /// Takes `block` out of the heap when it is a live large block of it, under the lock; what
    /// to give back to the system, or null for any other pointer.
    OXHOST_NOINLINE char* takeOutLarge(void* block) {
        if (block == nullptr || !largeBlocks.remove(reinterpret_cast<std::uintptr_t>(block))) return nullptr;
        BlockHeader* const header = headerOf(block);
        held -= static_cast<std::int64_t>(largeTotal(header->size));
        release(header);
        return largeAllocationOf(block);
    }

    /// The header of `block` when it is a live block of one of this heap's slabs; null for any
    /// other pointer. Reads nothing outside the heap's slabs: a block given back already, a
    /// large one included, another heap's block or any other pointer is refused by address.
    OXHOST_NO_ADDRESS_CHECK BlockHeader* liveClassedHeader(const void* block) const {
        if (block == nullptr || reinterpret_cast<std::uintptr_t>(block) % kBlockAlignment != 0) return nullptr;
        const char* const place = static_cast<const char*>(block);
        const void* const found = slabPages.find(pageOf(block), [place](void* value) {
            const char* slab = static_cast<const char*>(value);
            return slab + kFirstBlockHeader + sizeof(BlockHeader) <= place && place < slab + kSlabBytes;
        });
        if (found == nullptr) return nullptr;
        // Found by address arithmetic alone: no header object is assumed where there may be none.
        // Read here, not in a helper, which the sanitizer would check.
        const char* const headerPlace = place - sizeof(BlockHeader);
        const std::uint32_t blockStamp =
            *reinterpret_cast<const volatile std::uint32_t*>(headerPlace + offsetof(BlockHeader, stamp));
        if (blockStamp != stamp) return nullptr;
        const std::uint32_t size =
            *reinterpret_cast<const volatile std::uint32_t*>(headerPlace + offsetof(BlockHeader, size));
        if (!isClassed(size) || classOf(size) != static_cast<const Slab*>(found)->sizeClass) return nullptr;
        return reinterpret_cast<BlockHeader*>(const_cast<char*>(headerPlace));
    }
};

OxHeap::OxHeap(const char* name) : m(new Impl) {
    m->name = name != nullptr ? name : "";
    // The serial number keeps a later heap at the same address from taking a block of this
    // one for its own, since the blocks of a slab keep their stamps until reused.
    static std::atomic<std::uint32_t> heapsMade{0};
    const std::uint32_t serial = heapsMade.fetch_add(1, std::memory_order_relaxed) + 1;
    const auto address = reinterpret_cast<std::uintptr_t>(m);
    const auto folded = static_cast<std::uint32_t>(address ^ (address >> 16 >> 16));
    m->stamp = ((folded ^ kStampKey) + serial * kSerialStep) | kStampMark;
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
    if (m->stats.liveBlocks != 0) {
        std::fprintf(stderr, "OxHeap \"%s\": %lld block(s) still live at destruction, given back\n",
                     m->name.c_str(), static_cast<long long>(m->stats.liveBlocks));
        std::fflush(stderr);
    }
    // The live blocks go back with the slabs they were cut from, and the large ones one by one.
    m->largeBlocks.forEach([](std::uintptr_t block, void*) {
        headerOf(reinterpret_cast<void*>(block))->stamp = 0;
        std::free(largeAllocationOf(reinterpret_cast<void*>(block)));
    });
    std::free(m->largeBlocks.storage());
    std::free(m->slabPages.storage());
    for (Slab* slab = m->slabs; slab != nullptr;) {
        Slab* next = slab->next;
        unpoison(slab, kSlabBytes);
        std::free(slab);
        slab = next;
    }
    delete m;
}

// allocMem and freeMem keep to the common case, a block of a size class that waits on its free
// list or is cut from its slab; taking a slab, large blocks and refused frees are calls of
// their own, so that the common case stays a few dozen instructions.
void* OxHeap::allocMem(std::uint32_t size) {
    if (!isClassed(size)) return m->allocateLarge(size);
    const std::size_t sizeClass = classOf(size);
    {
        const LockHold hold(m->lock);
        if (m->injectionRefuses()) {
            ++m->stats.refusedAllocations;
            return nullptr;
        }
        if (BlockHeader* header = m->takeClassed(sizeClass)) return m->admitClassed(header, size, sizeClass);
    }
    return m->allocateFromNewSlab(size, sizeClass);
}

int OxHeap::freeMem(void* block) {
    char* large = nullptr;
    {
        const LockHold hold(m->lock);
        if (BlockHeader* const header = m->liveClassedHeader(block)) {
            const std::uint32_t size = header->size;
            m->release(header);
            m->putBack(header, classOf(size));
            return 0;
        }
        large = m->takeOutLarge(block);
        if (large == nullptr) {
            ++m->stats.badFrees;
            return -1;
        }
    }
    std::free(large);
    return 0;
}

const char* OxHeap::name() const { return m->name.c_str(); }

OxHeap::Stats OxHeap::stats() const {
    const LockHold hold(m->lock);
    return m->stats;
}

std::int64_t OxHeap::heldBytes() const {
    const LockHold hold(m->lock);
    return m->held;
}

// --- Test controls (host_controls/controls.h) ---------------------------------------------------

void oxutFailAllocation(OxHeap* heap, std::int64_t nth, bool andAllAfter) {
    OxHeap::Impl& h = OxHeap::Impl::of(*heap);
    const LockHold hold(h.lock);
    h.callsSinceInjection = 0;
    h.failAllAfter = andAllAfter;
    h.failAt = nth > 0 ? nth : 0;
}

std::int64_t oxutAllocationCallsSinceInjection(const OxHeap* heap) {
    OxHeap::Impl& h = OxHeap::Impl::of(*heap);
    const LockHold hold(h.lock);
    return h.callsSinceInjection;
}

OxHeap* oxutFindHeap(const char* name) {
    if (name == nullptr) name = "";
    HeapList& list = heapList();
    std::lock_guard<std::mutex> lock(list.mutex);
    for (auto it = list.heaps.rbegin(); it != list.heaps.rend(); ++it) {
        if (std::strcmp(OxHeap::Impl::of(**it).name.c_str(), name) == 0) return *it;
    }
    return nullptr;
}
