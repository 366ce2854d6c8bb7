#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The incoming-address lab: on a private X desktop with openbox, a real window types a chat line
# with real key presses while its partner's web address arrives, in timed trials (typing_window).
# The window runs as an ordinary user: as 'player' when this runs as root, else as the caller.
#
#   incoming_url.sh WINDOW-PROGRAM OUT
# shellcheck disable=SC2317 # track and cleanup are called by the desktop script and the trap
set -uo pipefail

program="$1"
out="$2"
here="$(cd "$(dirname "$(readlink -f "${BASH_SOURCE[0]}")")" && pwd)"
for tool in Xvfb openbox xprop xdotool; do
    command -v "$tool" >/dev/null || { echo "FAIL: '$tool' is missing: run scripts/setup.sh"; exit 1; }
done
[ -x "$program" ] || { echo "FAIL: no program at $program"; exit 1; }
mkdir -p "$out"
work="$(mktemp -d /tmp/pellory-incoming-url.XXXXXX)"
chmod 755 "$work"

pids=()
track() { pids+=("$1"); }
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
    sleep 0.2
    for pid in "${pids[@]}"; do kill -KILL "$pid" 2>/dev/null; done
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 143' TERM

# shellcheck source-path=SCRIPTDIR source=../common/private_desktop.sh
. "$here/../common/private_desktop.sh"
start_private_desktop 1600x1000x24 || { echo "FAIL: no desktop: $desktop_trouble"; exit 1; }
# openbox names itself before it has read its settings; its focus rules hold once it has told
# the work area.
deadline=$((SECONDS + 20))
until xprop -root _NET_WORKAREA 2>/dev/null | grep -q '='; do
    [ $SECONDS -lt $deadline ] || { echo "FAIL: openbox told no work area"; exit 1; }
    sleep 0.1
done

run=()
if [ "$(id -u)" -eq 0 ]; then
    id player >/dev/null 2>&1 || useradd -m player
    cp "$program" "$work/typing_window"
    chmod 755 "$work/typing_window"
    program="$work/typing_window"
    mkdir -p "$work/runtime"
    chown player "$work/runtime"
    chmod 700 "$work/runtime"
    run=(runuser -u player --)
    home=/home/player
else
    mkdir -p "$work/runtime"
    chmod 700 "$work/runtime"
    home="$HOME"
fi
if [ ${#run[@]} -gt 0 ]; then who=player; else who=$(id -un); fi
echo "the window runs as $who"
# Bounded: a window that hangs fails the lab instead of holding it.
"${run[@]}" timeout 120 env -i PATH=/usr/bin:/bin HOME="$home" DISPLAY="$DISPLAY" \
    XDG_RUNTIME_DIR="$work/runtime" XDG_CONFIG_HOME="$work/runtime/config" LANG=C.UTF-8 \
    QT_QPA_PLATFORM=xcb PELLORY_LAB_DESKTOP=1 "$program" 2>&1 | tee "$out/typing_window.log"
status=${PIPESTATUS[0]}
[ "$status" -eq 0 ] || { echo "FAIL: typing_window (status $status)"; exit 1; }
grep -q '\[  PASSED  \] 1 test' "$out/typing_window.log" || { echo "FAIL: the trials did not run"; exit 1; }
exit 0
