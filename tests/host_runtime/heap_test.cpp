// Named heaps: accounting, failure injection, refused frees, threads and the list of heaps.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ostream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "host/heap.h"
#include "host_controls/controls.h"

namespace {

TEST(HeapAccounting, CountsBlocksAndTheBytesAskedFor) {
    OxHeap heap("TestHeap");
    EXPECT_STREQ(heap.name(), "TestHeap");
    void* a = heap.allocMem(10);
    void* b = heap.allocMem(0);
    void* c = heap.allocMem(100);
    ASSERT_TRUE(a != nullptr && b != nullptr && c != nullptr);
    EXPECT_EQ((std::set<void*>{a, b, c}).size(), 3u);  // a size of 0 gives a block of its own
    // Every block starts at a multiple of 8, the one of size 0 included.
    for (void* block : {a, b, c}) EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % 8, 0u);
    // Fills each block up to the last byte asked for; the frees below must still succeed
    // afterwards.
    std::memset(a, 0xA5, 10);
    std::memset(c, 0x5A, 100);

    // A snapshot held by value: it does not follow the heap, so it is taken anew after each group
    // of frees.
    OxHeap::Stats s = heap.stats();
    EXPECT_EQ(s.liveBlocks, 3);
    // 10 + 0 + 100: the sizes as requested, without rounding or bookkeeping.
    EXPECT_EQ(s.liveBytes, 110);
    EXPECT_EQ(s.allocations, 3);
    EXPECT_EQ(s.frees, 0);

    EXPECT_EQ(heap.freeMem(a), 0);
    s = heap.stats();
    EXPECT_EQ(s.liveBlocks, 2);
    EXPECT_EQ(s.liveBytes, 100);
    EXPECT_EQ(heap.freeMem(c), 0);
    // Freeing the block of size 0 lowers the block count but not the byte count.
    EXPECT_EQ(heap.freeMem(b), 0);
    s = heap.stats();
    EXPECT_EQ(s.liveBlocks, 0);
    EXPECT_EQ(s.liveBytes, 0);
    // allocations and frees are running totals. Only the live figures go back down.
    EXPECT_EQ(s.allocations, 3);
    EXPECT_EQ(s.frees, 3);
    EXPECT_EQ(s.refusedAllocations, 0);
    EXPECT_EQ(s.badFrees, 0);
}

struct InjectionCase {
    const char* name;
    // Counted from 1, starting with the first call after failAllocation. 0 ends the injection.
    std::int64_t nth;
    bool andAllAfter;
    const char* outcomes;  // one letter per allocMem call from the injection on: o ok, x refused
};

void PrintTo(const InjectionCase& c, std::ostream* os) {
    *os << c.name << " (nth " << c.nth << (c.andAllAfter ? ", and all after" : "") << ")";
}

// Nth 2 with all after lets call 1 through and refuses calls 2 to 5, giving oxxxx. In the last row
// nth 0 switches injection off even though andAllAfter is set.
const InjectionCase kInjections[] = {
    {"NextCallOnly", 1, false, "xoooo"},
    {"ThirdCallOnly", 3, false, "ooxoo"},
    {"SecondCallAndAllAfter", 2, true, "oxxxx"},
    {"FirstCallAndAllAfter", 1, true, "xxxxx"},
    {"Ended", 0, true, "ooooo"},
};

class HeapInjectionTest : public ::testing::TestWithParam<InjectionCase> {};

TEST_P(HeapInjectionTest, RefusesExactlyTheChosenCalls) {
    const InjectionCase& c = GetParam();
    OxHeap heap("TestHeap");
    void* before = heap.allocMem(4);  // calls before the injection do not count toward nth
    oxutFailAllocation(&heap, c.nth, c.andAllAfter);

    std::string seen;
    std::vector<void*> blocks;
    for (std::size_t i = 0; i < std::strlen(c.outcomes); ++i) {
        void* block = heap.allocMem(16);
        seen += block != nullptr ? 'o' : 'x';
        if (block != nullptr) blocks.push_back(block);
    }
    EXPECT_EQ(seen, c.outcomes);
    EXPECT_EQ(oxutAllocationCallsSinceInjection(&heap), static_cast<std::int64_t>(seen.size()));

    const OxHeap::Stats s = heap.stats();
    const auto refused = static_cast<std::int64_t>(std::count(seen.begin(), seen.end(), 'x'));
    EXPECT_EQ(s.refusedAllocations, refused);
    EXPECT_EQ(s.allocations, 1 + static_cast<std::int64_t>(blocks.size()));
    EXPECT_EQ(s.liveBlocks, 1 + static_cast<std::int64_t>(blocks.size()));

    oxutFailAllocation(&heap, 0);
    void* after = heap.allocMem(1);
    EXPECT_NE(after, nullptr);
    heap.freeMem(after);
    heap.freeMem(before);
    for (void* block : blocks) heap.freeMem(block);
    EXPECT_EQ(heap.stats().liveBlocks, 0);
}

INSTANTIATE_TEST_SUITE_P(Heap, HeapInjectionTest, ::testing::ValuesIn(kInjections),
                         [](const ::testing::TestParamInfo<InjectionCase>& info) { return std::string(info.param.name); });

// Blocks of up to 256 bytes are kept in classes 16 bytes apart, of 8, 24, 40, ... bytes (with the
// 8-byte header each a multiple of 16): a freed block serves the next allocation of its own
// class, and only of that.
struct ReuseCase {
    const char* name;
    std::uint32_t freedSize;
    std::uint32_t nextSize;
    bool reused;
};

void PrintTo(const ReuseCase& c, std::ostream* os) {
    *os << c.name << " (" << c.freedSize << " then " << c.nextSize << ")";
}

const ReuseCase kReuses[] = {
    {"SameSize", 40, 40, true},
    {"SameClass", 25, 40, true},
    {"NoBytesAndEightShareTheFirstClass", 0, 8, true},
    {"LargestClass", 256, 249, true},
    {"NextClassUp", 40, 41, false},
    {"NextClassDown", 41, 40, false},
};

class HeapReuseTest : public ::testing::TestWithParam<ReuseCase> {};

TEST_P(HeapReuseTest, AFreedBlockServesTheNextAllocationOfItsClassOnly) {
    const ReuseCase& c = GetParam();
    OxHeap heap("TestHeap");
    void* freed = heap.allocMem(c.freedSize);
    ASSERT_NE(freed, nullptr);
    std::memset(freed, 0x11, c.freedSize);
    ASSERT_EQ(heap.freeMem(freed), 0);
    void* next = heap.allocMem(c.nextSize);
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next == freed, c.reused);
    std::memset(next, 0x22, c.nextSize);  // the whole size asked for is the caller's
    const OxHeap::Stats s = heap.stats();
    EXPECT_EQ(s.liveBlocks, 1);
    EXPECT_EQ(s.liveBytes, c.nextSize);
    EXPECT_EQ(heap.freeMem(next), 0);
}

INSTANTIATE_TEST_SUITE_P(Heap, HeapReuseTest, ::testing::ValuesIn(kReuses),
                         [](const ::testing::TestParamInfo<ReuseCase>& info) { return std::string(info.param.name); });

TEST(HeapMemory, SmallBlocksStayForReuseAndLargeOnesGoBack) {
    OxHeap heap("TestHeap");
    EXPECT_EQ(heap.heldBytes(), 0);

    // More blocks than one slab holds, twice over: the second round is served by the first
    // round's blocks, so the heap takes nothing more from the system.
    std::vector<void*> blocks;
    auto round = [&] {
        for (int i = 0; i < 2000; ++i) blocks.push_back(heap.allocMem(100));
        for (void* block : blocks) ASSERT_EQ(heap.freeMem(block), 0);
        blocks.clear();
    };
    round();
    const std::int64_t held = heap.heldBytes();
    EXPECT_GE(held, 2000 * 100);
    round();
    EXPECT_EQ(heap.heldBytes(), held);

    // A block larger than every class is the system's again once freed.
    void* large = heap.allocMem(5000);
    ASSERT_NE(large, nullptr);
    std::memset(large, 0x33, 5000);
    EXPECT_GE(heap.heldBytes(), held + 5000);
    EXPECT_EQ(heap.freeMem(large), 0);
    EXPECT_EQ(heap.heldBytes(), held);

    const OxHeap::Stats s = heap.stats();
    EXPECT_EQ(s.allocations, 4001);
    EXPECT_EQ(s.frees, 4001);
    EXPECT_EQ(s.liveBlocks, 0);
    EXPECT_EQ(s.liveBytes, 0);
}

TEST(HeapBadFrees, AreRefusedCountedAndHarmless) {
    OxHeap heap("TestHeap");
    OxHeap other("OtherHeap");
    void* mine = heap.allocMem(32);
    void* theirs = other.allocMem(32);
    void* plain = std::malloc(32);
    int local = 0;
    ASSERT_TRUE(mine != nullptr && theirs != nullptr && plain != nullptr);

    // Null counts as a bad free here, unlike std::free, which ignores it.
    EXPECT_EQ(heap.freeMem(nullptr), -1);
    EXPECT_EQ(heap.freeMem(theirs), -1);
    EXPECT_EQ(heap.freeMem(plain), -1);
    EXPECT_EQ(heap.freeMem(&local), -1);
    EXPECT_EQ(heap.freeMem(static_cast<char*>(mine) + 8), -1);  // inside a block, not its start
    EXPECT_EQ(heap.freeMem(mine), 0);
    EXPECT_EQ(heap.freeMem(mine), -1);  // given back already

    OxHeap::Stats s = heap.stats();
    // Null, the other heap's block, the malloc block, the local, the inner address and the
    // repeated free make six.
    EXPECT_EQ(s.badFrees, 6);
    EXPECT_EQ(s.frees, 1);
    EXPECT_EQ(s.liveBlocks, 0);
    EXPECT_EQ(s.liveBytes, 0);
    // The other heap's block was not touched and is still its own to free.
    EXPECT_EQ(other.stats().liveBlocks, 1);
    EXPECT_EQ(other.freeMem(theirs), 0);
    EXPECT_EQ(other.stats().badFrees, 0);
    // The heap refused this block, so it still belongs to the C library and has to go back there.
    std::free(plain);
}

// A block given back already is refused and counted, whatever its size: one cut from a slab, or
// one taken from the system on its own, which the C library maps apart from its heap from about
// 128 KiB on and unmaps when it is given back, so that nothing may be read in front of it again.
struct SecondFreeCase {
    const char* name;
    std::uint32_t size;
};

std::ostream& operator<<(std::ostream& out, const SecondFreeCase& c) { return out << c.name; }

const SecondFreeCase kSecondFrees[] = {
    {"smallest_class", 8},        {"largest_class", 256},         {"first_large", 257},
    {"large", 5000},              {"mapped_apart", 200000},        {"a_mebibyte", 1048576},
};

class HeapSecondFree : public ::testing::TestWithParam<SecondFreeCase> {};

TEST_P(HeapSecondFree, IsRefusedAndCountedOnce) {
    OxHeap heap("TestHeap");
    void* block = heap.allocMem(GetParam().size);
    ASSERT_NE(block, nullptr);
    std::memset(block, 0x5A, GetParam().size);
    EXPECT_EQ(heap.freeMem(block), 0);
    EXPECT_EQ(heap.freeMem(block), -1);
    const OxHeap::Stats s = heap.stats();
    EXPECT_EQ(s.frees, 1);
    EXPECT_EQ(s.badFrees, 1);
    EXPECT_EQ(s.liveBlocks, 0);
    EXPECT_EQ(s.liveBytes, 0);
    // The heap is whole after it: a block of the same size comes and goes again.
    void* again = heap.allocMem(GetParam().size);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(heap.freeMem(again), 0);
    EXPECT_EQ(heap.stats().badFrees, 1);
}

INSTANTIATE_TEST_SUITE_P(Sizes, HeapSecondFree, ::testing::ValuesIn(kSecondFrees),
                         [](const ::testing::TestParamInfo<SecondFreeCase>& info) { return std::string(info.param.name); });

TEST(HeapThreads, ManyThreadsAllocatingAndFreeingEndWithNothingLive) {
    OxHeap heap("TestHeap");
    constexpr int kThreads = 8;
    constexpr int kRounds = 2000;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&heap, t] {
            std::vector<void*> held;
            for (int i = 0; i < kRounds; ++i) {
                // Blocks of the size classes and larger ones, so that threads add slabs and
                // large blocks to the heap's tables at the same time.
                const auto size = static_cast<std::uint32_t>((t * 31 + i) % 600);
                void* block = heap.allocMem(size);
                if (block == nullptr) continue;
                std::memset(block, t, size);
                held.push_back(block);
                if (held.size() > 16) {  // free out of order, half the time the oldest
                    const std::size_t k = (i % 2 == 0) ? 0 : held.size() - 1;
                    heap.freeMem(held[k]);
                    held.erase(held.begin() + static_cast<std::ptrdiff_t>(k));
                }
            }
            for (void* block : held) heap.freeMem(block);
        });
    }
    for (std::thread& thread : threads) thread.join();

    const OxHeap::Stats s = heap.stats();
    EXPECT_EQ(s.allocations, kThreads * kRounds);
    EXPECT_EQ(s.frees, kThreads * kRounds);
    EXPECT_EQ(s.liveBlocks, 0);
    EXPECT_EQ(s.liveBytes, 0);
    EXPECT_EQ(s.badFrees, 0);
}

TEST(HeapList, FindsTheNewestLiveHeapOfAName) {
    EXPECT_EQ(oxutFindHeap("TestListed"), nullptr);
    auto* older = new OxHeap("TestListed");
    auto* newer = new OxHeap("TestListed");
    OxHeap unnamed(nullptr);
    EXPECT_STREQ(unnamed.name(), "");
    EXPECT_EQ(oxutFindHeap(""), &unnamed);
    EXPECT_EQ(oxutFindHeap("TestListed"), newer);
    delete newer;
    EXPECT_EQ(oxutFindHeap("TestListed"), older);
    delete older;
    EXPECT_EQ(oxutFindHeap("TestListed"), nullptr);
}

TEST(HeapDestruction, GivesBackLiveBlocksAndSaysHowMany) {
    auto* heap = new OxHeap("TestLeaky");
    heap->allocMem(8);
    heap->allocMem(24);
    heap->allocMem(4096);  // larger than every size class: a block of the system's
    heap->freeMem(heap->allocMem(8));  // waiting for reuse, not live
    ::testing::internal::CaptureStderr();
    delete heap;
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("TestLeaky"), std::string::npos) << said;
    EXPECT_NE(said.find("3 block"), std::string::npos) << said;

    ::testing::internal::CaptureStderr();
    delete new OxHeap("TestTidy");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

}  // namespace

#if defined(__SANITIZE_ADDRESS__)
#define HEAP_TEST_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define HEAP_TEST_ADDRESS_SANITIZER 1
#endif
#endif

#if defined(HEAP_TEST_ADDRESS_SANITIZER)
// A block the heap keeps for reuse is still memory nobody may touch, and the bytes of a class
// beyond the size asked for are not the caller's: the address sanitizer sees both.
TEST(HeapSanitizerDeathTest, ReportsUseAfterFreeAndWritesPastTheSizeAskedFor) {
    EXPECT_DEATH(
        {
            OxHeap heap("TestHeap");
            auto* block = static_cast<volatile char*>(heap.allocMem(24));
            heap.freeMem(const_cast<char*>(block));
            block[0] = 1;
        },
        "use-after-poison");
    EXPECT_DEATH(
        {
            OxHeap heap("TestHeap");
            auto* block = static_cast<volatile char*>(heap.allocMem(20));
            block[20] = 1;
        },
        "use-after-poison");
}
#endif
