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
fuzz_seconds=${ORMA_FUZZ_SECONDS:-60}
timings=()
# Builds and tests run as many at a time as the machine has cores, unless these say otherwise.
export CMAKE_BUILD_PARALLEL_LEVEL=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}
export CTEST_PARALLEL_LEVEL=${CTEST_PARALLEL_LEVEL:-$(nproc)}

want() { one_of "$1" "${stages[@]}"; }

timed() {
  local name=$1 start=$SECONDS
  shift
  echo "=== $name"
  "$@"
  timings+=("$(printf '%-12s %4ds' "$name" $((SECONDS - start)))")
}

# A configuration's workflow preset (CMakePresets.json) configures, builds and tests it. Its
# tests need nothing around them: the ThreadSanitizer tests run through cmake/without_aslr.sh,
# and the Windows tests start and stop their wine server in their own fixtures (cmake/wine.cmake).
build_and_test() {
  local preset=$1
  cmake --workflow --preset "$preset"
  # A test that cannot run on this machine is skipped and says why; CTest keeps that in its log.
  grep -h " test skipped: " "build/$preset/Testing/Temporary/LastTest.log" 2>/dev/null | sort -u || true
}

native() { build_and_test native; }

asan() {
  build_and_test asan
  # A bounded fuzzing run of every target from its committed corpus.
  scripts/run_fuzzers.sh build/asan "$fuzz_seconds"
}

tsan() { build_and_test tsan; }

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
