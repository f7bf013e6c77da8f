// Benchmarks of the module's string: assignment between strings, which shares the block,
// against assignment from a text, which copies it. The module's code is linked in, with its
// state set up as the library entry does. `skheap_per_op` counts blocks taken from the string
// heap per operation.
#include <benchmark/benchmark.h>

#include <string>

#include "shell/module_state.h"
#include "support/heap.h"
#include "support/string.h"

namespace {

std::string textOfLength(std::int64_t length) {
    std::string text;
    for (std::int64_t i = 0; i < length; ++i) text += static_cast<char>('a' + i % 26);
    return text;
}

void reportHeapBlocks(benchmark::State& state, std::int64_t before, std::int64_t opsPerIteration) {
    const auto blocks = static_cast<double>(skHeap.stats().allocations - before);
    state.counters["skheap_per_op"] =
        blocks / static_cast<double>(state.iterations() * opsPerIteration);
}

/// A new string from another string: shares its block (one atomic increment, then the
/// decrement when it goes).
void newFromString(benchmark::State& state) {
    const SkString source(textOfLength(state.range(0)).c_str());
    const std::int64_t before = skHeap.stats().allocations;
    for (auto _ : state) {
        SkString copy(source);
        benchmark::DoNotOptimize(copy.text());
    }
    reportHeapBlocks(state, before, 1);
}

/// A new string from a text: a block of its own, filled, then returned when it goes.
void newFromText(benchmark::State& state) {
    const std::string text = textOfLength(state.range(0));
    const std::int64_t before = skHeap.stats().allocations;
    for (auto _ : state) {
        SkString copy(text.c_str());
        benchmark::DoNotOptimize(copy.text());
    }
    reportHeapBlocks(state, before, 1);
}

/// Assignment between strings: the target lets go of one shared block and takes the other.
void assignString(benchmark::State& state) {
    const SkString first(textOfLength(state.range(0)).c_str());
    const SkString second(textOfLength(state.range(0)).c_str());
    SkString target;
    const std::int64_t before = skHeap.stats().allocations;
    for (auto _ : state) {
        target = first;
        benchmark::DoNotOptimize(target.text());
        target = second;
        benchmark::DoNotOptimize(target.text());
    }
    reportHeapBlocks(state, before, 2);
    state.SetItemsProcessed(state.iterations() * 2);
}

/// Assignment from a text into a block the target owns alone and the text fits: the
/// characters are copied, no block is taken.
void assignTextIntoOwnBlock(benchmark::State& state) {
    const std::string first = textOfLength(state.range(0));
    const std::string second = textOfLength(state.range(0));
    SkString target(first.c_str());
    const std::int64_t before = skHeap.stats().allocations;
    for (auto _ : state) {
        target = first.c_str();
        benchmark::DoNotOptimize(target.text());
        target = second.c_str();
        benchmark::DoNotOptimize(target.text());
    }
    reportHeapBlocks(state, before, 2);
    state.SetItemsProcessed(state.iterations() * 2);
}

/// Assignment from a text into a string that shares its block: a new block each time.
void assignTextIntoSharedBlock(benchmark::State& state) {
    const SkString shared(textOfLength(state.range(0)).c_str());
    const std::string text = textOfLength(state.range(0));
    SkString target;
    const std::int64_t before = skHeap.stats().allocations;
    for (auto _ : state) {
        target = shared;
        target = text.c_str();
        benchmark::DoNotOptimize(target.text());
    }
    reportHeapBlocks(state, before, 1);
}

}  // namespace

BENCHMARK(newFromString)->Name("String/NewFromString")->ArgName("chars")->Arg(8)->Arg(64)->Arg(512);
BENCHMARK(newFromText)->Name("String/NewFromText")->ArgName("chars")->Arg(8)->Arg(64)->Arg(512);
BENCHMARK(assignString)->Name("String/AssignString")->ArgName("chars")->Arg(8)->Arg(64)->Arg(512);
BENCHMARK(assignTextIntoOwnBlock)->Name("String/AssignTextIntoOwnBlock")->ArgName("chars")->Arg(8)->Arg(64)->Arg(512);
BENCHMARK(assignTextIntoSharedBlock)->Name("String/AssignTextIntoSharedBlock")->ArgName("chars")->Arg(8)->Arg(64)->Arg(512);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    moduleStateAttach();
    benchmark::RunSpecifiedBenchmarks();
    moduleStateDetach();
    benchmark::Shutdown();
    return 0;
}
