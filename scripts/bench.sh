#!/usr/bin/env bash
# The benchmark command: builds the native preset, runs the benchmark suite and the orma figure,
# prints the table of ratios and draws the picture of time per hyperlink against the size of
# the object set. Results go to build/native/bench-results/: the JSON of each program, orma.json,
# report.md and time_per_link.svg.
#   scripts/bench.sh                  the whole suite (about ten minutes)
#   ORMA_BENCH_REPETITIONS=1 scripts/bench.sh   one run of each benchmark instead of five
# ORMA_BENCH_BUILD=dir builds and runs in another build folder, configured as the native preset
# is; ORMA_BENCH_CPU picks the core the benchmarks are pinned to (default 1).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/setup.sh
orma_install "${ORMA_NATIVE_PACKAGES[@]}"

targets=(orma_bench orma_bench_copying_growth orma_bench_string oxhyperlinks oxhyperlinks_copying_growth orma)
if [ -n "${ORMA_BENCH_BUILD:-}" ]; then
  build=$ORMA_BENCH_BUILD
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=g++ \
        -DCMAKE_C_COMPILER=gcc -DORMA_BUILD_BENCH=ON -DORMA_BUILD_ORMA=ON >/dev/null
  cmake --build "$build" -j "$(nproc)" --target "${targets[@]}"
else
  build=build/native
  cmake --preset native >/dev/null
  cmake --build --preset native -j "$(nproc)" --target "${targets[@]}"
fi
bin=$build/bin
results=$build/bench-results
mkdir -p "$results"
rm -f "$results"/*.json

# One core for every program, so that the figures of one run compare with each other; the
# repetitions run in random order, so that a change of machine load spreads over all of them.
pin=()
if command -v taskset >/dev/null; then pin=(taskset -c "${ORMA_BENCH_CPU:-1}"); fi
repetitions=${ORMA_BENCH_REPETITIONS:-5}
common=(--benchmark_enable_random_interleaving=true --benchmark_report_aggregates_only=true
        --benchmark_out_format=json)

echo "=== hyperlinks (shipped growth)"
"${pin[@]}" "$bin/orma_bench" "${common[@]}" --benchmark_repetitions="$repetitions" \
  --benchmark_out="$results/hyperlinks.json"
echo "=== object-set read with copying growth"
# One read of 10^6 takes tens of seconds here; three repetitions are plenty for the gap shown.
"${pin[@]}" "$bin/orma_bench_copying_growth" --benchmark_filter='^SetRead/' "${common[@]}" \
  --benchmark_repetitions="$((repetitions < 3 ? repetitions : 3))" \
  --benchmark_out="$results/hyperlinks_copying_growth.json"
echo "=== strings"
"${pin[@]}" "$bin/orma_bench_string" "${common[@]}" --benchmark_repetitions="$repetitions" \
  --benchmark_out="$results/strings.json"
echo "=== orma"
"${pin[@]}" python3 bench/orma_figure.py --orma "$bin/orma" --out "$results/orma_figure.json"

echo "=== ratios"
python3 bench/report.py --markdown "$results/report.md" --svg "$results/time_per_link.svg" \
  --orma "$results/orma_figure.json" \
  "$results/hyperlinks.json" "$results/hyperlinks_copying_growth.json" "$results/strings.json"
echo "written: $results/report.md, $results/time_per_link.svg"
