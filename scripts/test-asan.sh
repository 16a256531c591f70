#!/usr/bin/env bash
# Builds the whole suite (the plug-in bundles and the host test included) with AddressSanitizer
# and UndefinedBehaviorSanitizer into build-asan/ and runs every test there. Every sanitizer
# finding ends its program. JUCE's assertions and leak detector are on as in a debug build,
# but the code is optimised (-O1), so that the audio tests run in minutes rather than hours;
# a failed JUCE assertion fails the test that hit it.
set -euo pipefail
cd "$(dirname "$0")/.."

export CCACHE_BASEDIR="$PWD"
# Builds with debugging information (the sanitizers') share the cache across checkouts too.
export CCACHE_NOHASHDIR=1
jobs=$(nproc 2>/dev/null || echo 2)

if [ ! -f build-asan/build.ninja ]; then
    cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DPLOOM_SANITIZER=address,undefined \
        "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -g1 -DNDEBUG -DJUCE_FORCE_DEBUG=1 -DJUCE_LOG_ASSERTIONS=1 -DJUCE_DISABLE_JUCE_VERSION_PRINTING=1" \
        "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O1 -g1 -DNDEBUG"
fi

export UBSAN_OPTIONS=print_stacktrace=1

# Programs run during the build (JUCE's LV2 manifest helper, test discovery) are instrumented
# too; leaks are looked for when the tests run.
# Only what the suite runs: not the standalone application nor the benchmarks.
ASAN_OPTIONS=detect_leaks=0 cmake --build build-asan -j "$jobs" --target test-programs

export ASAN_OPTIONS=detect_leaks=1:strict_init_order=1
export LSAN_OPTIONS="suppressions=$PWD/tests/system/host/lsan.supp"

run=(ctest --test-dir build-asan --output-on-failure --timeout 1200)
if [ -z "${DISPLAY:-}" ] && command -v xvfb-run >/dev/null 2>&1; then
    run=(xvfb-run -a -s "-screen 0 1920x1080x24" "${run[@]}")
fi
"${run[@]}"
