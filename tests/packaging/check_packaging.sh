#!/usr/bin/env bash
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
for tool in desktop-file-validate appstreamcli man dpkg-deb dpkg-shlibdeps file rsvg-convert compare nm; do
    need "$tool"
done

"$cmake" --install "$build" --prefix "$prefix" >/dev/null || { echo "FAIL: install" >&2; exit 1; }

sizes=(16 22 24 32 48 64 128 256)
expected=(bin/pellory "${modules[@]}" "share/applications/$id.desktop" "share/metainfo/$id.metainfo.xml"
    share/man/man6/pellory.6 "share/icons/hicolor/scalable/apps/$id.svg")
for size in "${sizes[@]}"; do
    expected+=("share/icons/hicolor/${size}x${size}/apps/$id.png")
done
expected_list="$(printf '%s\n' "${expected[@]}" | sort)"
installed_list="$(cd "$prefix" && find . -type f | sed 's|^\./||' | sort)"
[ "$installed_list" = "$expected_list" ] ||
    fail "installed files differ from the expected ones:$(diff <(echo "$expected_list") <(echo "$installed_list"))"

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
for line in "Type=Application" "Name=Pellory" "Exec=pellory" "Icon=$id" "Categories=Game;CardGame;" \
    "StartupWMClass=Quornix"; do
    grep -qxF "$line" "$desktop" || fail "the desktop file has no line $line"
done
grep -qE '^Comment=.{10,}' "$desktop" || fail "the desktop file has no comment"

# The metadata, offline: its screenshot is the README's picture, by a web address.
metainfo="$prefix/share/metainfo/$id.metainfo.xml"
out="$(appstreamcli validate --no-net "$metainfo" 2>&1)" || fail "appstreamcli validate: $out"
grep -qF "<id>$id</id>" "$metainfo" || fail "the metadata names another id"
grep -qF "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$metainfo" ||
    fail "the metadata does not name the launcher"
grep -qE '<image>https://[^<]*/docs/pellory\.png</image>' "$metainfo" ||
    fail "the metadata's screenshot is not docs/pellory.png"
[ -f "$source/docs/pellory.png" ] || fail "docs/pellory.png, the screenshot, is missing"

# The manual page renders without a warning and documents the options.
manpage="$prefix/share/man/man6/pellory.6"
warnings="$(MANWIDTH=80 man --warnings -l "$manpage" 2>&1 >/dev/null)"
[ -z "$warnings" ] || fail "man reports: $warnings"
text="$(MANWIDTH=80 man -l "$manpage" 2>/dev/null | col -bx | tr -s ' \n' '  ')"
for phrase in "PELLORY(6)" "--port N" "must use the same port" "--help" "--version" \
    "setcap cap_net_bind_service=+ep /usr/bin/pellory"; do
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
program="$prefix/bin/pellory"
out="$(env -u DISPLAY -u WAYLAND_DISPLAY "$program" --version)"
status=$?
[ "$status" -eq 0 ] && [ "$out" = "Pellory 2.11" ] || fail "--version: status $status, '$out'"
out="$(env -u DISPLAY -u WAYLAND_DISPLAY "$program" --help)"
status=$?
[ "$status" -eq 0 ] && [[ "$out" == "usage: pellory [--port N]"* ]] || fail "--help: status $status"
err="$(env -u DISPLAY -u WAYLAND_DISPLAY "$program" --port 70000 2>&1 >/dev/null)"
status=$?
[ "$status" -eq 2 ] && [ "$(printf '%s\n' "$err" | wc -l)" -eq 1 ] &&
    [[ "$err" == *"usage: pellory [--port N]"* ]] || fail "--port 70000: status $status, '$err'"
grep -qaF "$id" "$program" || fail "the program does not announce $id as its desktop file name"

# The Debian package: the same tree under /usr, with dependencies computed from the program.
rm -f "$build"/package/pellory_*.deb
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
[ "$(field Version)" = 2.11 ] || fail "Version: $(field Version)"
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

if [ "$failures" -gt 0 ]; then
    echo "$failures packaging check(s) failed" >&2
    exit 1
fi
echo "install tree, launcher, metadata, manual page, icons and $deb checked"
