#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the build into a fresh prefix and checks it as a desktop would meet it: the launcher,
# the metadata and the manual page through their own validators, the icons' sizes, the installed
# program's answers; then builds the Debian package from it and checks its contents and control
# fields. The package is only looked at, never installed.
#   check_packaging.sh BUILD_DIR SOURCE_DIR APP_ID CMAKE CPACK MODULE...
# Each MODULE is where one of the program's modules installs, relative to the prefix.
set -uo pipefail
build="$1"
source="$2"
id="$3"
cmake="$4"
cpack="$5"
shift 5
modules=("$@")

prefix="$(mktemp -d "${TMPDIR:-/tmp}/pellory-install.XXXXXX")"
trap 'rm -rf "$prefix"' EXIT
failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}
need() {
    command -v "$1" >/dev/null || { echo "FAIL: $1 is missing (scripts/setup.sh installs it)" >&2; exit 1; }
}
for tool in desktop-file-validate appstreamcli man dpkg-deb dpkg-shlibdeps file rsvg-convert compare nm \
    lintian readelf; do
    need "$tool"
done

"$cmake" --install "$build" --prefix "$prefix" >/dev/null || { echo "FAIL: install" >&2; exit 1; }

sizes=(16 22 24 32 48 64 128 256)
expected=(games/pellory "${modules[@]}" "share/applications/$id.desktop" "share/metainfo/$id.metainfo.xml"
    share/man/man6/pellory.6.gz "share/icons/hicolor/scalable/apps/$id.svg"
    share/doc/pellory/copyright share/doc/pellory/changelog.gz share/doc/pellory/changelog.Debian.gz
    share/doc/pellory/README.md share/doc/pellory/pellory.png share/lintian/overrides/pellory
    share/pellory/sounds/bell.wav share/pellory/sounds/knock.wav share/pellory/sounds/applause.wav
    share/pellory/sounds/fanfare.wav)
for size in "${sizes[@]}"; do
    expected+=("share/icons/hicolor/${size}x${size}/apps/$id.png")
done
expected_list="$(printf '%s\n' "${expected[@]}" | sort)"
installed_list="$(cd "$prefix" && find . -type f | sed 's|^\./||' | sort)"
[ "$installed_list" = "$expected_list" ] ||
    fail "installed files differ from the expected ones:$(diff <(echo "$expected_list") <(echo "$installed_list"))"
# The shared sounds are waves the program's own reader takes: PCM, mono, 16 bits.
for sound in "$prefix"/share/pellory/sounds/*.wav; do
    file -b "$sound" | grep -qF "RIFF (little-endian) data, WAVE audio, Microsoft PCM, 16 bit, mono" ||
        fail "$sound is no 16-bit mono PCM wave: $(file -b "$sound")"
done

# The modules the program loads when first needed, each offering one function of ours and
# nothing else.
for module in "${modules[@]}"; do
    file -b "$prefix/$module" | grep -qF "ELF 64-bit LSB shared object" ||
        fail "$module: $(file -b "$prefix/$module")"
    offered="$(nm -D --defined-only "$prefix/$module" 2>/dev/null | awk '$2 == "T" {print $3}')"
    [[ "$offered" == pellory_* ]] && [ "$(echo "$offered" | wc -l)" = 1 ] ||
        fail "$module offers: $offered"
done

# The launcher.
desktop="$prefix/share/applications/$id.desktop"
out="$(desktop-file-validate "$desktop" 2>&1)" || fail "desktop-file-validate: $out"
[ -z "$out" ] || fail "desktop-file-validate reports: $out"
for line in "Type=Application" "Name=Pellory" "Exec=$prefix/games/pellory" "Icon=$id" "Categories=Game;CardGame;" \
    "StartupWMClass=Quornix"; do
    grep -qxF "$line" "$desktop" || fail "the desktop file has no line $line"
done
grep -qE '^Comment=.{10,}' "$desktop" || fail "the desktop file has no comment"

# The metadata, offline. It names no web address: the project has none of its own (AppStream
# takes screenshots by web address only, so the package ships the README's picture instead).
metainfo="$prefix/share/metainfo/$id.metainfo.xml"
out="$(appstreamcli validate --no-net "$metainfo" 2>&1)" || fail "appstreamcli validate: $out"
for line in "<id>$id</id>" "<launchable type=\"desktop-id\">$id.desktop</launchable>" \
    "<metadata_license>CC0-1.0</metadata_license>" "<project_license>GPL-3.0-or-later</project_license>" \
    '<release version="2.11" date="2026-12-21">' '<content_rating type="oars-1.1">'; do
    grep -qF "$line" "$metainfo" || fail "the metadata has no $line"
done
grep -nE 'https?:|@|example' "$metainfo" && fail "the metadata names an address"
cmp -s "$source/docs/pellory.png" "$prefix/share/doc/pellory/pellory.png" ||
    fail "the shipped screenshot is not docs/pellory.png"

# The documents Debian asks for: the licence in the machine-readable format, the release notes
# from CHANGELOG.md and Debian's changelog, compressed as Debian compresses them.
copyright="$prefix/share/doc/pellory/copyright"
head -n1 "$copyright" | grep -qxF "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/" ||
    fail "the copyright file is not in the machine-readable format"
grep -qxF "License: GPL-3+" "$copyright" || fail "the copyright file names no GPL-3+"
grep -qF "/usr/share/common-licenses/GPL-3" "$copyright" || fail "the copyright file does not point to GPL-3"
cmp -s <(zcat "$prefix/share/doc/pellory/changelog.gz") "$source/CHANGELOG.md" ||
    fail "changelog.gz is not CHANGELOG.md"
zcat "$prefix/share/doc/pellory/changelog.Debian.gz" | head -n1 | grep -qF "pellory (2.11-1) " ||
    fail "changelog.Debian.gz does not start with 2.11-1"
for file in changelog.gz changelog.Debian.gz; do
    file -b "$prefix/share/doc/pellory/$file" | grep -q "max compression" || fail "$file is not gzip -9"
done
grep -qF "GNU GENERAL PUBLIC LICENSE" "$source/LICENSE" && grep -qF "Version 3, 29 June 2007" "$source/LICENSE" ||
    fail "LICENSE does not hold the GPL 3"

# The manual page renders without a warning and documents the options.
manpage="$prefix/share/man/man6/pellory.6.gz"
file -b "$manpage" | grep -q "max compression" || fail "the manual page is not gzip -9"
warnings="$(MANWIDTH=80 man --warnings -l "$manpage" 2>&1 >/dev/null)"
[ -z "$warnings" ] || fail "man reports: $warnings"
# Wide, so that the install folder's long path is not broken at its hyphen.
text="$(MANWIDTH=200 man -l "$manpage" 2>/dev/null | col -bx | tr -s ' \n' '  ')"
for phrase in "PELLORY(6)" "--port N" "must use the same port" "--help" "--version" \
    "setcap cap_net_bind_service=+ep $prefix/games/pellory" "GPL-3.0-or-later"; do
    [[ "$text" == *"$phrase"* ]] || fail "the manual page does not say: $phrase"
done

# The icons, each at its size.
for size in "${sizes[@]}"; do
    icon="$prefix/share/icons/hicolor/${size}x${size}/apps/$id.png"
    file -b "$icon" | grep -qF "PNG image data, $size x $size, 8-bit/color RGBA" ||
        fail "icon ${size}: $(file -b "$icon")"
done
svg="$prefix/share/icons/hicolor/scalable/apps/$id.svg"
file -b "$svg" | grep -q "SVG" || fail "the scalable icon is no SVG"
# Rendered by the desktop's own SVG library, the outline is the picture the bitmaps show.
rendered="$prefix/svg-64.png"
if rsvg-convert -w 64 -h 64 "$svg" -o "$rendered"; then
    rmse="$(compare -metric RMSE "$rendered" "$prefix/share/icons/hicolor/64x64/apps/$id.png" \
        null: 2>&1 | sed -n 's/.*(\([0-9.e-]*\)).*/\1/p')"
    awk -v e="${rmse:-1}" 'BEGIN { exit !(e < 0.05) }' ||
        fail "the SVG rendered at 64 differs from the 64 pixel icon (RMSE ${rmse:-unknown})"
    rm -f "$rendered"
else
    fail "rsvg-convert cannot render the scalable icon"
fi

# The installed program answers without a desktop and names its launcher.
program="$prefix/games/pellory"
out="$(env -u DISPLAY -u WAYLAND_DISPLAY "$program" --version)"
status=$?
[ "$status" -eq 0 ] && [ "$(head -n1 <<<"$out")" = "Pellory 2.11" ] && [[ "$out" == *GPL-3.0-or-later* ]] ||
    fail "--version: status $status, '$out'"
out="$(env -u DISPLAY -u WAYLAND_DISPLAY "$program" --help)"
status=$?
[ "$status" -eq 0 ] && [[ "$out" == "usage: pellory [--port N]"* ]] || fail "--help: status $status"
err="$(env -u DISPLAY -u WAYLAND_DISPLAY "$program" --port 70000 2>&1 >/dev/null)"
status=$?
[ "$status" -eq 2 ] && [ "$(printf '%s\n' "$err" | wc -l)" -eq 1 ] &&
    [[ "$err" == *"usage: pellory [--port N]"* ]] || fail "--port 70000: status $status, '$err'"
grep -qaF "$id" "$program" || fail "the program does not announce $id as its desktop file name"

# The Debian package: the same tree under /usr, with dependencies computed from the program.
rm -f "$build"/package/pellory_*.deb "$build"/package/pellory-dbgsym_*.ddeb
out="$(cd "$build" && "$cpack" -G DEB --config "$build/CPackConfig.cmake" 2>&1)" ||
    { echo "FAIL: cpack: $out" >&2; exit 1; }
debs=("$build"/package/pellory_*.deb)
[ "${#debs[@]}" -eq 1 ] && [ -f "${debs[0]}" ] || { echo "FAIL: no single .deb in $build/package" >&2; exit 1; }
deb="${debs[0]}"
packaged="$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {print $6}' | sed 's|^\./usr/||' | sort)"
[ "$packaged" = "$expected_list" ] ||
    fail "the package's files differ from the install tree:$(diff <(echo "$expected_list") <(echo "$packaged"))"
dpkg-deb -c "$deb" | awk '{print $2}' | grep -qvxF root/root && fail "files not owned by root"
control="$(dpkg-deb -I "$deb" control)" || fail "dpkg-deb -I cannot read the control file"
field() { printf '%s\n' "$control" | sed -n "s/^$1: //p"; }
[ "$(field Package)" = pellory ] || fail "Package: $(field Package)"
[ "$(field Version)" = 2.11-1 ] || fail "Version: $(field Version)"
[ "$(field Section)" = games ] || fail "Section: $(field Section)"
[ "$(field Architecture)" = "$(dpkg --print-architecture)" ] || fail "Architecture: $(field Architecture)"
[[ "$(field Maintainer)" == *"<"*"@"*">" ]] || fail "Maintainer: $(field Maintainer)"
[ -n "$(field Description)" ] || fail "no Description"
depends="$(field Depends)"
for library in libqt6core6 libqt6gui6 libqt6widgets6 libqt6multimedia6 libc6 libstdc++6; do
    # Computed by dpkg-shlibdeps, so each comes with the least version the program needs.
    [[ ", $depends" == *", $library (>= "[0-9]* ]] || fail "Depends lacks $library: $depends"
done
[[ ", $depends," == *", qt6-qpa-plugins,"* ]] || fail "Depends lacks the platform plugins: $depends"
recommends="$(field Recommends)"
for package in qt6-wayland xdg-utils libcap2-bin; do
    [[ ", $recommends," == *", $package,"* ]] || fail "Recommends lacks $package: $recommends"
done
[[ "$control" == *"grants the program"*"cap_net_bind_service"* ]] ||
    fail "the description does not say that the package grants the port capability"
too_long="$(printf '%s\n' "$control" | awk '/^[^ ]/ {in_description = /^Description:/} in_description && length > 80')"
[ -z "$too_long" ] || fail "description lines longer than 80 columns: $too_long"

# The maintainer scripts: the capability granted to the installed program, and no ldconfig call
# (the modules are none of the linker cache's business).
postinst="$(dpkg-deb -I "$deb" postinst)" || fail "the package has no postinst"
[[ "$postinst" == *"setcap cap_net_bind_service=+ep /usr/games/pellory"* ]] ||
    fail "the postinst does not grant the capability to /usr/games/pellory"
for script in preinst postinst prerm postrm triggers; do
    dpkg-deb -I "$deb" "$script" 2>/dev/null | grep -n ldconfig && fail "$script calls ldconfig"
done

# Stripped, with the debugging symbols in the -dbgsym package, found by build id.
ddebs=("$build"/package/pellory-dbgsym_*.ddeb)
debug_files="$(dpkg-deb -c "${ddebs[0]}" 2>/dev/null)"
unpacked="$prefix/unpacked"
dpkg-deb -x "$deb" "$unpacked" || fail "dpkg-deb -x"
for binary in games/pellory "${modules[@]}"; do
    file -b "$unpacked/usr/$binary" | grep -q ", stripped" || fail "$binary is not stripped"
    build_id="$(readelf -n "$unpacked/usr/$binary" | sed -n 's/.*Build ID: //p')"
    grep -qF "./usr/lib/debug/.build-id/${build_id:0:2}/${build_id:2}.debug" <<<"$debug_files" ||
        fail "no debugging symbols for $binary (build id '$build_id') in the -dbgsym package"
done

# Hardened as Debian builds: PIE, stack protector, RELRO and immediate binding, checked by Debian's
# own tool. Fortify is built in, but the program calls only functions the compiler could check, so
# the tool finds none to count; Debian 12's start files carry no control-flow note, so the linker
# marks no binary of this release with one (the code has its end-branch instructions all the same).
if command -v hardening-check >/dev/null; then
    out="$(cd "$unpacked/usr" && hardening-check -q --nofortify --nocfprotection games/pellory "${modules[@]}" 2>&1)" ||
        fail "hardening-check: $out"
    objdump -d "$unpacked/usr/games/pellory" | grep -c endbr64 >/dev/null || fail "the program has no end-branch instructions"
else
    fail "hardening-check is missing (scripts/setup.sh installs devscripts)"
fi

# Debian's own judge of packages: errors and warnings fail; the information tags are shown.
lint="$(lintian --display-info --fail-on error,warning "$deb" 2>&1)"
status=$?
echo "lintian $(lintian --version | awk '{print $2}') on $(basename "$deb"):"
printf '%s\n' "$lint" | grep -v "running with root privileges" | sed 's/^/  /'
[ "$status" -eq 0 ] || fail "lintian reports errors or warnings (status $status)"

if [ "$failures" -gt 0 ]; then
    echo "$failures packaging check(s) failed" >&2
    exit 1
fi
echo "install tree, launcher, metadata, manual page, icons and $deb checked"
