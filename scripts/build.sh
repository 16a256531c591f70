#!/usr/bin/env bash
# Configures and builds everything into build/ (incremental; uses ccache when present).
# Pass target names to build only those.
set -euo pipefail
cd "$(dirname "$0")/.."

export CCACHE_BASEDIR="$PWD"
# Builds with debugging information (the sanitizers') share the cache across checkouts too.
export CCACHE_NOHASHDIR=1
jobs=$(nproc 2>/dev/null || echo 2)

if [ ! -f build/build.ninja ]; then
    cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release
fi

if [ $# -gt 0 ]; then
    targets=()
    for t in "$@"; do targets+=(--target "$t"); done
    cmake --build build -j "$jobs" "${targets[@]}"
else
    cmake --build build -j "$jobs"
fi
