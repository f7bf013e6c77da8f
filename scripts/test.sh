#!/usr/bin/env bash
# The project's test command: installs what is missing, builds every configuration and runs
# every test in it: native, AddressSanitizer + UndefinedBehaviorSanitizer (with a bounded fuzzing
# run), ThreadSanitizer (the string's thread stress), and 32-bit Windows under wine, built with
# mingw-w64 and in the C++ ABI of Microsoft's compiler.
#   scripts/test.sh            all configurations
#   scripts/test.sh native     only the named ones (native asan tsan windows windows-msvc)
set -euo pipefail
cd "$(dirname "$0")/.."

known=(native asan tsan windows windows-msvc)
stages=("$@")
[ ${#stages[@]} -eq 0 ] && stages=("${known[@]}")

# Whether the first argument is one of the others.
one_of() { local word=$1 s; shift; for s in "$@"; do [ "$s" = "$word" ] && return 0; done; return 1; }

# A stage this command does not know is refused before anything is installed or built.
for stage in "${stages[@]}"; do
  if ! one_of "$stage" "${known[@]}"; then
    echo "test.sh: unknown stage '$stage'; the stages are: ${known[*]}" >&2
    exit 2
  fi
done
source scripts/setup.sh
jobs=$(nproc)
fuzz_seconds=${ORMA_FUZZ_SECONDS:-60}
timings=()

want() { one_of "$1" "${stages[@]}"; }

timed() {
  local name=$1 start=$SECONDS
  shift
  echo "=== $name"
  "$@"
  timings+=("$(printf '%-12s %4ds' "$name" $((SECONDS - start)))")
}

build_and_test() {
  local preset=$1
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
  ctest --preset "$preset" -j "$jobs"
  # A test that cannot run on this machine is skipped and says why; CTest keeps that in its log.
  grep -h " test skipped: " "build/$preset/Testing/Temporary/LastTest.log" 2>/dev/null | sort -u || true
}

native() { build_and_test native; }

asan() {
  build_and_test asan
  # A bounded fuzzing run of every target from its committed corpus.
  scripts/run_fuzzers.sh build/asan "$fuzz_seconds"
}

tsan() {
  cmake --preset tsan >/dev/null
  cmake --build --preset tsan -j "$jobs"
  # The race detector cannot start with the kernel's wider address-space randomisation.
  local bits
  bits=$(cat /proc/sys/vm/mmap_rnd_bits 2>/dev/null || echo 0)
  if [ "$bits" -gt 28 ]; then
    setarch "$(uname -m)" -R ctest --preset tsan -j "$jobs"
  else
    ctest --preset tsan -j "$jobs"
  fi
}

# The wine server the Windows tests run under is started and stopped by the tests' own fixtures
# (cmake/wine.cmake), so these are the same as for the others.
windows() { build_and_test windows; }

windows_msvc() { build_and_test windows-msvc; }

timed setup orma_install "${ORMA_NATIVE_PACKAGES[@]}" \
  $(want windows && echo "${ORMA_WINDOWS_PACKAGES[@]}") \
  $(want windows-msvc && echo "${ORMA_WINDOWS_PACKAGES[@]}" "${ORMA_MSVC_ABI_PACKAGES[@]}")
for stage in "${known[@]}"; do
  if want "$stage"; then timed "$stage" "${stage//-/_}"; fi
done

echo "=== all tests passed; wall time per stage:"
printf '  %s\n' "${timings[@]}"
echo "  total        ${SECONDS}s"
