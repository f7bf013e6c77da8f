// The process-wide table from object ids to live objects.
//
// Ids count up from 1 and are never handed out again, so the table is indexed by id in chunks
// of kChunkIds slots. A chunk is made when its first id is handed out and freed once every id
// in it has been handed out and every object of it is gone (freed earlier, it would only be made
// again for the next id): a process that makes and deletes millions of objects keeps only the
// chunks that still hold live ones. One mutex guards the
// table, because databases on different threads share it.
#include <cstdint>
#include <limits>
#include <mutex>
#include <new>
#include <vector>

#include "db_impl.h"

namespace {

constexpr std::uint32_t kChunkIds = 4096;

struct Chunk {
    OxDbObject* slots[kChunkIds];
    std::uint32_t live;
};

struct ObjectTable {
    std::mutex mutex;
    std::vector<Chunk*> chunks;  // chunk i holds ids i * kChunkIds to (i + 1) * kChunkIds - 1
    std::uint32_t nextId = 1;
};

// Never destroyed: objects may be deleted by static destructors of any library. Made in storage
// of its own rather than on the heap, so that filing the first object of a process needs no
// more memory than filing any other.
ObjectTable& table() {
    alignas(ObjectTable) static unsigned char storage[sizeof(ObjectTable)];
    static ObjectTable* const instance = new (storage) ObjectTable;
    return *instance;
}

}  // namespace

OxDbObjectId registerObjectId(OxDbObject* object) {
    ObjectTable& t = table();
    std::lock_guard<std::mutex> lock(t.mutex);
    if (t.nextId == std::numeric_limits<std::uint32_t>::max()) return OxDbObjectId();
    const std::uint32_t id = t.nextId;
    const std::uint32_t index = id / kChunkIds;
    if (index >= t.chunks.size()) {
        try {
            t.chunks.resize(index + 1, nullptr);
        } catch (const std::bad_alloc&) {
            return OxDbObjectId();
        }
    }
    Chunk*& chunk = t.chunks[index];
    if (!chunk) {
        chunk = new (std::nothrow) Chunk();
        if (!chunk) return OxDbObjectId();
    }
    chunk->slots[id % kChunkIds] = object;
    ++chunk->live;
    ++t.nextId;
    return OxDbObjectId(id);
}

void unregisterObjectId(OxDbObjectId id) {
    if (id.isNull()) return;
    ObjectTable& t = table();
    std::lock_guard<std::mutex> lock(t.mutex);
    const std::uint32_t index = id.value() / kChunkIds;
    if (index >= t.chunks.size() || !t.chunks[index]) return;
    Chunk* chunk = t.chunks[index];
    OxDbObject*& slot = chunk->slots[id.value() % kChunkIds];
    if (!slot) return;
    slot = nullptr;
    --chunk->live;
    const bool allHandedOut = t.nextId / kChunkIds > index;
    if (chunk->live == 0 && allHandedOut) {
        delete chunk;
        t.chunks[index] = nullptr;
    }
}

OxDbObject* lookupObjectId(OxDbObjectId id) {
    if (id.isNull()) return nullptr;
    ObjectTable& t = table();
    std::lock_guard<std::mutex> lock(t.mutex);
    const std::uint32_t index = id.value() / kChunkIds;
    if (index >= t.chunks.size() || !t.chunks[index]) return nullptr;
    return t.chunks[index]->slots[id.value() % kChunkIds];
}
