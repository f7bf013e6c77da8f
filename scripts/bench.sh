#!/usr/bin/env bash
# The benchmark command: builds the native preset, runs the benchmark suite, the orma figure and
# the figures of orma check and report (their page in headless Chromium too), prints the table of
# ratios and draws the picture of time per hyperlink against the size of the object set. Results
# go to build/native/bench-results/: one JSON per benchmark process (hyperlinks/, copying_growth/,
# strings/), orma_figure.json, report_figure.json and report_figure.md (the page's weight and its
# figures in the browser), load_figure.json, report.md, time_per_link.svg
# and the programs' own messages in log.txt; replace_figure.json and replace_figure.md for orma
# replace, import_figure.json and import_figure.md for orma import; scale_figure.json,
# scale_figure.md and scale_per_object.svg for orma on generated drawings of 10^5, 10^6 and 10^7
# objects against the load floor (and of 10^5 and 10^6 objects of short texts); pattern.json for the regular expressions of orma replace
# --regex over long texts; project_figure.json and project_figure.md for orma check and replace
# --dry-run over a project of 10^4 drawings with --jobs 1 and 8.
#   scripts/bench.sh                        five rounds
#   ORMA_BENCH_ROUNDS=1 scripts/bench.sh    one round
# ORMA_BENCH_BUILD=dir builds and runs in another build folder, configured as the native preset
# is; ORMA_BENCH_CPU=n runs every round on core n instead of the quickest one;
# ORMA_BENCH_LARGE_ROUNDS=n runs the set reads of 10^7 entities in the first n rounds (default 2;
# 0 leaves them out: each process needs about 10 GB of memory and two minutes);
# ORMA_BENCH_SCALE=100000,1000000 sets the drawings of the scale figure (10^7 objects take a
# 3.8 GB file, about ten minutes and up to 12 GB of memory); ORMA_BENCH_SCALE=none leaves it out;
# ORMA_BENCH_PROJECT=N sets the drawings of the project figure (default 10000, 380 MB of files;
# none leaves it out).
#
# A round runs every benchmark once, each in a process of its own: the state one operation leaves
# in the allocators changes the cost of the next, and the reads are measured in named states of
# their own (fresh, churned, threaded; see bench/hyperlink_bench.cpp). All processes of a round
# run on one core, the one that runs a short calibration quickest at the start of the round (on
# shared machines the cores differ by up to two times, and that changes over minutes). Ratios
# are taken within a round; the report gives the median, the lowest and the highest round. The
# copying growth runs in the first three rounds only, fresh only and up to 10^6 entities: one read
# of 10^6 entities takes tens of seconds with it.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/setup.sh
orma_install "${ORMA_NATIVE_PACKAGES[@]}" "${ORMA_BENCH_PACKAGES[@]}"

targets=(orma_bench orma_bench_copying_growth orma_bench_string orma_bench_pattern oxhyperlinks
         oxhyperlinks_copying_growth orma orma_load_floor)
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
log=$results/log.txt
rounds=${ORMA_BENCH_ROUNDS:-5}
large_rounds=${ORMA_BENCH_LARGE_ROUNDS:-2}

# The core for one round: ORMA_BENCH_CPU, else the one that runs the host's list copy quickest.
pick_core() {
  if [ -n "${ORMA_BENCH_CPU:-}" ]; then echo "$ORMA_BENCH_CPU"; return; fi
  if ! command -v taskset >/dev/null; then echo ""; return; fi
  local core best="" best_time=""
  for ((core = 0; core < $(nproc); ++core)); do
    local seconds
    seconds=$(taskset -c "$core" "$bin/orma_bench" --benchmark_filter='^SingleFloor/state:fresh/entries:full/links:10$' \
                --benchmark_min_time=0.05 --benchmark_format=json 2>>"$log" |
              python3 -c 'import json, sys; print(json.load(sys.stdin)["benchmarks"][0]["cpu_time"])')
    if [ -z "$best_time" ] || python3 -c "import sys; sys.exit(0 if $seconds < $best_time else 1)"; then
      best=$core best_time=$seconds
    fi
  done
  echo "$best"
}

# run_each PROGRAM FILTER ROUND FOLDER CORE [SKIP]: every benchmark of PROGRAM that FILTER
# selects and SKIP (a regular expression for grep -E) does not, each in a process of its own on
# CORE; one JSON per process in FOLDER.
run_each() {
  local program=$1 filter=$2 round=$3 folder=$4 core=$5 skip=${6:-} index=0 name
  local names=() pin=()
  [ -n "$core" ] && pin=(taskset -c "$core")
  mkdir -p "$folder"
  mapfile -t names < <("$program" --benchmark_list_tests --benchmark_filter="$filter" |
                       { if [ -n "$skip" ]; then grep -Ev "$skip" || true; else cat; fi; })
  for name in "${names[@]}"; do
    index=$((index + 1))
    if ! "${pin[@]}" "$program" --benchmark_filter="^${name}\$" --benchmark_out_format=json \
           --benchmark_out="$folder/round${round}_${index}.json" >/dev/null 2>>"$log"; then
      echo "bench: $name failed; see $log" >&2
      return 1
    fi
  done
}

for ((round = 1; round <= rounds; ++round)); do
  core=$(pick_core)
  echo "=== round $round of $rounds, on core ${core:-(any)}, $(uptime | sed "s/.*load/load/")"
  large=''
  [ "$round" -gt "$large_rounds" ] && large='/entities:10000000/'
  run_each "$bin/orma_bench" . "$round" "$results/hyperlinks" "$core" "$large"
  if [ "$round" -le 3 ]; then
    run_each "$bin/orma_bench_copying_growth" '^SetRead/.*/state:fresh/' "$round" "$results/copying_growth" "$core"
  fi
  run_each "$bin/orma_bench_string" . "$round" "$results/strings" "$core"
done
pin=()
[ -n "$core" ] && pin=(taskset -c "$core")
echo "=== regular expressions"
"${pin[@]}" "$bin/orma_bench_pattern" --benchmark_out_format=json --benchmark_out="$results/pattern.json" 2>>"$log"
echo "=== orma"
"${pin[@]}" python3 bench/orma_figure.py --orma "$bin/orma" --out "$results/orma_figure.json"
echo "=== orma replace"
"${pin[@]}" python3 bench/replace_figure.py --orma "$bin/orma" --out "$results/replace_figure.json" \
  --markdown "$results/replace_figure.md"

echo "=== orma import of many rows for one object"
"${pin[@]}" python3 bench/import_figure.py --orma "$bin/orma" --out "$results/import_figure.json" \
  --markdown "$results/import_figure.md"

echo "=== loading registered applications against objects"
"${pin[@]}" python3 bench/load_figure.py --orma "$bin/orma" --out "$results/load_figure.json" \
  --markdown "$results/load_figure.md"

echo "=== orma check and report"
# Debian's python3, whose packages hold selenium; the orma processes on the round's core, the
# browser (several processes) wherever the system puts it.
python=/usr/bin/python3
[ -x "$python" ] || python=python3
# The page in the browser in as many rounds as the suite, each in a browser of its own.
"$python" bench/report_figure.py --orma "$bin/orma" ${core:+--cpu "$core"} --page-rounds "$rounds" \
  --out "$results/report_figure.json" --markdown "$results/report_figure.md"

# The project: 10^4 drawings of 100 objects, one and eight at once, on all the cores (not pinned:
# the figure is what eight jobs make of eight cores).
project=${ORMA_BENCH_PROJECT:-10000}
if [ "$project" != none ]; then
  echo "=== orma over a project of $project drawings, --jobs 1 and 8"
  python3 bench/project_figure.py --orma "$bin/orma" --drawings "$project" --dir "$results/project" \
    --out "$results/project_figure.json" --markdown "$results/project_figure.md"
  rm -rf "$results/project"
fi

scale=${ORMA_BENCH_SCALE:-100000,1000000,10000000}
if [ "$scale" != none ]; then
  echo "=== orma on drawings of $scale objects, against the load floor"
  # The drawings of short texts at the sizes up to 10^6.
  short=$(tr , '\n' <<<"$scale" | awk '$1 <= 1000000' | paste -sd, -)
  "${pin[@]}" python3 bench/scale_figure.py --orma "$bin/orma" --floor "$bin/orma_load_floor" --objects "$scale" \
    --shapes "full${short:+,short}" --short-objects "${short:-0}" \
    --dir "$results/scale_drawings" --out "$results/scale_figure.json" --markdown "$results/scale_figure.md" \
    --svg "$results/scale_per_object.svg"
  rm -rf "$results/scale_drawings"
fi

echo "=== ratios"
python3 bench/report.py --markdown "$results/report.md" --svg "$results/time_per_link.svg" \
  --orma "$results/orma_figure.json" --report-figure "$results/report_figure.json" \
  "$results"/hyperlinks/*.json "$results"/copying_growth/*.json "$results"/strings/*.json
{ echo; cat "$results/report_figure.md"; echo; cat "$results/load_figure.md"; } >>"$results/report.md"
if [ -f "$results/scale_figure.md" ]; then { echo; cat "$results/scale_figure.md"; } >>"$results/report.md"; fi
if [ -f "$results/project_figure.md" ]; then { echo; cat "$results/project_figure.md"; } >>"$results/report.md"; fi
echo "written: $results/report.md, $results/time_per_link.svg"
