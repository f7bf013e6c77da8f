#!/usr/bin/env bash
# The benchmark command: builds the native preset, runs the benchmark suite and the orma figure,
# prints the table of ratios and draws the picture of time per hyperlink against the size of
# the object set. Results go to build/native/bench-results/: one JSON per benchmark process
# (hyperlinks/, copying_growth/, strings/), orma_figure.json, report.md and time_per_link.svg.
#   scripts/bench.sh                            the whole suite (about fifteen minutes)
#   ORMA_BENCH_ROUNDS=1 scripts/bench.sh        one round instead of five (three with copying growth)
# ORMA_BENCH_BUILD=dir builds and runs in another build folder, configured as the native preset
# is; ORMA_BENCH_CPU=n pins every benchmark process to core n.
#
# Every benchmark runs in a process of its own, once per round, the rounds one after another:
# the state one operation leaves in the allocator changes the cost of the next, and a change of
# machine load during the run then spreads over all benchmarks alike. Each figure is the median
# over the rounds.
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
rm -rf "$results"
mkdir -p "$results"

pin=()
if [ -n "${ORMA_BENCH_CPU:-}" ]; then pin=(taskset -c "$ORMA_BENCH_CPU"); fi
rounds=${ORMA_BENCH_ROUNDS:-5}

# run_each PROGRAM FILTER ROUNDS FOLDER: every benchmark of PROGRAM that FILTER selects, each in a
# process of its own, ROUNDS times over; one JSON per process in FOLDER.
run_each() {
  local program=$1 filter=$2 count=$3 folder=$4 round index name
  local names=()
  mkdir -p "$folder"
  mapfile -t names < <("$program" --benchmark_list_tests --benchmark_filter="$filter")
  for ((round = 1; round <= count; ++round)); do
    echo "  round $round of $count: ${#names[@]} benchmarks"
    index=0
    for name in "${names[@]}"; do
      index=$((index + 1))
      "${pin[@]}" "$program" --benchmark_filter="^${name}\$" --benchmark_out_format=json \
        --benchmark_out="$folder/round${round}_${index}.json" >/dev/null
    done
  done
}

echo "=== hyperlinks (shipped growth)"
run_each "$bin/orma_bench" . "$rounds" "$results/hyperlinks"
echo "=== object-set read with copying growth"
# One read of 10^6 entities takes tens of seconds here; three rounds show the gap plainly.
run_each "$bin/orma_bench_copying_growth" '^SetRead/' "$((rounds < 3 ? rounds : 3))" "$results/copying_growth"
echo "=== strings"
run_each "$bin/orma_bench_string" . "$rounds" "$results/strings"
echo "=== orma"
"${pin[@]}" python3 bench/orma_figure.py --orma "$bin/orma" --out "$results/orma_figure.json"

echo "=== ratios"
python3 bench/report.py --markdown "$results/report.md" --svg "$results/time_per_link.svg" \
  --orma "$results/orma_figure.json" "$results"/hyperlinks/*.json "$results"/copying_growth/*.json \
  "$results"/strings/*.json
echo "written: $results/report.md, $results/time_per_link.svg"
