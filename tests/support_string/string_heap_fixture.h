// A fixture for the string tests that watches skHeap: what a test allocated and freed, and
// that it leaked no block, freed none twice and left the shared empty representation as it was.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>

#include "host_controls/controls.h"
#include "support/heap.h"
#include "support/string.h"

/// The bytes skHeap hands out for a block of `capacity` characters.
inline std::int64_t blockBytes(std::int32_t capacity) {
    return static_cast<std::int64_t>(sizeof(SkStringData)) + capacity + 1;
}

inline void expectSharedEmptyIntact() {
    const SkStringData* empty = SkString::sharedEmptyData();
    EXPECT_EQ(empty->refCount, -1);
    EXPECT_EQ(empty->textLength, 0);
    EXPECT_EQ(empty->capacity, 0);
    EXPECT_EQ(empty->text()[0], '\0');
}

class StringHeapTest : public ::testing::Test {
protected:
    void SetUp() override {
        heap = oxutFindHeap(kSkHeapName);
        ASSERT_EQ(heap, &skHeap) << "skHeap is the heap listed as \"Smallkit\"";
        start = heap->stats();
    }

    void TearDown() override {
        oxutFailAllocation(heap, 0);
        const OxHeap::Stats now = heap->stats();
        EXPECT_EQ(now.liveBlocks, start.liveBlocks) << "string blocks leaked";
        EXPECT_EQ(now.liveBytes, start.liveBytes);
        EXPECT_EQ(now.badFrees, start.badFrees) << "a block was freed twice or was not skHeap's";
        expectSharedEmptyIntact();
    }

    // Counts since the test began.
    std::int64_t allocations() const { return heap->stats().allocations - start.allocations; }
    std::int64_t frees() const { return heap->stats().frees - start.frees; }
    std::int64_t refused() const {
        return heap->stats().refusedAllocations - start.refusedAllocations;
    }
    std::int64_t liveBlocks() const { return heap->stats().liveBlocks - start.liveBlocks; }
    std::int64_t liveBytes() const { return heap->stats().liveBytes - start.liveBytes; }

    OxHeap* heap = nullptr;
    OxHeap::Stats start{};
};
