#!/usr/bin/env bash
# Builds the Debian package: sets up, builds the Release build (incremental) and writes
# build/packages/orvane-transient_<version>_<arch>.deb, then prints its path.
#
#   sudo apt install ./build/packages/orvane-transient_1.1.0_amd64.deb
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh
scripts/build.sh
tools/package/make-deb.sh build build/packages
