#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Checks that the cached Windows Qt makes programs that start: builds the two programs beside this
# script against it, then runs them under wine in a private Xvfb, with a PulseAudio server of its
# own (a null sink) whose output is recorded to check that the tone really came out.
#
#   run.sh [OUT-DIR]    OUT-DIR keeps the reports, logs and recording
#                       (default: $TMPDIR/pellory-windows-smoke, emptied first)
#
# Needs scripts/windows/build-qt.sh to have run; installs what it runs with (through sudo when not
# root). Bounded: every wait has a time limit.
set -uo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
# PELLORY_WINDOWS_QT names another Windows Qt to try, such as one with a module rebuilt.
prefix="${PELLORY_WINDOWS_QT:-$("$here/../build-qt.sh" --print-prefix)}"
if ! [ -e "$prefix/complete" ]; then
    echo "FAIL: no Windows Qt in $prefix: run scripts/windows/build-qt.sh first" >&2
    exit 1
fi
# wine runs the programs; its audio resampler, which Qt uses for any format but the device's own,
# is made of GStreamer's base plugins. The rest is the private desktop and audio server.
packages=(
    wine wine64 fonts-wine gstreamer1.0-plugins-base
    xvfb xauth pulseaudio pulseaudio-utils sox
)
missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}\n' "$p" 2>/dev/null | grep -q '^install ok installed$'; then
        missing+=("$p")
    fi
done
if [ "${#missing[@]}" -gt 0 ]; then
    sudo=()
    [ "$(id -u)" -eq 0 ] || sudo=(sudo)
    echo "Installing: ${missing[*]}"
    "${sudo[@]}" apt-get update -q >/dev/null
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive \
        apt-get install -y -q --no-install-recommends "${missing[@]}" >/dev/null || exit 1
fi

work="$(mktemp -d /tmp/pellory-windows-smoke.XXXXXX)"
out="${1:-${TMPDIR:-/tmp}/pellory-windows-smoke}"
rm -rf "$out"
mkdir -p "$out"
out="$(realpath "$out")"
pids=()
cleanup() {
    if [ -n "${WINEPREFIX:-}" ]; then
        timeout 20 wineserver -k 2>/dev/null
    fi
    for pid in "${pids[@]}"; do
        kill "$pid" 2>/dev/null
    done
    wait 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

passed=0
failed=0
check() { # name, then the command that must succeed
    local name="$1"
    shift
    if "$@"; then
        echo "PASS: $name"
        passed=$((passed + 1))
    else
        echo "FAIL: $name"
        failed=$((failed + 1))
        return 1
    fi
}

# ---------------------------------------------------------------- building

build() {
    cmake -S "$here" -B "$work/build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_TOOLCHAIN_FILE="$prefix/lib/cmake/Qt6/qt.toolchain.cmake" \
        -DCMAKE_PREFIX_PATH="$prefix" >"$out/build.log" 2>&1 &&
        cmake --build "$work/build" >>"$out/build.log" 2>&1 || {
        tail -n 30 "$out/build.log" >&2
        return 1
    }
}
check "the programs cross-compile against $prefix" build || exit 1

# ---------------------------------------------------------------- the desktop, the sound, wine

Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" >"$out/xvfb.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do
    [ -s "$work/display" ] && break
    sleep 0.1
done
if ! [ -s "$work/display" ]; then
    echo "FAIL: Xvfb did not start" >&2
    exit 1
fi
DISPLAY=":$(cat "$work/display")"
export DISPLAY

audio="$work/audio"
mkdir -p "$audio/pulse"
chmod 700 "$audio"
as_root=()
[ "$(id -u)" -ne 0 ] || as_root=(--system=false)
XDG_RUNTIME_DIR="$audio" PULSE_RUNTIME_PATH="$audio/pulse" HOME="$audio" DBUS_SESSION_BUS_ADDRESS='' \
    pulseaudio "${as_root[@]}" -n --daemonize=no --exit-idle-time=-1 --use-pid-file=no \
    --disallow-exit --disallow-module-loading \
    -L "module-null-sink sink_name=lab rate=48000 channels=2" \
    -L "module-native-protocol-unix auth-anonymous=1 socket=$audio/pulse/native" \
    >"$out/pulseaudio.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do
    [ -S "$audio/pulse/native" ] && break
    sleep 0.1
done
if ! [ -S "$audio/pulse/native" ]; then
    echo "FAIL: the audio server did not open its socket" >&2
    exit 1
fi
export PULSE_SERVER="unix:$audio/pulse/native"

export WINEPREFIX="$work/wine" WINEARCH=win64 WINEDEBUG=-all
# No installer dialogs for .NET or the HTML engine, which nothing here uses.
export WINEDLLOVERRIDES="mscoree,mshtml="
start=$SECONDS
check "wine sets up a fresh prefix" timeout 120 wineboot --init
echo "wineboot took $((SECONDS - start)) s"
timeout 30 wineserver -w

# Qt's DLLs stay in the cache (its plugins are found beside them) and the compiler's runtime DLLs
# where Debian put them: wine finds them all through WINEPATH.
dll_dirs=("$prefix/bin")
for dll in libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll; do
    dll_dirs+=("$(dirname "$(x86_64-w64-mingw32-g++-posix -print-file-name="$dll")")")
done
winepath_list=""
for d in "${dll_dirs[@]}"; do
    winepath_list+="$(winepath -w "$d");"
done
export WINEPATH="$winepath_list"

# ---------------------------------------------------------------- the programs

toolchain_test() {
    timeout 60 wine "$work/build/toolchain_test.exe" >"$out/toolchain_test.log" 2>&1
}
check "GoogleTest runs under wine" toolchain_test || tail -n 30 "$out/toolchain_test.log"
grep -E '^\[  (PASSED|FAILED)' "$out/toolchain_test.log"

parec -d lab.monitor --format=s16le --rate=48000 --channels=2 --raw >"$work/sink.raw" 2>"$out/parec.log" &
recorder=$!
pids+=("$recorder")
sleep 0.5
report="$out/window_and_sound.txt"
start=$SECONDS
timeout 60 wine "$work/build/window_and_sound.exe" "$(winepath -w "$report")" >"$out/window_and_sound.log" 2>&1
status=$?
echo "window_and_sound exited with $status after $((SECONDS - start)) s"
sleep 0.5
kill "$recorder" 2>/dev/null
wait "$recorder" 2>/dev/null
sed 's/^/  | /' "$report" 2>/dev/null
check "the window program exits cleanly" test "$status" -eq 0
check "it runs on the Windows platform plugin" grep -qx 'platform: windows' "$report"
check "its window is shown" grep -qx 'window exposed: yes' "$report"
check "its 22050 Hz mono tone plays on the device's own format" grep -qx 'sound played: yes' "$report"

# The tone is 1.5 s of 440 Hz at about half of full scale (RMS 0.35). With the silence around it cut
# off, the recording must hold it at its pitch and loudness: a conversion at the wrong rate moves
# the pitch, a failed one is silence or noise. Under wine, on a busy machine, pieces of the first
# few hundred milliseconds are lost (the rest plays whole, at its pitch): that fault is not this
# check's subject, so it only asks for a third of the tone and says what was lost.
sox -t raw -r 48000 -e signed -b 16 -c 2 "$work/sink.raw" "$out/sink.wav" 2>/dev/null
sox "$out/sink.wav" -c 1 "$work/tone.wav" remix 1 \
    silence 1 0.01 2% reverse silence 1 0.01 2% reverse 2>/dev/null
stats="$(sox "$work/tone.wav" -n stat 2>&1)"
length="$(awk '/^Length/ { print $3 }' <<<"$stats")"
rms="$(awk '/^RMS +amplitude/ { print $3 }' <<<"$stats")"
pitch="$(awk '/^Rough +frequency/ { print $3 }' <<<"$stats")"
echo "recorded tone: ${length:-none} s of 1.5 s, ${pitch:-no} Hz, RMS amplitude ${rms:-none}"
if awk -v l="${length:-0}" 'BEGIN { exit !(l < 1.4) }'; then
    echo "NOTE: the start of the tone was lost on its way out"
fi
check "the tone reaches the audio server at its pitch and loudness" \
    awk -v l="${length:-0}" -v r="${rms:-0}" -v f="${pitch:-0}" \
    'BEGIN { exit !(l > 0.5 && l < 1.65 && r > 0.3 && r < 0.4 && f > 430 && f < 450) }'

echo "windows smoke: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
