// The handles of a database's objects: from each handle to the object's place in the
// database's list of objects, for the database sources only.
//
// A drawing of millions of objects looks every handle up as it loads, so the table is one
// open-addressed array of 8-byte slots (linear probing, at most three quarters taken): a slot
// holds the place and a fingerprint of the handle's hash, not the handle, and a slot whose
// fingerprint matches is confirmed against the handle the object itself holds. No allocation
// per object, and 8 to 16 bytes an object in all.
// Threads: as the database it belongs to.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "host/db_object.h"

class HandleTable {
public:
    /// A table of the objects in `objects`, which must outlive it; each object in it holds its
    /// handle in its state (db_impl.h) from before it is entered.
    explicit HandleTable(const std::vector<OxDbObject*>& objects) : mObjects(objects) {}

    /// The place in the list of the object with `handle`, or -1 when no object has it.
    std::int64_t find(std::uint64_t handle) const;
    /// Enters the last object of the list, whose handle `handle` is in the table under no
    /// other object. False when the table cannot grow for want of memory; it is unchanged then.
    bool enterLast(std::uint64_t handle);

private:
    struct Slot {
        std::uint32_t fingerprint;
        std::uint32_t placePlusOne;  // 0: the slot is free
    };

    /// Puts `place` into the slots, at the first free one from its handle's home.
    static void put(Slot* slots, std::size_t mask, std::uint64_t hash, std::uint32_t place);
    /// Makes a table of `capacity` slots (a power of two) of every object of the list. False
    /// when the memory cannot be had.
    bool rebuild(std::size_t capacity);

    const std::vector<OxDbObject*>& mObjects;
    std::unique_ptr<Slot[]> mSlots;
    std::size_t mMask = 0;  // capacity - 1; the table holds nothing while mSlots is null
    std::size_t mCount = 0;
};
