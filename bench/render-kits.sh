#!/usr/bin/env bash
# Renders every one-shot of Debian's hydrogen-drumkits (WAV, FLAC and AIFF; about 750 files in
# 14 kits) through ploom-render's batch mode, one call per kit (names repeat across kits), with
# the given number of jobs, and prints the time the whole set took.
#
#   bench/render-kits.sh [JOBS] [OUT]      (default: 1 job, a temporary folder)
set -euo pipefail
cd "$(dirname "$0")/.."

jobs=${1:-1}
out=${2:-$(mktemp -d)}
kits=/usr/share/hydrogen/data/drumkits
render=build/tools/ploom-render

start=$(date +%s%N)
files=0
for kit in "$kits"/*/; do
    name=$(basename "$kit")
    mapfile -d '' inputs < <(find "$kit" -maxdepth 1 -type f \( -iname '*.wav' -o -iname '*.flac' -o -iname '*.aif' -o -iname '*.aiff' \) -print0)
    [ ${#inputs[@]} -gt 0 ] || continue
    files=$((files + ${#inputs[@]}))
    "$render" "${inputs[@]}" --out-dir "$out/$name" --jobs "$jobs" --set attack=60 --set sustain=-30 >/dev/null
done
end=$(date +%s%N)
ms=$(( (end - start) / 1000000 ))
printf '%d files with %d job(s): %d.%03d s\n' "$files" "$jobs" $((ms / 1000)) $((ms % 1000))
