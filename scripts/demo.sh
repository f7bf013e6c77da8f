#!/usr/bin/env bash
# The main job: builds what is missing (native build) and runs `orma demo`, which loads the
# hyperlink module into the host and shows it at work on a sample drawing. Arguments are passed
# on to orma demo (for example --save sample.json).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/setup.sh
orma_install "${ORMA_NATIVE_PACKAGES[@]}"
log=$(mktemp)
if ! { cmake --preset native && cmake --build --preset native --target orma; } >"$log" 2>&1; then
  cat "$log" >&2
  echo "demo: the build failed (log above)" >&2
  exit 1
fi
rm -f "$log"
exec build/native/bin/orma demo "$@"
