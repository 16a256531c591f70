#!/usr/bin/env bash
# Builds the concurrency test (and the plug-in library it links) with ThreadSanitizer in
# build-tsan/ and runs it: an audio thread, the message thread and a host thread saving and
# restoring the state, all at once. Any reported race fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."

export CCACHE_BASEDIR="$PWD"
# Builds with debugging information (the sanitizers') share the cache across checkouts too.
export CCACHE_NOHASHDIR=1
jobs=$(nproc 2>/dev/null || echo 2)
flags="-fsanitize=thread -O1 -g1 -DNDEBUG"

if [ ! -f build-tsan/build.ninja ]; then
    cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=TSan \
        -DCMAKE_C_FLAGS_TSAN="$flags" -DCMAKE_CXX_FLAGS_TSAN="$flags" \
        -DCMAKE_EXE_LINKER_FLAGS_TSAN="-fsanitize=thread" -DCMAKE_SHARED_LINKER_FLAGS_TSAN="-fsanitize=thread"
fi

cmake --build build-tsan -j "$jobs" --target system_concurrency_test

# No suppressions: JUCE's code on these paths runs clean, and a race in ours must fail.
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" build-tsan/tests/system_concurrency_test
