/*
 * Heap mismatches end the run through the same abort as other failed checks.
 */
#include "fuzz_support.h"

#include <cstdio>
#include <cstdlib>

void fuzzFailure(const char* file, int line, const std::string& what) {
    std::fprintf(stderr, "%s:%d: check failed: %s\n", file, line, what.c_str());
    // abort() need not flush streams, so the message goes out first.
    std::fflush(stderr);
    std::abort();
}

void HeapWatch::check(const char* after) const {
    const OxHeap::Stats now = heap.stats();
    // A drop fails too: 5 live blocks at the start, 4 now.
    FUZZ_CHECK(now.liveBlocks == start.liveBlocks,
               std::string("string blocks leaked after ") + after + ": " +
                   std::to_string(now.liveBlocks - start.liveBlocks));
    FUZZ_CHECK(now.badFrees == start.badFrees,
               std::string("a block was freed twice or was not skHeap's, after ") + after);
}
