#!/usr/bin/env bash
# Builds the Debian package from a Release build that has been built:
#
#   tools/package/make-deb.sh BUILD_DIR OUT_DIR     (prints the package's path)
#
# The files come from the build's install rules (tools/package/CMakeLists.txt); this script
# applies what Debian asks of a binary package: stripped binaries, plain permissions, compressed
# manual pages and changelog, checksums, and dependencies worked out from the binaries.
set -euo pipefail

build=$(realpath "${1:?usage: make-deb.sh BUILD_DIR OUT_DIR}")
out=${2:?usage: make-deb.sh BUILD_DIR OUT_DIR}
here=$(dirname "$(realpath "$0")")

package=orvane-transient
maintainer="Vantrel Engineering <packages@vantrel-engineering.com>"
version=$(sed -n 's/^PLOOM_PACKAGE_VERSION=//p' "$build/tools/package/package-version")
arch=$(dpkg --print-architecture)

# The changelog's newest entry is the release being packaged.
logged=$(dpkg-parsechangelog -l "$here/changelog" -SVersion)
if [ "$logged" != "$version" ]; then
    echo "make-deb: the build is version $version but tools/package/changelog's newest entry is $logged" >&2
    exit 1
fi
for page in orvane-transient ploom-render; do
    if [ ! -f "$build/tools/package/man/$page.1" ]; then
        echo "make-deb: no manual page $page.1 in $build (is help2man installed? scripts/setup.sh installs it)" >&2
        exit 1
    fi
done

mkdir -p "$out"
out=$(realpath "$out")
stage=$(mktemp -d "$out/.stage.XXXXXX")
work=$(mktemp -d "$out/.work.XXXXXX")
trap 'rm -rf "$stage" "$work"' EXIT

DESTDIR="$stage" cmake --install "$build" --prefix /usr >/dev/null
root="$stage"

# Binaries without symbols (the Release build has no debugging information to keep apart).
is_elf() { [ "$(head -c 4 "$1" | od -An -c | tr -d ' ')" = '177ELF' ]; }
while IFS= read -r -d '' file; do
    is_elf "$file" || continue
    case "$file" in
        "$root/usr/bin/"*) strip --remove-section=.comment --remove-section=.note "$file" ;;
        *) strip --remove-section=.comment --remove-section=.note --strip-unneeded "$file" ;;
    esac
done < <(find "$root" -type f -print0)

# Permissions as Debian's tools set them: programs 0755, everything else (plug-in binaries
# included: hosts load them, nobody runs them) 0644.
find "$root" -type d -exec chmod 0755 {} +
find "$root" -type f -exec chmod 0644 {} +
chmod 0755 "$root"/usr/bin/*

gzip -9n "$root"/usr/share/man/man1/*.1 "$root/usr/share/doc/$package/changelog"

# Dependencies: the libraries the binaries link, and the X11 libraries JUCE opens at run time
# for the editor's windows (dlopen, which dpkg-shlibdeps cannot see).
mkdir -p "$work/debian"
printf 'Source: %s\n\nPackage: %s\nArchitecture: any\n' "$package" "$package" >"$work/debian/control"
elves=()
while IFS= read -r -d '' file; do
    is_elf "$file" && elves+=("$file")
done < <(find "$root" -type f -print0)
shlibs=$(cd "$work" && dpkg-shlibdeps -O "${elves[@]}" 2>"$work/shlibdeps.log" | sed -n 's/^shlibs:Depends=//p') || {
    cat "$work/shlibdeps.log" >&2
    exit 1
}
depends="$shlibs, libx11-6, libxext6, libxcursor1, libxinerama1, libxrandr2"

installed_size=$(du -sk --apparent-size "$root" | cut -f1)

mkdir -p "$root/DEBIAN"
(cd "$root" && find usr -type f -print0 | LC_ALL=C sort -z | xargs -0 md5sum) >"$root/DEBIAN/md5sums"
cat >"$root/DEBIAN/control" <<CONTROL
Package: $package
Version: $version
Architecture: $arch
Maintainer: $maintainer
Installed-Size: $installed_size
Depends: $depends
Suggests: hydrogen-drumkits
Section: sound
Priority: optional
Homepage: https://www.vantrel-engineering.com/plugins/orvane-transient
Description: transient shaper audio plug-in (LV2, VST3, CLAP) and application
 Orvane Transient Shaper by Vantrel Engineering finds every hit in the audio
 (a drum stroke, a pick attack, a consonant) and makes its attack and its
 sustain stronger or weaker. An oversampled soft clipper and an optional hard
 stop at 0 dBFS follow; a click-free bypass, Delta (only what the effect
 changes) and Match (the effect levelled to the loudness of its input) sit
 around it. Its detector can listen through low and high cuts, or to a key
 input, in linked, dual or mid/side stereo.
 .
 This package contains the plug-in in the LV2, VST3 and CLAP formats for
 digital audio workstations such as Ardour, REAPER, Bitwig Studio, Carla and
 qtractor, with sixteen factory presets; the same processor and editor as an
 application of its own (orvane-transient); and ploom-render, which shapes
 audio files from the command line.
CONTROL
chmod 0644 "$root/DEBIAN/control" "$root/DEBIAN/md5sums"

deb="$out/${package}_${version}_${arch}.deb"
SOURCE_DATE_EPOCH=$(dpkg-parsechangelog -l "$here/changelog" -STimestamp) \
    dpkg-deb --root-owner-group -Zxz --threads-max="$(nproc)" --build "$root" "$deb" >/dev/null
echo "$deb"
