// Strings that share blocks, copied, assigned, written and destroyed on several threads at once;
// the last owner of a block is often on another thread than the one that made it. Every text
// must stay what its owner stored, and every block must go back to skHeap exactly once. Built
// as a program of its own so that a race-detector build can run it alone.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "support/string.h"
#include "string_heap_fixture.h"

namespace {

constexpr int kThreads = 6;
constexpr int kRounds = 4000;
constexpr int kSources = 8;
constexpr int kLocals = 6;

// A string with the text its owner expects it to hold.
struct Parcel {
    SkString text;
    std::string expected;
};

// Parcels handed from thread to thread; whoever takes one keeps, changes or destroys it.
class Mailbox {
public:
    void put(const Parcel& parcel) {
        std::lock_guard<std::mutex> lock(mutex);
        parcels.push_back(parcel);
    }
    bool take(Parcel& parcel) {
        std::lock_guard<std::mutex> lock(mutex);
        if (parcels.empty()) return false;
        parcel = parcels.back();
        parcels.pop_back();
        return true;
    }
    void clear() {
        std::lock_guard<std::mutex> lock(mutex);
        parcels.clear();
    }

private:
    std::mutex mutex;
    std::vector<Parcel> parcels;
};

// Counts threads in until all have arrived.
class Arrivals {
public:
    void arrive() {
        std::lock_guard<std::mutex> lock(mutex);
        ++arrived;
        allArrived.notify_all();
    }
    void waitForAll(int count) {
        std::unique_lock<std::mutex> lock(mutex);
        allArrived.wait(lock, [&] { return arrived == count; });
    }

private:
    std::mutex mutex;
    std::condition_variable allArrived;
    int arrived = 0;
};

struct Shared {
    std::vector<std::unique_ptr<Parcel>> sources;
    Mailbox mailbox;
    Arrivals copiedSources;
    std::atomic<int> mismatches{0};
};

void check(Shared& shared, const Parcel& parcel) {
    if (parcel.expected != parcel.text.text()) ++shared.mismatches;
}

void work(Shared& shared, int id) {
    std::vector<Parcel> locals(kLocals);
    for (int i = 0; i < kLocals; ++i) locals[i] = *shared.sources[(id + i) % kSources];
    // From here on the main thread destroys the sources, while their blocks live on in copies.
    shared.copiedSources.arrive();

    std::uint32_t random = 2654435761u * static_cast<std::uint32_t>(id + 1);
    for (int round = 0; round < kRounds; ++round) {
        random = random * 1664525u + 1013904223u;
        Parcel& local = locals[(random >> 8) % kLocals];
        switch ((random >> 16) % 6) {
            case 0:  // share a block with whichever thread takes the parcel
                shared.mailbox.put(local);
                break;
            case 1: {  // take another thread's parcel, often its block's last owner
                Parcel taken;
                if (shared.mailbox.take(taken)) {
                    check(shared, taken);
                    local = taken;
                }
                break;
            }
            case 2:  // share between this thread's own strings
                locals[(random >> 4) % kLocals] = local;
                break;
            case 3:  // write a copy that another thread may share: it detaches
                local.expected += "+";
                local.text = local.expected.c_str();
                break;
            case 4: {  // the same through formatting (whose arguments lie outside the string)
                const std::string before = local.expected;
                local.text.assignFormatted("%s-%d", before.c_str(), id);
                local.expected += "-" + std::to_string(id);
                break;
            }
            default:  // let go of the block
                local.text = "";
                local.expected.clear();
                local = locals[(random >> 12) % kLocals];
                break;
        }
        check(shared, local);
        if (local.expected.size() > 48) {
            local.text = "short";
            local.expected = "short";
        }
    }
}

using SkStringThreads = StringHeapTest;

TEST_F(SkStringThreads, SharedBlocksSurviveCopiesWritesAndReleasesOnManyThreads) {
    Shared shared;
    for (int i = 0; i < kSources; ++i) {
        shared.sources.push_back(std::make_unique<Parcel>());
        shared.sources.back()->expected = "source text " + std::to_string(i);
        shared.sources.back()->text = shared.sources.back()->expected.c_str();
    }

    std::vector<std::thread> threads;
    for (int id = 0; id < kThreads; ++id) threads.emplace_back(work, std::ref(shared), id);
    shared.copiedSources.waitForAll(kThreads);
    shared.sources.clear();
    for (std::thread& thread : threads) thread.join();
    shared.mailbox.clear();

    EXPECT_EQ(shared.mismatches.load(), 0);
    EXPECT_EQ(liveBlocks(), 0);
    EXPECT_EQ(frees(), allocations());
    EXPECT_GT(allocations(), kSources) << "the threads wrote blocks of their own";
}

}  // namespace
