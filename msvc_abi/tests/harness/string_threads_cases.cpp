// Strings that share blocks, copied, assigned, written and destroyed on several threads at once,
// in this ABI, with the module's string code linked in and skHeap the host's heap behind the
// bridge; the last owner of a block is often on another thread than the one that made it.
// Every text must stay what its owner stored, and every block must go back to skHeap exactly
// once. The same stress as the GoogleTest suite of the other builds, on Win32 threads.
//   msvc_string_threads_cases [threads]
#include <cstdio>
#include <cstring>

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include "checks.h"
#include "shell/module_state.h"
#include "support/heap.h"
#include "support/string.h"

namespace {

constexpr int kThreads = 6;
constexpr int kRounds = 4000;
constexpr int kSources = 8;
constexpr int kLocals = 6;
// A text longer than this is put back to "short"; the expected texts fit their buffer.
constexpr std::size_t kLongestText = 48;

// A string with the text its owner expects it to hold.
struct Parcel {
    SkString text;
    char expected[kLongestText + 16] = "";

    void set(const char* value) {
        std::snprintf(expected, sizeof expected, "%s", value);
        text = expected;
    }
};

// Parcels handed from thread to thread; whoever takes one keeps, changes or destroys it. A put
// into a full mailbox is dropped, which lets go of the copy as a release would.
class Mailbox {
public:
    Mailbox() { InitializeCriticalSection(&mLock); }
    ~Mailbox() { DeleteCriticalSection(&mLock); }
    void put(const Parcel& parcel) {
        EnterCriticalSection(&mLock);
        if (mCount < kRoom) mParcels[mCount++] = parcel;
        LeaveCriticalSection(&mLock);
    }
    bool take(Parcel& parcel) {
        EnterCriticalSection(&mLock);
        const bool taken = mCount > 0;
        if (taken) {
            parcel = mParcels[--mCount];
            mParcels[mCount] = Parcel();
        }
        LeaveCriticalSection(&mLock);
        return taken;
    }
    void clear() {
        EnterCriticalSection(&mLock);
        while (mCount > 0) mParcels[--mCount] = Parcel();
        LeaveCriticalSection(&mLock);
    }

private:
    static constexpr int kRoom = 1024;
    CRITICAL_SECTION mLock;
    Parcel mParcels[kRoom];
    int mCount = 0;
};

struct Shared {
    Parcel* sources[kSources];
    Mailbox mailbox;
    volatile LONG copiedSources = 0;
    HANDLE allCopied = nullptr;  // set when every thread copied its sources
    volatile LONG mismatches = 0;
};

struct Worker {
    Shared* shared;
    int id;
};

void check(Shared& shared, const Parcel& parcel) {
    if (std::strcmp(parcel.expected, parcel.text.text()) != 0) InterlockedIncrement(&shared.mismatches);
}

DWORD WINAPI work(LPVOID argument) {
    const Worker& worker = *static_cast<const Worker*>(argument);
    Shared& shared = *worker.shared;
    const int id = worker.id;
    Parcel* const locals = new Parcel[kLocals];
    for (int i = 0; i < kLocals; ++i) locals[i] = *shared.sources[(id + i) % kSources];
    // From here on the main thread destroys the sources, while their blocks live on in copies.
    if (InterlockedIncrement(&shared.copiedSources) == kThreads) SetEvent(shared.allCopied);

    std::uint32_t random = 2654435761u * static_cast<std::uint32_t>(id + 1);
    char before[sizeof locals[0].expected];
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
            std::snprintf(before, sizeof before, "%s+", local.expected);
            local.set(before);
            break;
        case 4:  // the same through formatting (whose arguments lie outside the string)
            std::snprintf(before, sizeof before, "%s", local.expected);
            local.text.assignFormatted("%s-%d", before, id);
            std::snprintf(local.expected, sizeof local.expected, "%s-%d", before, id);
            break;
        default:  // let go of the block
            local.text = "";
            local.expected[0] = '\0';
            local = locals[(random >> 12) % kLocals];
            break;
        }
        check(shared, local);
        if (std::strlen(local.expected) > kLongestText) local.set("short");
    }
    delete[] locals;
    return 0;
}

void runThreadCases(Checks& checks) {
    checks.startCase("shared_blocks_survive_copies_writes_and_releases_on_many_threads");
    const OxHeap::Stats start = skHeap.stats();
    Shared* shared = new Shared;
    shared->allCopied = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    char text[32];
    for (int i = 0; i < kSources; ++i) {
        shared->sources[i] = new Parcel;
        std::snprintf(text, sizeof text, "source text %d", i);
        shared->sources[i]->set(text);
    }
    Worker workers[kThreads];
    HANDLE threads[kThreads];
    int started = 0;
    for (int id = 0; id < kThreads; ++id) {
        workers[id] = Worker{shared, id};
        threads[id] = CreateThread(nullptr, 0, &work, &workers[id], 0, nullptr);
        if (threads[id] != nullptr) ++started;
    }
    if (!checks.expectEqual(started, kThreads, "threads started")) return;
    checks.expect(WaitForSingleObject(shared->allCopied, 60000) == WAIT_OBJECT_0, "every thread copied its sources");
    for (Parcel*& source : shared->sources) {
        delete source;
        source = nullptr;
    }
    checks.expect(WaitForMultipleObjects(kThreads, threads, TRUE, 120000) == WAIT_OBJECT_0, "every thread ended");
    for (HANDLE thread : threads) CloseHandle(thread);
    shared->mailbox.clear();
    CloseHandle(shared->allCopied);
    checks.expectEqual(shared->mismatches, 0, "texts that were not what their owner stored");
    delete shared;

    const OxHeap::Stats now = skHeap.stats();
    checks.expectEqual(now.liveBlocks - start.liveBlocks, 0, "string blocks leaked");
    checks.expectEqual(now.frees - start.frees, now.allocations - start.allocations, "frees, one per allocation");
    checks.expectEqual(now.badFrees - start.badFrees, 0, "blocks freed twice or not skHeap's");
    checks.expect(now.allocations - start.allocations > kSources, "the threads wrote blocks of their own");
}

}  // namespace

int main(int argc, char** argv) {
    // What the library entry does for the loaded module.
    moduleStateAttach();
    const Suite suites[] = {{"threads", runThreadCases}};
    const int failures = runSuites(argc, argv, suites);
    moduleStateDetach();
    return failures;
}
