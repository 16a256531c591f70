#!/usr/bin/env bash
# The main job: set up, build, install the plug-ins for this user and render the demo loop.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh
scripts/build.sh Ploom_VST3 Ploom_LV2 Ploom_Standalone ploom-render

artefacts=build/Ploom_artefacts/Release
mkdir -p "$HOME/.vst3" "$HOME/.lv2"
rm -rf "$HOME/.vst3/Orvane Transient.vst3" "$HOME/.lv2/Orvane Transient.lv2"
cp -R "$artefacts/VST3/Orvane Transient.vst3" "$HOME/.vst3/"
cp -R "$artefacts/LV2/Orvane Transient.lv2" "$HOME/.lv2/"
echo "installed: $HOME/.vst3/Orvane Transient.vst3"
echo "installed: $HOME/.lv2/Orvane Transient.lv2"
echo "standalone: $PWD/$artefacts/Standalone/Orvane Transient"

mkdir -p out
build/tools/ploom-render --demo out/demo.wav
echo "demo: $PWD/out/demo.wav"
