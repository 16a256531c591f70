#!/usr/bin/env bash
# Checks of the Debian package, each on the machine without touching the machine's own /usr:
#
#   package-test.sh lintian   DEB
#   package-test.sh versions  DEB VERSION
#   package-test.sh manuals   DEB
#   package-test.sh resolves  DEB
#   package-test.sh installs  DEB
#   package-test.sh hosts     DEB HOST_TEST CLAP_TEST LV2INFO LV2_CORE_DIR FIXTURE.wav
#
# Each unpacks what it needs into a temporary folder of its own, removed at the end.
set -euo pipefail

mode=${1:?mode}
deb=$(realpath "${2:?package}")
scratch=$(mktemp -d "${TMPDIR:-/tmp}/ploom-package.XXXXXX")
trap 'rm -rf "$scratch"' EXIT

fail() { echo "FAIL: $*" >&2; exit 1; }

# Whatever the programs write for their user goes into a home of the test's own.
export HOME="$scratch/home"
mkdir -p "$HOME"

# The package's files under a root of their own, as dpkg would lay them out.
unpack() {
    root="$scratch/root"
    mkdir -p "$root"
    dpkg-deb -x "$deb" "$root"
}

case "$mode" in
lintian)
    # No error and no warning; the package ships no overrides.
    dpkg-deb -c "$deb" | grep -q lintian/overrides && fail "the package carries lintian overrides"
    lintian --fail-on error,warning "$deb" 2>&1 | grep -v "running with root privileges" || true
    lintian --fail-on error,warning "$deb" >/dev/null 2>&1 || fail "lintian reports errors or warnings"
    ;;

versions)
    # One version everywhere: the build's, the package's, its changelog's, the LV2 description's
    # release and what both programs print. (The VST3 and CLAP plug-ins report theirs to the
    # host tests.)
    want=${3:?version}
    unpack
    found=("package $(dpkg-deb -f "$deb" Version)")
    found+=("changelog $(zcat "$root/usr/share/doc/orvane-transient/changelog.gz" | dpkg-parsechangelog -l - -SVersion)")
    revision=$(sed -n 's/.*doap:revision "\([^"]*\)".*/\1/p' "$root/usr/lib/lv2/Orvane Transient.lv2/dsp.ttl")
    found+=("LV2 doap:revision $revision")
    found+=("orvane-transient --version $("$root/usr/bin/orvane-transient" --version | head -n 1 | sed 's/^orvane-transient //')")
    found+=("ploom-render --version $("$root/usr/bin/ploom-render" --version | head -n 1 | sed 's/^ploom-render //')")
    for entry in "${found[@]}"; do
        echo "$entry"
        [ "${entry##* }" = "$want" ] || fail "$entry, but the build is $want"
    done
    ;;

manuals)
    # Both pages render without a warning from man or groff, and say what they document.
    unpack
    for page in orvane-transient ploom-render; do
        file="$root/usr/share/man/man1/$page.1.gz"
        [ -f "$file" ] || fail "no manual page $page(1)"
        text=$(MANWIDTH=80 man --warnings -E UTF-8 -l "$file" 2>"$scratch/warnings")
        if [ -s "$scratch/warnings" ]; then
            cat "$scratch/warnings" >&2
            fail "$page(1) renders with warnings"
        fi
        for heading in NAME SYNOPSIS DESCRIPTION OPTIONS; do
            grep -q "^$heading" <<<"$text" || [ "$heading" = OPTIONS ] || fail "$page(1) has no $heading"
        done
        grep -q -- "--version" <<<"$text" || fail "$page(1) does not document --version"
        echo "$page(1): $(wc -l <<<"$text") lines"
    done
    grep -q -- "--out-dir" <<<"$(zcat "$root/usr/share/man/man1/ploom-render.1.gz")" || fail "ploom-render(1) lacks the options"
    zcat "$root/usr/share/man/man1/ploom-render.1.gz" | grep -q "A whole kit in one call" || fail "ploom-render(1) lacks the README's reference"
    ;;

resolves)
    # apt works out the dependencies from the machine's package lists; nothing is installed.
    output=$(apt-get install --simulate "$deb" 2>&1) || { echo "$output"; fail "apt cannot install the package"; }
    echo "$output" | tail -n 5
    grep -qE "^Inst orvane-transient|orvane-transient is already the newest" <<<"$output" || fail "apt would not install it"
    ;;

installs)
    # dpkg installs it into a root of its own (with its own database), upgrades it and removes
    # it again, leaving nothing but the empty database behind.
    root="$scratch/root"
    admin="$root/var/lib/dpkg"
    mkdir -p "$admin/info" "$admin/updates" "$admin/triggers"
    : >"$admin/status"
    dpkg=(dpkg --root="$root" --log=/dev/null --force-not-root --force-depends --force-script-chrootless)
    "${dpkg[@]}" --install "$deb" >"$scratch/dpkg.log" 2>&1 || { cat "$scratch/dpkg.log"; fail "dpkg could not install it"; }
    for path in usr/bin/orvane-transient usr/bin/ploom-render "usr/lib/lv2/Orvane Transient.lv2/manifest.ttl" \
                "usr/lib/vst3/Orvane Transient.vst3/Contents/x86_64-linux/Orvane Transient.so" \
                "usr/lib/clap/Orvane Transient.clap" usr/share/applications/orvane-transient.desktop \
                "usr/share/vst3/presets/Vantrel Engineering/Orvane Transient Shaper/Snare Crack.vstpreset"; do
        [ -e "$root/$path" ] || fail "installed, but /$path is missing"
    done
    echo "installed: $(find "$root/usr" -type f | wc -l) files"

    # An upgrade: the same files as a later version install over it.
    mkdir -p "$scratch/next"
    dpkg-deb -R "$deb" "$scratch/next/tree"
    sed -i 's/^Version: .*/&+1/' "$scratch/next/tree/DEBIAN/control"
    dpkg-deb --root-owner-group -Znone --build "$scratch/next/tree" "$scratch/next/next.deb" >/dev/null
    "${dpkg[@]}" --install "$scratch/next/next.deb" >"$scratch/dpkg.log" 2>&1 || { cat "$scratch/dpkg.log"; fail "dpkg could not upgrade it"; }
    upgraded=$("${dpkg[@]}" --status orvane-transient | sed -n 's/^Version: //p')
    [ "$upgraded" = "$(dpkg-deb -f "$deb" Version)+1" ] || fail "after the upgrade dpkg has version $upgraded"
    echo "upgraded to $upgraded"
    "${dpkg[@]}" --purge orvane-transient >"$scratch/dpkg.log" 2>&1 || { cat "$scratch/dpkg.log"; fail "dpkg could not remove it"; }
    left=$(find "$root" -mindepth 1 -not -path "$root/var" -not -path "$root/var/lib" -not -path "$admin" -not -path "$admin/*")
    if [ -n "$left" ]; then
        echo "$left" >&2
        fail "removal left these behind"
    fi
    echo "removed: nothing left"
    ;;

hosts)
    # The formats as installed, loaded through the host tests: JUCE's VST3 and LV2 hosting, our
    # CLAP host, lilv's own reader; a preset from the system's VST3 preset folder; the renderer.
    host_test=${3:?} clap_test=${4:?} lv2info=${5:?} lv2_core=${6:?} fixture=${7:?}
    unpack
    export PLOOM_TEST_VST3_BUNDLE="$root/usr/lib/vst3/Orvane Transient.vst3"
    export PLOOM_TEST_LV2_BUNDLE="$root/usr/lib/lv2/Orvane Transient.lv2"
    export PLOOM_TEST_CLAP_BINARY="$root/usr/lib/clap/Orvane Transient.clap"
    export PLOOM_TEST_VST3_PRESETS="$root/usr/share/vst3/presets"
    export PLOOM_TEST_TMP="$scratch"

    "$host_test" --gtest_brief=1 --gtest_filter='BuiltBundles/LoadedPlugin.*:LoadedVst3.PresetFileFromThePresetFolder*:LoadedLv2.*:Lv2Description.*:Release1012/A1012Project.DawReopensItWithEverySetting*:LoadedVst3Editor.DawOpensResizesPlaysThroughAndClosesTheEditor' \
        || fail "the host tests failed on the installed VST3 or LV2 plug-in"
    "$clap_test" --gtest_brief=1 --gtest_filter='OurClap.DescribesItself*:OurClap.SoundsAsTheVst3BitForBit*:OurClap.FactoryPresets*:OurClap.StateCrossesBetweenVst3AndClap*:OurClapEditor.*' \
        || fail "the CLAP tests failed on the installed CLAP plug-in"

    presets=$(LV2_PATH="$root/usr/lib/lv2:$lv2_core" "$lv2info" https://www.vantrel-engineering.com/plugins/orvane-transient) \
        || fail "lilv cannot read the installed LV2 bundle"
    grep -q "Snare Crack" <<<"$presets" || fail "lilv lists no factory preset of the installed bundle"

    "$root/usr/bin/ploom-render" "$fixture" "$scratch/shaped.wav" --preset "Snare Crack" || fail "the installed ploom-render failed"
    [ -s "$scratch/shaped.wav" ] || fail "the installed ploom-render wrote nothing"
    # The application opens its window and keeps running (on a display, when there is one).
    if [ -n "${DISPLAY:-}" ]; then
        "$root/usr/bin/orvane-transient" 2>"$scratch/application.log" &
        application=$!
        for _ in $(seq 100); do
            xwininfo -root -tree 2>/dev/null | grep -q '"Orvane Transient Shaper"' && break
            kill -0 "$application" 2>/dev/null || { cat "$scratch/application.log" >&2; fail "the application exited"; }
            sleep 0.1
        done
        xwininfo -root -tree | grep -q '"Orvane Transient Shaper"' || fail "the application showed no window"
        kill "$application"
        wait "$application" 2>/dev/null || true
    fi
    echo "every format loaded from the unpacked package"
    ;;

*)
    fail "unknown mode $mode"
    ;;
esac
