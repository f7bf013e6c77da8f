// OxArray: a growable array of plain values. The hyperlink collection keeps its entries in
// one, and the host hands object sets over as OxDbObjectIdArray, an OxArray of ids.
//
// Elements are trivially copyable and are moved bit for bit: the array never constructs,
// copies or destroys what an element points to. A full array grows to its logical length plus
// its grow length, never by doubling, and never gives storage back on removal: that is what
// capacity() reports. The storage behind it comes from the ordinary free store and holds
// oxArrayStoragePlaces(capacity()) places, so that growth within them moves nothing; it moves
// through oxArrayMoveStorage. Both are out-of-line functions for every element type.
// Threads: one thread at a time.
#pragma once

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <type_traits>

/// Moves an array's storage to a block of `bytes` bytes that holds the first `keptBytes` of
/// `storage` (null: no storage yet), giving the old block up. Returns null, with `storage`
/// untouched, when the block cannot be had. `bytes` is not 0.
void* oxArrayMoveStorage(void* storage, std::size_t keptBytes, std::size_t bytes);
/// The places an array's storage holds while its physical length is `physicalLength` (0 for 0,
/// never fewer than `physicalLength`).
std::int64_t oxArrayStoragePlaces(std::int32_t physicalLength);

template <class T>
class OxArray {
    static_assert(std::is_trivially_copyable<T>::value, "elements are moved bit for bit");

public:
    /// `physicalLength` places of storage up front (none when 0 or when they cannot be had),
    /// growing by `growLength` places when full. A grow length below 1 grows by 1.
    explicit OxArray(std::int32_t physicalLength = 0, std::int32_t growLength = 8);
    ~OxArray();
    OxArray(const OxArray&) = delete;
    OxArray& operator=(const OxArray&) = delete;

    /// Number of elements in use.
    std::int32_t length() const { return logicalLength; }
    bool isEmpty() const { return logicalLength == 0; }
    /// Number of places in the storage.
    std::int32_t capacity() const { return physicalLength; }
    std::int32_t growStep() const { return growLength; }

    /// The element at `index`. Precondition: 0 <= index < length().
    const T& at(std::int32_t index) const { assert(index >= 0 && index < logicalLength); return data[index]; }
    T& at(std::int32_t index) { assert(index >= 0 && index < logicalLength); return data[index]; }
    /// The last element; a value-initialised T for an empty array, where nothing is read.
    T last() const { return logicalLength > 0 ? data[logicalLength - 1] : T(); }

    /// insertAt(length(), element); the index of the new element, or -1 when the storage
    /// could not grow (the array is then unchanged).
    std::int32_t append(const T& element);
    /// Inserts a copy of `element` at `index` (0 to length(); length() appends), moving the
    /// elements from there one place up. `element` may be an element of this array, also when
    /// the array must grow: its value from before the growth is stored. Returns false, with
    /// the array unchanged, for an index out of range or when the storage could not grow.
    bool insertAt(std::int32_t index, const T& element);
    /// Removes the element at `index` (0 to length() - 1), moving later ones one place down.
    /// False, and nothing changes, for an index out of range.
    bool removeAt(std::int32_t index);
    /// removeAt(0).
    bool removeFirst() { return removeAt(0); }
    /// Drops the last element without moving any; false on an empty array.
    bool removeLast();
    /// Resizes the storage to `n` places: 0 releases it; fewer places than elements drops the
    /// elements beyond the new end. False, with the array unchanged, when n is negative or the
    /// storage cannot be had.
    bool setPhysicalLength(std::int32_t n);

    const T* begin() const { return data; }
    const T* end() const { return data + logicalLength; }

private:
    T* data = nullptr;
    std::int32_t physicalLength = 0;
    std::int32_t logicalLength = 0;
    std::int32_t growLength = 8;
};

template <class T>
OxArray<T>::OxArray(std::int32_t initialLength, std::int32_t grow)
    : growLength(grow < 1 ? 1 : grow) {
    if (initialLength > 0) setPhysicalLength(initialLength);
}

template <class T>
OxArray<T>::~OxArray() {
    static_assert(offsetof(OxArray, data) == 0, "layout: data first");
    static_assert(offsetof(OxArray, physicalLength) == sizeof(T*), "layout: physicalLength");
    static_assert(offsetof(OxArray, logicalLength) == sizeof(T*) + 4, "layout: logicalLength");
    static_assert(offsetof(OxArray, growLength) == sizeof(T*) + 8, "layout: growLength");
    std::free(data);
}

template <class T>
std::int32_t OxArray<T>::append(const T& element) {
    const std::int32_t index = logicalLength;
    return insertAt(index, element) ? index : -1;
}

template <class T>
bool OxArray<T>::insertAt(std::int32_t index, const T& element) {
    if (index < 0 || index > logicalLength) return false;
    const T copy = element;  // `element` may live in the storage that is about to move
    if (logicalLength >= physicalLength) {
        if (logicalLength > std::numeric_limits<std::int32_t>::max() - growLength) return false;
        if (!setPhysicalLength(logicalLength + growLength)) return false;
    }
    if (index != logicalLength) {
        std::memmove(data + index + 1, data + index,
                     static_cast<std::size_t>(logicalLength - index) * sizeof(T));
    }
    std::memcpy(static_cast<void*>(data + index), &copy, sizeof(T));
    ++logicalLength;
    return true;
}

template <class T>
bool OxArray<T>::removeAt(std::int32_t index) {
    if (index < 0 || index >= logicalLength) return false;
    if (index < logicalLength - 1) {
        std::memmove(data + index, data + index + 1,
                     static_cast<std::size_t>(logicalLength - 1 - index) * sizeof(T));
    }
    --logicalLength;
    return true;
}

template <class T>
bool OxArray<T>::removeLast() {
    if (logicalLength <= 0) return false;
    --logicalLength;
    return true;
}

template <class T>
bool OxArray<T>::setPhysicalLength(std::int32_t n) {
    if (n < 0) return false;
    if (n == physicalLength) return true;
    if (n == 0) {
        std::free(data);
        data = nullptr;
        physicalLength = 0;
        logicalLength = 0;
        return true;
    }
    const std::int64_t places = oxArrayStoragePlaces(n);
    if (data == nullptr || places != oxArrayStoragePlaces(physicalLength)) {
        if (static_cast<std::uint64_t>(places) > std::numeric_limits<std::size_t>::max() / sizeof(T)) return false;
        const std::size_t kept = static_cast<std::size_t>(logicalLength < n ? logicalLength : n) * sizeof(T);
        T* moved = static_cast<T*>(oxArrayMoveStorage(data, kept, static_cast<std::size_t>(places) * sizeof(T)));
        if (moved == nullptr) return false;
        data = moved;
    }
    physicalLength = n;
    if (physicalLength < logicalLength) logicalLength = physicalLength;
    return true;
}
