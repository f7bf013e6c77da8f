// OxHeap: a named private heap. A module keeps the memory of one kind of data in its own heap
// so that the host can account for it.
//
// Every heap counts its live blocks and bytes, the allocations it made and the ones it
// refused. allocMem and freeMem may be called from any thread at the same time; the
// accounting is atomic (one short lock per call, no allocation under it). Construction and
// destruction are not.
//
// Memory: blocks of up to 256 bytes come from slabs the heap takes from the system, in size
// classes 16 bytes apart; a freed one waits on its class's free list for the next allocMem of
// that class, so a heap holds at most the memory its live blocks once needed together.
// Larger blocks come from the system and go back to it when freed. The heap keeps tables of
// its slabs and of its live large blocks, so it knows a block of its own by its address alone.
// Destruction gives everything back.
#pragma once

#include <cstdint>

#include "host/export.h"

class OXHOST_API OxHeap {
public:
    struct Stats {
        std::int64_t liveBlocks;      // blocks handed out and not yet freed
        std::int64_t liveBytes;       // bytes asked for by the live blocks
        std::int64_t allocations;     // successful allocMem calls since construction
        std::int64_t frees;           // successful freeMem calls since construction
        std::int64_t refusedAllocations;  // allocMem calls that returned null
        std::int64_t badFrees;        // freeMem calls with a block this heap does not hold
    };

    /// A heap named `name` (copied; null counts as ""), filed in the host's list of heaps.
    explicit OxHeap(const char* name);
    /// Gives back the blocks still live, reporting their number on standard error.
    ~OxHeap();
    OxHeap(const OxHeap&) = delete;
    OxHeap& operator=(const OxHeap&) = delete;

    /// A block of at least `size` bytes, aligned for any scalar type; null when the memory
    /// cannot be had or a failure was injected. A size of 0 gives a valid, distinct block.
    void* allocMem(std::uint32_t size);
    /// Gives back a block that allocMem of this heap returned: 0. A null block, a block of
    /// another heap, any other pointer, or a block given back already, large or small: -1,
    /// nothing is freed, badFrees counts it. Any pointer may be passed: the heap reads memory
    /// only inside its own slabs, where a stamp in front of each block tells a live one.
    int freeMem(void* block);

    const char* name() const;
    Stats stats() const;
    /// Bytes the heap holds from the system: its slabs, whatever of them is in use, and its
    /// large blocks (the tables by which it knows them aside).
    std::int64_t heldBytes() const;

    struct Impl;

private:
    Impl* m;
};
