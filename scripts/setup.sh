#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the renderer need. Safe to run again:
# it only calls apt-get when something is missing. Works as root or through sudo.
# The package manager's own output goes to build/setup.log; the terminal gets one line per step.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
    build-essential cmake ninja-build pkg-config ccache git
    juce-modules-source lv2-dev libflac-dev
    libasound2-dev libfreetype-dev libfontconfig1-dev libx11-dev libxext-dev libxinerama-dev
    libxrandr-dev libxcursor-dev libxcomposite-dev libgl-dev libpng-dev libjpeg-dev
    libgtest-dev libgmock-dev libbenchmark-dev
    lilv-utils liblilv-dev jalv xvfb xauth x11-utils desktop-file-utils
    # Ardour 7's own session code, run without a GUI, reopens a project saved with 1.0.12
    ardour
    # CLAP plug-ins nobody here wrote, for our CLAP host's tests; qtractor's plug-in scanner
    zam-plugins qtractor
    clang-22 libclang-rt-22-dev
    # The Debian package: its manual pages, its dependencies, its checks
    help2man dpkg-dev lintian man-db
    hydrogen-drumkits
)

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done

if [ ${#missing[@]} -eq 0 ]; then
    echo "setup: all packages present"
    exit 0
fi

if [ "$(id -u)" -eq 0 ]; then
    sudo=()
elif command -v sudo >/dev/null 2>&1; then
    sudo=(sudo)
    sudo -v # ask for the password now, not while the output goes to the log
else
    echo "setup: missing packages (${missing[*]}) and no root rights to install them" >&2
    exit 1
fi

mkdir -p build
log="$PWD/build/setup.log"
: >"$log"

# Runs one step with its output in the log: "setup: <what> ... done", or the log's last lines
# and its path when the step fails. The step's exit status is kept.
step() {
    local what=$1
    shift
    printf 'setup: %s ... ' "$what"
    echo "### $what: $*" >>"$log"
    local status=0
    "$@" </dev/null >>"$log" 2>&1 || status=$?
    if [ "$status" -eq 0 ]; then
        echo "done"
    else
        echo "failed"
        tail -n 5 "$log" | sed 's/^/    /' >&2
        echo "setup: the whole output is in $log" >&2
    fi
    return "$status"
}

# Refresh the package lists once, unless they were fetched within the last day.
lists=/var/lib/apt/lists
if [ -z "$(find "$lists" -maxdepth 1 -name '*_Packages' -mmin -1440 2>/dev/null | head -n 1)" ]; then
    step "refreshing the package lists" "${sudo[@]}" apt-get update
fi
step "installing ${missing[*]}" \
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
