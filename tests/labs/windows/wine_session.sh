#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# One part of the Windows lab (windows_lab.sh), in a desktop (Xvfb, openbox) and a PulseAudio
# server (a null sink, recorded) of its own, with a wine prefix of its own:
#   wine_session.sh tests BUILD OUT            the cross-built unit and window tests, by ctest
#   wine_session.sh windows-windows PLAY OUT   two Windows programs play
#   wine_session.sh windows-linux PLAY OUT     the Windows program hosts the Linux one
#   wine_session.sh installer PLAY OUT         PLAY/Pellory-setup.exe installs, silently, and runs
# PLAY holds pellory-linux and windows/ (the Windows program and its modules).
set -uo pipefail
mode=$1
place=$2
out=$3
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
qt="$("$here/../../../scripts/windows/build-qt.sh" --print-prefix)"

# The Windows program as driver.sh starts a program: one command, its options after it.
launcher="$(mktemp -d /tmp/pellory-wine-launch.XXXXXX)"
if [ "$mode" = tests ]; then
    windows_dir="$place"
else
    windows_dir="$place/windows"
fi
printf '#!/bin/sh\nexec wine %q "$@"\n' "$windows_dir/pellory.exe" >"$launcher/pellory-windows"
chmod +x "$launcher/pellory-windows"
pellory="$launcher/pellory-windows"
# shellcheck source-path=SCRIPTDIR source=../common/driver.sh
source "$here/../common/driver.sh"

# A failure leaves a picture of where it happened.
fail() {
    echo "FAIL: $*" >&2
    shot failed 2>/dev/null
    echo "(screenshots and the programs' output are in $out)" >&2
    exit 1
}

# ---------------------------------------------------------------- audio and wine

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
track $!
wait_until 10 "the audio server's socket" test -S "$audio/pulse/native"
export PULSE_SERVER="unix:$audio/pulse/native"
parec -d lab.monitor --format=s16le --rate=48000 --channels=1 --latency-msec=20 --raw \
    >"$work/sink.raw" 2>"$out/parec.log" &
recorder=$!
track "$recorder"

if [ "$mode" = tests ]; then
    export WINEPREFIX="$work/wine"
else
    # The player's own prefix, kept between runs as a player's would be.
    export WINEPREFIX="$HOME/.pellory-lab-wine"
fi
export WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
start=$SECONDS
timeout 180 wineboot --init >"$out/wineboot.log" 2>&1 || fail "wineboot: $(tail -n 5 "$out/wineboot.log")"
timeout 60 wineserver -w
log "wine prefix ready in $((SECONDS - start)) s"
# Qt's libraries and plugins from the cache, the compiler's runtime where Debian keeps it.
dll_dirs=("$qt/bin")
for dll in libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll libssp-0.dll; do
    dll_dirs+=("$(dirname "$(x86_64-w64-mingw32-g++-posix -print-file-name="$dll")")")
done
WINEPATH=""
for d in "${dll_dirs[@]}"; do
    WINEPATH+="$(winepath -w "$d");"
done
export WINEPATH
cleanup_wine() { timeout 20 wineserver -k 2>/dev/null; }
trap 'cleanup_wine; cleanup; rm -rf "$launcher"' EXIT

if [ "$mode" = tests ]; then
    # ctest runs each test program through wine (the build's emulator, wine-run.sh); the window
    # tests one at a time, as they share this desktop.
    timeout 1200 ctest --test-dir "$place" --output-on-failure --parallel 2 \
        --output-junit "$out/junit.xml" | tee "$out/ctest.log"
    grep -q ' 0 tests failed out of' "$out/ctest.log"
    exit $?
fi

# ---------------------------------------------------------------- the installer

if [ "$mode" = installer ]; then
    # What the package holds must be all it needs: none of the build's own libraries.
    unset WINEPATH
    log "the installer, silently, for this player"
    timeout 120 wine "$place/Pellory-setup.exe" /S >"$out/setup.log" 2>&1 ||
        fail "the silent install failed: $(tail -n 5 "$out/setup.log")"
    timeout 60 wineserver -w
    programs="$(winepath -u "$(wine cmd /c 'echo %LOCALAPPDATA%' 2>/dev/null | tr -d '\r')")/Programs/Pellory"
    [ -f "$programs/pellory.exe" ] || fail "nothing installed in $programs"
    for file in pellory-sound.dll pellory-router.dll Qt6Core.dll platforms/qwindows.dll Uninstall.exe; do
        [ -f "$programs/$file" ] || fail "the install lacks $file"
    done
    menu="$(winepath -u "$(wine cmd /c 'echo %APPDATA%' 2>/dev/null | tr -d '\r')")/Microsoft/Windows/Start Menu/Programs"
    [ -f "$menu/Pellory.lnk" ] || fail "no Start-menu entry in $menu"
    echo "PASS: the silent install put the program, its libraries, an uninstaller and a Start-menu entry in place"
    timeout 30 wine reg query 'HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Pellory' \
        /v DisplayName >"$out/uninstall-key.txt" 2>&1 ||
        fail "no uninstall entry for the player"
    printf '#!/bin/sh\nexec wine %q "$@"\n' "$programs/pellory.exe" >"$launcher/pellory-installed"
    chmod +x "$launcher/pellory-installed"
    (cd "$work" && exec "$launcher/pellory-installed") >"$out/installed.out" 2>"$out/installed.err" &
    pid=$!
    track "$pid"
    window=$(find_window "$pid" '^Pellory  2\.11$') || exit 1
    sleep 2
    grab_framed "$window" "$out/installed.png"
    echo "PASS: the installed program starts and shows its window"
    kill "$pid" 2>/dev/null
    timeout 30 wineserver -k
    timeout 120 wine "$programs/Uninstall.exe" /S >"$out/uninstall.log" 2>&1
    timeout 60 wineserver -w
    # The uninstaller copies itself away and runs from there: give it its moment.
    wait_until 30 "the uninstaller to remove the program" test ! -e "$programs/pellory.exe"
    [ ! -e "$menu/Pellory.lnk" ] || fail "the uninstaller left the Start-menu entry"
    echo "PASS: the silent uninstall removes the program and its Start-menu entry"
    exit 0
fi

# ---------------------------------------------------------------- two players

# Wine takes the keyboard only into a window the window manager has made active, as a person's
# click does; xdotool's plain focus is not enough.
activate() {
    xdotool windowactivate --sync "$1" 2>/dev/null || xdotool windowfocus --sync "$1"
    sleep 0.3
}
press() { # window keys...
    activate "$1"
    xdotool key "${@:2}"
}
type_text() { # window text
    activate "$1"
    xdotool type --delay 40 "$2"
}

# Hosting asks the home router only inside the router lab's namespaces; not here.
timeout 30 wine reg add 'HKCU\Software\Pellory\Pellory\router' /v forwardAutomatically /t REG_SZ \
    /d false /f >/dev/null 2>&1 || fail "the Windows program's settings could not be written"
printf '[router]\nforwardAutomatically=false\n' >"$XDG_CONFIG_HOME/Pellory/Pellory.conf"

# Both players' working folders hold the shared sound in their sounds folder.
for who in host client; do
    mkdir -p "$work/$who/sounds"
    sox -n -r 22050 -b 16 -c 1 "$work/$who/sounds/bell.wav" synth 1.2 sine 600 fade 0.005 1.2 0.05 vol 0.5
done

start_program() { # who program port x y
    local who=$1 program=$2
    log_of[$who]=$who
    (cd "$work/$who" && exec "$program" --port "$3") >"$out/$who.out" 2>"$out/$who.err" &
    local pid=$!
    track "$pid"
    pid_of[$who]=$pid
    local window
    window=$(find_window "$pid" '^Pellory  2\.11$') || exit 1
    sleep 1
    menu_height[$window]=$(($(height_of "$window") - 365))
    [ "${menu_height[$window]}" -gt 0 ] || fail "$who: window is $(height_of "$window") high"
    log "$who: client area $(width_of "$window") x $(height_of "$window"), outer width $(outer_width_of "$window")"
    xdotool windowmove "$window" "$4" "$5"
    players[$who]=$window
}

# The same picture in both windows, wherever it lies within two pixels: the two systems' styles
# may place a table's controls a pixel apart.
regions_alike() { # window-a x y w h window-b x y w h
    local a big
    a=$(region "$1" a "${@:2:4}") || return 1
    big=$(region "$6" big $(($7 - 2)) $(($8 - 2)) $(($9 + 4)) $((${10} + 4))) || return 1
    [ "$(compare -metric AE -subimage-search "$big" "$a" null: 2>&1 | cut -d' ' -f1)" = "0" ]
}
if [ "$mode" = windows-windows ]; then
    regions_alike() { regions_match "$@"; }
fi

port=$(free_port)
client_program="$pellory"
[ "$mode" = windows-linux ] && client_program="$place/pellory-linux"
log "$mode on port $port"
start_program host "$pellory" "$port" 20 20
start_program client "$client_program" "$port" 800 20
host=${players[host]}
client=${players[client]}
park_mouse
# Each window's own offline status line: the two systems draw text apart.
declare -A offline
offline[$host]=$(region "$host" offline_host "${status_line[@]}") || exit 1
offline[$client]=$(region "$client" offline_client "${status_line[@]}") || exit 1
empty_history=$(region "$host" empty_history "${history[@]}") || exit 1
shot start

log "host: File > Host a Game... by Ctrl+H, then Yes"
press "$host" ctrl+h
dialog=$(find_window "${pid_of[host]}" '^Host a Game$') || exit 1
shot host-dialog "$dialog"
press "$dialog" Return
wait_until 15 "the Host dialog to close" window_gone "${pid_of[host]}" '^Host a Game$'
wait_until 15 "the host to listen on port $port" sockets_are "$port" 0A 1
shot hosting

log "client: File > Connect to Host... by Ctrl+C, type 127.0.0.1, Enter"
press "$client" ctrl+c
dialog=$(find_window "${pid_of[client]}" '^Connect To Remote Host$') || exit 1
type_text "$dialog" 127.0.0.1
shot connect-dialog "$dialog"
press "$dialog" Return
wait_until 15 "the Connect dialog to close" window_gone "${pid_of[client]}" '^Connect To Remote Host$'
wait_until 15 "the connection on port $port" sockets_are "$port" 01 2
connected() { ! same_picture "$(region "$1" s "${status_line[@]}")" "${offline[$1]}"; }
wait_until 15 "the host's status line to leave offline" connected "$host"
wait_until 15 "the client's status line to leave offline" connected "$client"
shot connected
echo "PASS: connected"

log "chat: a line each way"
click "$client" 150 310
type_text "$client" "Hello from the client"
press "$client" Return
wait_until 15 "the client's line in the host's history" region_changed "$host" "$empty_history" "${history[@]}"
host_history=$(region "$host" host_history "${history[@]}") || exit 1
click "$host" 150 310
type_text "$host" "Hi, host here"
press "$host" Return
wait_until 15 "the host's line in its history" region_changed "$host" "$host_history" "${history[@]}"
wait_until 15 "the host's line in the client's history" region_changed "$client" "$empty_history" "${history[@]}"
shot chat
echo "PASS: chat both ways"

log "Game > Cards > One Deck by F1 on the host; the host flips"
press "$host" F1
wait_until 15 "the client's table to open" region_changed "$client" "$empty_history" "${table[@]}"
sleep 1
before=$(region "$host" before "${card_up[@]}") || exit 1
click "$host" $((395 + 53)) $((280 + 13))
wait_until 15 "the host's card after Flip Card" region_changed "$host" "$before" "${card_up[@]}"
wait_until 15 "the same card on the client's table" \
    regions_alike "$host" "${card_up[@]}" "$client" "${card_up[@]}"
shot flipped
echo "PASS: a flip shows the same card on both tables"

log "Game > Dice by F3 on the host; the client rolls"
cards=$(region "$host" cards "${table[@]}") || exit 1
press "$host" F3
wait_until 15 "the host's dice table" region_changed "$host" "$cards" "${table[@]}"
sleep 1
before=$(region "$client" before "${dice[@]}") || exit 1
for _ in 1 2 3 4 5 6 7 8; do
    click "$client" $((475 + 63)) $((280 + 13))
    sleep 0.7
    same_picture "$(region "$client" now "${dice[@]}")" "$before" || break
done
same_picture "$(region "$client" now "${dice[@]}")" "$before" && fail "eight rolls showed the same faces"
wait_until 15 "the host to show the same faces" \
    regions_alike "$client" "${dice[@]}" "$host" "${dice[@]}"
shot rolled
echo "PASS: a roll shows the same faces on both tables"

log "client: the sound button, bell.wav from its sounds folder; the host plays it"
sound_from=$(stat -c %s "$work/sink.raw")
click "$client" $((235 + 30)) $((240 + 12))
dialog=$(find_window "${pid_of[client]}" '^Open') || exit 1
sleep 1
shot sound-chooser "$dialog"
xdotool windowfocus --sync "$dialog"
xdotool type --delay 25 "bell.wav"
sleep 0.3
xdotool key Return
wait_until 15 "the sound chooser to close" window_gone "${pid_of[client]}" '^Open'
sleep 4
# The bell is 600 Hz; both programs play it (the sender too), so the recording since the click
# must hold most of a second of it.
tail -c +"$((sound_from + 1))" "$work/sink.raw" >"$work/shared.raw"
sox -t raw -r 48000 -e signed -b 16 -c 1 "$work/shared.raw" "$out/shared-sound.wav" 2>/dev/null
sox "$out/shared-sound.wav" "$work/tone.wav" silence 1 0.01 2% reverse silence 1 0.01 2% reverse 2>/dev/null
stats="$(sox "$work/tone.wav" -n stat 2>&1)"
length="$(awk '/^Length/ { print $3 }' <<<"$stats")"
pitch="$(awk '/^Rough +frequency/ { print $3 }' <<<"$stats")"
log "recorded: ${length:-no} s of sound at ${pitch:-no} Hz"
awk -v l="${length:-0}" -v f="${pitch:-0}" 'BEGIN { exit !(l > 0.6 && f > 570 && f < 630) }' ||
    fail "the shared sound was not heard (recording: $out/shared-sound.wav)"
echo "PASS: the shared sound reaches the audio server"

log "client: a click into its window after the chooser, then Disconnect by Ctrl+D"
click "$client" 150 100
press "$client" ctrl+d
offline_again() { same_picture "$(region "$1" s "${status_line[@]}")" "${offline[$1]}"; }
wait_until 15 "the client's status line back to offline" offline_again "$client"
wait_until 15 "the host's status line back to offline" offline_again "$host"
wait_until 15 "the connection to close" sockets_are "$port" 01 0
shot disconnected
echo "PASS: Disconnect puts both offline"
log "$mode: every check passed; screenshots in $out"
