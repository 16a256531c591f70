#!/usr/bin/env bash
# Sets up, builds everything and runs every test, then the same under the sanitizers. Tests that
# open windows get a virtual display.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh
scripts/build.sh

run=(ctest --test-dir build --output-on-failure --timeout 600)
if [ -z "${DISPLAY:-}" ] && command -v xvfb-run >/dev/null 2>&1; then
    run=(xvfb-run -a -s "-screen 0 1920x1080x24" "${run[@]}")
fi
"${run[@]}"

# The same suite again under AddressSanitizer and UndefinedBehaviorSanitizer (build-asan/).
scripts/test-asan.sh

# The threading test under ThreadSanitizer (build-tsan/).
scripts/test-tsan.sh
