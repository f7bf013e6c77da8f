// OxDbObjectIdArray: an ordered set of object ids, the form in which object sets travel between
// the host, host programs and modules. Modules read it in place, so its layout is the one every
// growable array of the host's family has: the storage pointer, then the physical, logical and
// grow lengths as 32-bit counts. A full array grows to its logical length plus its grow length,
// never by doubling.
//
// Storage comes from the host library's C allocator and is given back by the array.
// Threads: one thread at a time.
#pragma once

#include <cassert>
#include <cstdint>

#include "host/export.h"
#include "host/object_id.h"

class OXHOST_API OxDbObjectIdArray {
public:
    /// `physicalLength` places of storage up front (none when 0 or when they cannot be had),
    /// growing by `growLength` places when full. A grow length below 1 grows by 1.
    explicit OxDbObjectIdArray(std::int32_t physicalLength = 0, std::int32_t growLength = 8);
    ~OxDbObjectIdArray();
    OxDbObjectIdArray(const OxDbObjectIdArray&) = delete;
    OxDbObjectIdArray& operator=(const OxDbObjectIdArray&) = delete;

    /// Number of ids in the set.
    std::int32_t length() const { return logicalLength; }
    bool isEmpty() const { return logicalLength == 0; }
    /// Number of places in the storage.
    std::int32_t capacity() const { return physicalLength; }
    std::int32_t growStep() const { return growLength; }

    /// The id at `index`. Precondition: 0 <= index < length().
    const OxDbObjectId& at(std::int32_t index) const {
        assert(index >= 0 && index < logicalLength);
        return data[index];
    }
    OxDbObjectId& at(std::int32_t index) {
        assert(index >= 0 && index < logicalLength);
        return data[index];
    }

    /// Puts `id` after the last one; its index, or -1 when the storage could not grow (the
    /// array is then unchanged).
    std::int32_t append(OxDbObjectId id);

    const OxDbObjectId* begin() const { return data; }
    const OxDbObjectId* end() const { return data + logicalLength; }

private:
    OxDbObjectId* data = nullptr;
    std::int32_t physicalLength = 0;
    std::int32_t logicalLength = 0;
    std::int32_t growLength = 8;
};
