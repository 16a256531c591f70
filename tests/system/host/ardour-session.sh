#!/usr/bin/env bash
# A project in Ardour 7, saved and reopened by Ardour's own session code without its GUI
# (ardour7-lua from Debian's "ardour" package, the dummy audio backend), with one LV2 bundle
# in reach and a private home folder.
#
#   ardour-session.sh reopen BUNDLE SESSION   copies the saved session SESSION (a folder holding
#                                             project.ardour) and reopens it with BUNDLE
#   ardour-session.sh save BUNDLE SESSION     writes a new session into SESSION with BUNDLE
#                                             (how tests/fixtures/states/ardour-1.0.12 was made)
#   ardour-session.sh lv2-presets|sidechain|vst3-presets BUNDLE VST3_BUNDLE VST3_PRESETS
#                                             runs that check of ardour-host.lua in a new session,
#                                             with the VST3 bundle scanned and the VST3 preset
#                                             tree (vendor/plug-in/*.vstpreset) in ~/.vst3/presets
#
# Exits 77 (skipped) when Ardour 7 is not installed.
set -euo pipefail

case "${1:-}:$#" in
    save:3 | reopen:3 | lv2-presets:4 | sidechain:4 | vst3-presets:4) ;;
    *)
        echo "usage: $0 save|reopen BUNDLE.lv2 SESSION_FOLDER" >&2
        echo "       $0 lv2-presets|sidechain|vst3-presets BUNDLE.lv2 BUNDLE.vst3 VST3_PRESET_TREE" >&2
        exit 2
        ;;
esac
mode=$1 bundle=$2 session=${3:-}
here=$(cd "$(dirname "$0")" && pwd)

if ! command -v ardour7-lua > /dev/null; then
    echo "skipped: Ardour 7 is not installed (no ardour7-lua; Debian's package \"ardour\" has it)"
    exit 77
fi

core=""
for dir in /usr/lib/lv2 /usr/local/lib/lv2 /usr/lib/x86_64-linux-gnu/lv2; do
    if [ -f "$dir/core.lv2/lv2core.ttl" ]; then core="$dir/core.lv2"; break; fi
done
if [ -z "$core" ] || [ ! -f "$bundle/manifest.ttl" ]; then
    echo "no LV2 core bundle, or no LV2 bundle at $bundle" >&2
    exit 1
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/ardour-session.XXXXXX")
trap 'rm -rf "$work"' EXIT

# Ardour finds plug-ins through LV2_PATH: the bundle under test and LV2's core bundle, nothing
# else (a home folder or /usr/lib/lv2 might hold another build of the plug-in).
mkdir -p "$work/lv2" "$work/home"
ln -s "$(cd "$bundle" && pwd)" "$work/lv2/"
ln -s "$core" "$work/lv2/"
export LV2_PATH="$work/lv2" HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" ARDOUR_CHECKS_DIR="$here"

script=("$here/ardour-session.lua" "$mode" "$work/session" project)
case "$mode" in
    reopen) cp -R "$session" "$work/session" ;;
    save)
        if [ -e "$session" ]; then
            echo "$session exists; a saved project is rewritten only on purpose: delete it first" >&2
            exit 1
        fi
        ;;
    *)
        # Ardour lists VST3 plug-ins from its scan cache, which its own scanner writes.
        vst3=$(cd "$3" && pwd) presets=$4
        mkdir -p "$work/vst3" "$work/home/.vst3/presets"
        ln -s "$vst3" "$work/vst3/"
        cp -R "$presets"/. "$work/home/.vst3/presets/"
        export VST3_PATH="$work/vst3" XDG_CACHE_HOME="$work/home/.cache"
        scanner=$(ls /usr/lib/ardour*/ardour-vst3-scanner 2>/dev/null | head -n 1)
        if [ -z "$scanner" ] || ! LD_LIBRARY_PATH="$(dirname "$scanner")" "$scanner" -q -f "$work/vst3/$(basename "$vst3")"; then
            echo "Ardour's VST3 scanner cannot index $vst3" >&2
            exit 1
        fi
        script=("$here/ardour-host.lua" "$mode" "$work/session")
        ;;
esac

status=0
timeout 120 ardour7-lua "${script[@]}" > "$work/log" 2>&1 || status=$?
# Ardour's own chatter (MIDI ports, the audition synth) is left out.
grep -v -e "^MIDI Clock" -e "^MTC in" -e "Falling back to Reasonable Synth" -e "Butler drops pool trash" "$work/log" || true

if [ $status -ne 0 ]; then
    echo "ardour7-lua exited with status $status" >&2
    exit 1
fi

if [ "$mode" = save ]; then
    # What a user would keep of the project: the session file and the plug-in's state. Ardour
    # makes its empty folders again on loading.
    mkdir -p "$session"
    cp "$work/session/project.ardour" "$session/"
    cp -R "$work/session/plugins" "$session/"
fi
