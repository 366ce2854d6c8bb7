#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Pellory for Windows, under wine: cross-builds the program and its unit and window tests
# (scripts/windows/build.sh), runs those tests under wine in a desktop and an audio server of
# their own, then, as the ordinary user `player`, two driven sessions (two Windows programs; the
# Windows program hosting the Linux one) and the installer (package.sh's), run silently, then the
# installed program.
#
#   windows_lab.sh LINUX-PELLORY OUT-DIR
#
# Skips (status 77) only when the cross toolchain or the cached Windows Qt cannot be had: the Qt
# is built by scripts/windows/build-qt.sh (scripts/test.sh runs it first), never here, as it takes
# most of half an hour on a small machine. Every step is bounded in time.
set -uo pipefail
if [ $# -ne 2 ]; then
    echo "usage: $0 LINUX-PELLORY OUT-DIR" >&2
    exit 2
fi
linux_pellory=$1
out=$2
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/../../.." && pwd)"
windows="$root/scripts/windows"
build="${PELLORY_WINDOWS_BUILD:-$root/build-windows}"
mkdir -p "$out"
out="$(realpath "$out")"
rm -rf "${out:?}"/*

skip() {
    echo "SKIP: $*"
    exit 77
}
fail() {
    echo "FAIL: $*" >&2
    exit 1
}

qt="$("$windows/build-qt.sh" --print-prefix)"
[ -e "$qt/complete" ] || skip "no Windows Qt in $qt: run scripts/windows/build-qt.sh first"
sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo -n)
packages=(g++-mingw-w64-x86-64-posix wine wine64 fonts-wine gstreamer1.0-plugins-base nsis
    xvfb xauth openbox xdotool x11-utils imagemagick pulseaudio pulseaudio-utils sox unzip)
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}\n' "$p" 2>/dev/null | grep -q '^install ok installed$' ||
        missing+=("$p")
done
if [ "${#missing[@]}" -gt 0 ]; then
    echo "installing: ${missing[*]}"
    timeout 600 "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive \
        apt-get install -y -q --no-install-recommends "${missing[@]}" >"$out/apt.log" 2>&1 ||
        skip "the cross toolchain and wine could not be installed (see $out/apt.log)"
fi

start=$SECONDS
echo "--- cross-building the program and its tests into $build"
PELLORY_WINDOWS_BUILD="$build" timeout 900 "$windows/build.sh" --tests >"$out/build.log" 2>&1 ||
    fail "the Windows build failed: $(tail -n 20 "$out/build.log")"
echo "built in $((SECONDS - start)) s"

start=$SECONDS
echo "--- the package (scripts/windows/package.sh)"
PELLORY_WINDOWS_BUILD="$build" timeout 300 "$windows/package.sh" >"$out/package.log" 2>&1 ||
    fail "the package failed: $(tail -n 20 "$out/package.log")"
echo "packaged in $((SECONDS - start)) s"

# ---------------------------------------------------------------- the tests under wine

start=$SECONDS
echo "--- the unit and window tests under wine"
timeout 1300 "$here/wine_session.sh" tests "$build" "$out/tests" >"$out/tests.log" 2>&1
tests_status=$?
grep -E 'tests passed|tests failed|\(Failed\)|\(Timeout\)|Not Run' "$out/tests.log"
echo "tests under wine: $((SECONDS - start)) s"

# ---------------------------------------------------------------- two players, as a player

player=player
if ! id "$player" >/dev/null 2>&1; then
    "${sudo[@]}" useradd --create-home --shell /bin/bash "$player" ||
        fail "no user '$player' to play as"
fi
as_player=(runuser -u "$player" --)
[ "$(id -un)" = "$player" ] && as_player=()
[ "$(id -u)" -eq 0 ] || [ "${#as_player[@]}" -eq 0 ] || as_player=(sudo -n -u "$player" --)
play="$(mktemp -d /tmp/pellory-windows-lab.XXXXXX)"
chmod 755 "$play"
trap 'rm -rf "$play"' EXIT
cp "$linux_pellory" "$play/pellory-linux"
# The Linux program's modules lie beside it in its build tree.
cp "$(dirname "$linux_pellory")"/pellory-*.so "$play/"
# The Windows program as the installed folder holds it: the program, its modules and libraries.
mkdir -p "$play/windows"
cp "$build"/pellory.exe "$build"/pellory-*.dll "$play/windows/"
cp "$build"/package/Pellory-*-win64-setup.exe "$play/Pellory-setup.exe"
chown -R "$player" "$play" 2>/dev/null || true

sessions_status=0
for pair in windows-windows windows-linux installer; do
    start=$SECONDS
    echo "--- two players: $pair, as $player"
    mkdir -p "$out/$pair"
    chmod 777 "$out/$pair"
    timeout 300 "${as_player[@]}" env HOME="$(getent passwd "$player" | cut -d: -f6)" \
        "$here/wine_session.sh" "$pair" "$play" "$out/$pair" >"$out/$pair.log" 2>&1
    status=$?
    grep -E '^(---|PASS|FAIL|NOTE)' "$out/$pair.log"
    echo "$pair: status $status in $((SECONDS - start)) s"
    [ "$status" -eq 0 ] || sessions_status=1
done

[ "$tests_status" -eq 0 ] || fail "tests under wine (see $out/tests.log)"
[ "$sessions_status" -eq 0 ] || fail "a two-player session (see $out/*.log)"
echo "the Windows lab passed; its output is in $out"
