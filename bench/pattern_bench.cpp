// The pattern library's matcher over texts of 10^3 to 10^5 characters: the expressions that take
// a backtracking matcher exponential or quadratic time, and an ordinary one, each searched once
// and replaced at every match. The time per byte stays flat as the text grows (Google
// Benchmark's fitted complexity: O(N)), and so does the matcher's own count of steps.
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "pattern/pattern.h"

namespace {

struct HardCase {
    const char* name;
    const char* expression;
    char fill;
};

const HardCase kCases[] = {
    {"alternatives_alike", "(a|a)*b", 'a'},
    {"nested_plus_anchored", "(a+)+$", 'a'},
    {"overlapping_alternatives", "(a|aa)*c", 'a'},
    {"nested_star_of_any", "(.*)*!x", 'a'},
    {"stars_in_stars", "((a*)*)*b", 'a'},
    {"two_pluses_in_plus", "(x+x+)+y", 'x'},
    {"first_alternative_fails_late", "(a*)b|a", 'a'},
};

// An ordinary relinking: the text is a run of links, each one match.
std::string links(std::size_t length) {
    std::string text;
    for (std::size_t i = 0; text.size() < length; ++i) text += "https://example.com/d" + std::to_string(i) + ".pdf ";
    text.resize(length);
    return text;
}

void run(benchmark::State& state, const char* source, const std::string& text, bool replace) {
    pattern::Expression expression;
    if (expression.compile(source) != pattern::Status::kOk) {
        state.SkipWithError(expression.error().c_str());
        return;
    }
    pattern::Work work;
    std::string result;
    std::vector<pattern::Span> groups;
    for (auto _ : state) {
        if (replace) {
            std::size_t matches = 0;
            expression.replaceAll(text, "-", result, matches, &work);
            benchmark::DoNotOptimize(matches);
        } else {
            bool found = false;
            expression.search(text, 0, found, groups, &work);
            benchmark::DoNotOptimize(found);
        }
    }
    state.SetComplexityN(static_cast<benchmark::IterationCount>(text.size()));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
    state.counters["steps_per_byte"] =
        static_cast<double>(work.steps) / static_cast<double>(state.iterations() * text.size());
}

void registerAll() {
    for (const HardCase& c : kCases) {
        for (const bool replace : {false, true}) {
            const std::string name = std::string(replace ? "Replace/" : "Search/") + c.name;
            benchmark::RegisterBenchmark(name.c_str(),
                                         [c, replace](benchmark::State& state) {
                                             run(state, c.expression, std::string(state.range(0), c.fill), replace);
                                         })
                ->RangeMultiplier(10)
                ->Range(1000, 100000)
                ->Complexity(benchmark::oN)
                ->Unit(benchmark::kMicrosecond);
        }
    }
    benchmark::RegisterBenchmark("Replace/links",
                                 [](benchmark::State& state) {
                                     run(state, "^https://example\\.com/(\\w+)\\.pdf$|https://example\\.com/",
                                         links(state.range(0)), true);
                                 })
        ->RangeMultiplier(10)
        ->Range(1000, 100000)
        ->Complexity(benchmark::oN)
        ->Unit(benchmark::kMicrosecond);
}

}  // namespace

int main(int argc, char** argv) {
    registerAll();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
