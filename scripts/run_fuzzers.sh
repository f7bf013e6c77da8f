#!/usr/bin/env bash
# Runs every libFuzzer program of a build for a bounded time each, starting from its committed
# corpus, and reports what each did.
#
#   scripts/run_fuzzers.sh <build-dir> <seconds> [--keep]
#
# <build-dir> is a build configured with ORMA_LIBFUZZER=ON (the asan preset: build/asan); its
# fuzz/fuzzers.txt names the programs, with the longest input each may be given. Each runs for <seconds>. The committed corpus
# (fuzz/corpus/<name>/) is only read: new inputs go to <build-dir>/fuzz/finds/<name>/, crashes
# to <build-dir>/fuzz/crashes/<name>/, the output to <build-dir>/fuzz/logs/<name>.log.
# With --keep, a run without crashes merges what it found into the committed corpus (only
# inputs that add coverage), ready to be committed.
# Exits 0 when every program ran its time without a crash, 1 when any found one (all still run),
# 2 when the build has no libFuzzer programs.
set -euo pipefail

usage() { echo "usage: $0 <build-dir> <seconds> [--keep]" >&2; exit 2; }
[ $# -ge 2 ] && [ $# -le 3 ] || usage
build=$1
seconds=$2
keep=0
if [ $# -eq 3 ]; then [ "$3" = "--keep" ] || usage; keep=1; fi
[[ "$seconds" =~ ^[0-9]+$ ]] && [ "$seconds" -gt 0 ] || usage

manifest="$build/fuzz/fuzzers.txt"
if [ ! -s "$manifest" ]; then
  echo "run_fuzzers: $manifest is missing or empty: configure $build with clang and ORMA_LIBFUZZER=ON" >&2
  exit 2
fi

# Leak checking on, every sanitizer finding fatal; a caller's own settings win.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0:strict_string_checks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

work="$build/fuzz"
failed=()
report=()
while IFS=$'\t' read -r name program corpus dictionary max_len; do
  [ -n "$name" ] || continue
  finds="$work/finds/$name"
  crashes="$work/crashes/$name"
  log="$work/logs/$name.log"
  rm -rf "$finds" "$crashes"
  mkdir -p "$finds" "$crashes" "$(dirname "$log")"
  options=(-max_total_time="$seconds" -timeout=25 -print_final_stats=1 -artifact_prefix="$crashes/")
  [ -n "$dictionary" ] && options+=(-dict="$dictionary")
  [ -n "$max_len" ] && options+=(-max_len="$max_len")

  echo "=== fuzzing $name for ${seconds}s"
  rc=0
  # New inputs go to the first folder given; the committed corpus is read only.
  "$program" "${options[@]}" "$finds" "$corpus" >"$log" 2>&1 || rc=$?

  final_stat() { sed -n "s/^stat::$1: *//p" "$log" | tail -n1; }
  executions=$(final_stat number_of_executed_units)
  speed=$(final_stat average_exec_per_sec)
  fuzzer_corpus=$(grep -o 'corp: [0-9]*/[0-9A-Za-z]*' "$log" | tail -n1 | cut -d' ' -f2)
  committed=$(find "$corpus" -type f | wc -l)
  found=$(find "$finds" -type f | wc -l)
  line=$(printf '%-16s %10s runs %7s/s   corpus %s committed + %s new (in memory %s), max_len %s' \
         "$name" "${executions:-?}" "${speed:-?}" "$committed" "$found" "${fuzzer_corpus:-?}" \
         "${max_len:-libFuzzer default}")
  if [ "$rc" -ne 0 ]; then
    line="$line   FAILED (exit $rc)"
    failed+=("$name")
    echo "--- $name failed; the end of $log:"
    tail -n 40 "$log"
    ls "$crashes"/* 2>/dev/null | sed 's/^/    input: /' || true
  elif [ "$keep" -eq 1 ] && [ "$found" -gt 0 ]; then
    "$program" -merge=1 "$corpus" "$finds" >>"$log" 2>&1
    line="$line   kept $(( $(find "$corpus" -type f | wc -l) - committed ))"
  fi
  echo "$line"
  report+=("$line")
done <"$manifest"

echo "=== fuzzing, ${seconds}s per program:"
printf '  %s\n' "${report[@]}"
if [ ${#failed[@]} -gt 0 ]; then
  echo "run_fuzzers: crashes in: ${failed[*]} (inputs under $work/crashes/)" >&2
  exit 1
fi
