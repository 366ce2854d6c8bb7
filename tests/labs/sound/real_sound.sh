#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Sound that is heard: the real program plays into a PulseAudio server of this test's own (a null
# sink, a private runtime folder), whose monitor is recorded while a bare partner makes the
# program play sounds. The partner then finds every sound in the recording and checks that each
# came out, in order, after its own trigger, and prints how late each started (sound_partner.py;
# bench/run.sh judges those figures). A damaged wave in the
# sounds folder plays the alert, and the program goes on answering. Then the same program
# without any audio server: it answers as before and says so in one line at most.
#
#   real_sound.sh PELLORY OUT-DIR RESOURCES-DIR
#
# The recording is kept as OUT-DIR/sound-lab.wav.
set -uo pipefail

if [ $# -ne 3 ]; then
    echo "usage: $0 PELLORY OUT-DIR RESOURCES-DIR" >&2
    exit 2
fi
mkdir -p "$2"
pellory=$(realpath "$1")
out=$(realpath "$2")
resources=$(realpath "$3")
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
rm -f "$out"/*.png "$out"/*.out "$out"/*.err "$out"/sound-lab.*
for tool in pulseaudio parec sox openbox; do
    command -v "$tool" >/dev/null || {
        echo "FAIL: '$tool' is missing: run scripts/setup.sh, which installs it" >&2
        exit 1
    }
done
# The partner needs numpy, which Debian installs for its own python3.
py=python3
[ ! -x /usr/bin/python3 ] || py=/usr/bin/python3
"$py" -c 'import numpy' 2>/dev/null || {
    echo "FAIL: python3-numpy is missing: run scripts/setup.sh, which installs it" >&2
    exit 1
}
# shellcheck source-path=SCRIPTDIR source=../common/driver.sh
source "$here/../common/driver.sh"

openbox >"$work/openbox.log" 2>&1 &
track $!

# ---------------------------------------------------------------- the audio server

audio="$work/audio"
mkdir -p "$audio/pulse"
chmod 700 "$audio"
as_root=()
[ "$(id -u)" -ne 0 ] || as_root=(--system=false)
XDG_RUNTIME_DIR="$audio" PULSE_RUNTIME_PATH="$audio/pulse" HOME="$audio" DBUS_SESSION_BUS_ADDRESS='' \
    pulseaudio "${as_root[@]}" -n --daemonize=no --exit-idle-time=-1 --use-pid-file=no \
    --disallow-exit --disallow-module-loading \
    -L "module-null-sink sink_name=lab rate=44100 channels=2" \
    -L "module-native-protocol-unix auth-anonymous=1 socket=$audio/pulse/native" \
    >"$out/pulseaudio.log" 2>&1 &
track $!
wait_until 10 "the audio server's socket" test -S "$audio/pulse/native"
export PULSE_SERVER="unix:$audio/pulse/native"
# The program's settings (the mute switch) live here, not in the user's home.
export XDG_CONFIG_HOME="$work/config"

# The program's working folder: a shared sound and a damaged one in its sounds folder.
play="$work/play"
mkdir -p "$play/sounds"
sox -n -r 22050 -b 16 -c 1 "$play/sounds/bell.wav" synth 0.4 sine 600 fade 0.005 0.4 0.05 vol 0.5
# A header that declares two seconds of sound, and a tenth of that behind it.
python3 - "$play/sounds/damaged.wav" <<'PY'
import struct, sys
data = bytes(22050 * 2 // 10)
header = b"RIFF" + struct.pack("<I", 36 + 88200) + b"WAVE" + b"fmt " + struct.pack(
    "<IHHIIHH", 16, 1, 1, 22050, 44100, 2, 16) + b"data" + struct.pack("<I", 88200)
open(sys.argv[1], "wb").write(header + data)
PY

connect_to_partner() { # who
    local client=${players[$1]}
    park_mouse
    press "$client" ctrl+c
    local dialog
    dialog=$(find_window "${pid_of[$1]}" '^Connect To Remote Host$') || exit 1
    type_text "$dialog" 127.0.0.1
    press "$dialog" Return
}

# ---------------------------------------------------------------- heard

port=$(free_port)
log "sounds through the lab's server, partner on port $port"
(cd "$play" && exec "$py" "$here/sound_partner.py" heard "$port" "$out" "$resources") \
    >"$out/partner.out" 2>&1 &
partner=$!
track "$partner"
wait_until 10 "the partner to listen" grep -q '^listening$' "$out/partner.out"
cd "$play" || exit 1
start_player client "$port" 20 20 heard
connect_to_partner client
deadline=$((SECONDS + 120))
while kill -0 "$partner" 2>/dev/null; do
    [ $SECONDS -lt $deadline ] || fail "the partner did not finish in 120 s: $(cat "$out/partner.out")"
    sleep 0.5
done
wait "$partner"
status=$?
cat "$out/partner.out"
[ -s "$out/sound-lab.raw" ] &&
    sox -t raw -r 44100 -e signed -b 16 -c 1 "$out/sound-lab.raw" "$out/sound-lab.wav" &&
    rm -f "$out/sound-lab.raw"
[ "$status" = 0 ] || fail "what came out of the program's sounds (the recording is $out/sound-lab.wav)"
kill -0 "${pid_of[client]}" 2>/dev/null || fail "the program ended during the sounds"
audio_lines=$(grep -c -i -E 'audio|sound|pulse' "$out/heard.err")
[ "$audio_lines" = 0 ] || fail "with a working server it wrote: $(cat "$out/heard.err")"
press "${players[client]}" ctrl+x
expect_exit client 1 "File > Exit"

# ---------------------------------------------------------------- silent

port=$(free_port)
log "no audio server at all, partner on port $port"
export PULSE_SERVER="unix:$work/no-server/native"
(cd "$play" && exec "$py" "$here/sound_partner.py" silent "$port" "$out") >"$out/silent-partner.out" 2>&1 &
partner=$!
track "$partner"
wait_until 10 "the partner to listen" grep -q '^listening$' "$out/silent-partner.out"
start_player client "$port" 20 20 silent
connect_to_partner client
deadline=$((SECONDS + 60))
while kill -0 "$partner" 2>/dev/null; do
    [ $SECONDS -lt $deadline ] || fail "the silent partner did not finish in 60 s"
    sleep 0.5
done
wait "$partner" || fail "without a server: $(cat "$out/silent-partner.out")"
audio_lines=$(grep -c -i -E 'audio|sound|pulse' "$out/silent.err")
[ "$audio_lines" -le 1 ] || fail "without a server it wrote $audio_lines lines: $(cat "$out/silent.err")"
log "without a server, on standard error: $(grep -i -E 'audio|sound|pulse' "$out/silent.err")"
press "${players[client]}" ctrl+x
expect_exit client 1 "File > Exit"
log "passed"
