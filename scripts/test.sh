#!/usr/bin/env bash
# The README's test command. Sets up, builds everything and runs the whole suite in the Release
# build: every test program, the plug-in host tests and the realtime check. With --all (what CI
# runs) the same suite follows under AddressSanitizer and UndefinedBehaviorSanitizer, and the
# threading test under ThreadSanitizer. Tests that open windows get a virtual display.
set -euo pipefail
cd "$(dirname "$0")/.."

all=false
case "${1:-}" in
    --all) all=true ;;
    "") ;;
    *) echo "usage: scripts/test.sh [--all]" >&2; exit 2 ;;
esac

scripts/setup.sh
scripts/build.sh

run=(ctest --test-dir build --output-on-failure --timeout 600)
if [ -z "${DISPLAY:-}" ] && command -v xvfb-run >/dev/null 2>&1; then
    run=(xvfb-run -a -s "-screen 0 1920x1080x24" "${run[@]}")
fi
"${run[@]}"

if $all; then
    # The same suite under AddressSanitizer and UndefinedBehaviorSanitizer (build-asan/).
    scripts/test-asan.sh

    # The threading test under ThreadSanitizer (build-tsan/).
    scripts/test-tsan.sh
fi
