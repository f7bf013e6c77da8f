#!/usr/bin/env bash
# The README's picture of `orma report`: builds orma (the native preset), saves the demo's
# drawing, writes its report and takes a picture of the whole page in headless Chromium, the
# browser and the settings of the report's browser test (testing/browser/headless_chromium.py).
#   scripts/report_screenshot.sh [OUT.png]     (default: docs/orma-report.png)
# The drawing lies in /tmp/orma-demo, so that the page names the same path on every machine.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/setup.sh
orma_install "${ORMA_NATIVE_PACKAGES[@]}"
out=${1:-docs/orma-report.png}

cmake --preset native >/dev/null
cmake --build --preset native -j "$(nproc)" --target orma oxhyperlinks
demo=/tmp/orma-demo
rm -rf "$demo"
mkdir -p "$demo"
build/native/bin/orma demo --save "$demo/demo.json" >/dev/null
build/native/bin/orma report "$demo/demo.json" -o "$demo/demo.html"
# Debian's python3, whose packages hold selenium.
python=/usr/bin/python3
[ -x "$python" ] || python=python3
"$python" testing/browser/headless_chromium.py screenshot "$demo/demo.html" "$out" --width 1280
rm -rf "$demo"
echo "written: $out"
