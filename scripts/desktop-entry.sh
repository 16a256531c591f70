#!/usr/bin/env bash
# Prints the freedesktop.org entry that puts the standalone application in the desktop's
# application menu, for the program installed at the given path.
#
#   scripts/desktop-entry.sh PROGRAM > ~/.local/share/applications/orvane-transient.desktop
set -euo pipefail

program=${1:?usage: scripts/desktop-entry.sh PROGRAM}
# The Exec key quotes the path, escaping what desktop entries reserve inside quotes (and %, which
# starts a field code).
quoted=$(printf '%s' "$program" | sed -e 's/\\/\\\\\\\\/g' -e 's/"/\\\\"/g' -e 's/`/\\\\`/g' -e 's/\$/\\\\$/g' -e 's/%/%%/g')

cat <<ENTRY
[Desktop Entry]
Type=Application
Name=Orvane Transient Shaper
GenericName=Transient Shaper
Comment=Make the attack and the sustain of every hit stronger or weaker
Exec="$quoted"
Icon=orvane-transient
Terminal=false
Categories=AudioVideo;Audio;
Keywords=transient;shaper;drums;attack;sustain;audio;
ENTRY
