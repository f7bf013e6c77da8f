#include "handle_table.h"

#include <new>

#include "db_impl.h"

namespace {

// Handles that differ in their low three bits only share a home of 8 slots (one cache line), in
// the order of those bits; the rest of the handle picks the home.
constexpr unsigned kGroupBits = 3;

// The hash of a handle: its bits above the low three mixed (the finaliser of splitmix64), so
// that groups of handles spread over the table whatever their pattern, and the high half, the
// fingerprint, depends on every bit of the handle; its low three bits are the handle's own.
// Handles counted up one by one, as drawings have them, so fill a cache line in turn rather
// than one line each.
std::uint64_t hashOf(std::uint64_t handle) {
    std::uint64_t group = handle >> kGroupBits;
    group ^= group >> 30;
    group *= 0xBF58476D1CE4E5B9ull;
    group ^= group >> 27;
    group *= 0x94D049BB133111EBull;
    group ^= group >> 31;
    const std::uint64_t low = handle & ((1u << kGroupBits) - 1);
    // The fingerprint takes the low bits too, so that handles of one group differ in it.
    return (group << kGroupBits | low) ^ (low << 32);
}

std::uint32_t fingerprintOf(std::uint64_t hash) { return static_cast<std::uint32_t>(hash >> 32); }

std::uint64_t handleOf(const OxDbObject* object) { return OxDbObject::Impl::of(*object).handle; }

constexpr std::size_t kFirstCapacity = 64;

}  // namespace

std::int64_t HandleTable::find(std::uint64_t handle) const {
    if (!mSlots) return -1;
    const std::uint64_t hash = hashOf(handle);
    const std::uint32_t fingerprint = fingerprintOf(hash);
    for (std::size_t at = hash & mMask;; at = (at + 1) & mMask) {
        const Slot slot = mSlots[at];
        if (slot.placePlusOne == 0) return -1;
        if (slot.fingerprint == fingerprint && handleOf(mObjects[slot.placePlusOne - 1]) == handle)
            return slot.placePlusOne - 1;
    }
}

void HandleTable::put(Slot* slots, std::size_t mask, std::uint64_t hash, std::uint32_t place) {
    std::size_t at = hash & mask;
    while (slots[at].placePlusOne != 0) at = (at + 1) & mask;
    slots[at] = Slot{fingerprintOf(hash), place + 1};
}

bool HandleTable::rebuild(std::size_t capacity) {
    std::unique_ptr<Slot[]> slots(new (std::nothrow) Slot[capacity]());
    if (!slots) return false;
    const std::size_t mask = capacity - 1;
    for (std::size_t place = 0; place < mObjects.size(); ++place)
        put(slots.get(), mask, hashOf(handleOf(mObjects[place])), static_cast<std::uint32_t>(place));
    mSlots = std::move(slots);
    mMask = mask;
    mCount = mObjects.size();
    return true;
}

bool HandleTable::enterLast(std::uint64_t handle) {
    const std::size_t capacity = mSlots ? mMask + 1 : 0;
    // At most three quarters of the slots taken, so that a search meets a free slot soon.
    if ((mCount + 1) * 4 > capacity * 3) {
        std::size_t grown = capacity == 0 ? kFirstCapacity : capacity * 2;
        while ((mObjects.size()) * 4 > grown * 3) grown *= 2;
        return rebuild(grown);  // the last object with every other one
    }
    put(mSlots.get(), mMask, hashOf(handle), static_cast<std::uint32_t>(mObjects.size() - 1));
    ++mCount;
    return true;
}
