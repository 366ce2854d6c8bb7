#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The program's window as a task bar meets it: under a private X server with a window manager
# (openbox), the window's class is the one the launcher names (StartupWMClass), and the window
# hands the task bar its icon in the theme's sizes, not one small picture to stretch.
#   check_desktop_window.sh PROGRAM DESKTOP_FILE
set -uo pipefail
program="$(realpath "$1")"
desktop="$2"

fail() {
    echo "FAIL: $*" >&2
    exit 1
}
for tool in Xvfb openbox xdotool xprop python3; do
    command -v "$tool" >/dev/null || fail "$tool is missing (scripts/setup.sh installs it)"
done

work="$(mktemp -d "${TMPDIR:-/tmp}/pellory-window.XXXXXX")"
pids=()
cleanup() {
    for pid in "${pids[@]}"; do
        kill "$pid" 2>/dev/null
    done
    for pid in "${pids[@]}"; do
        wait "$pid" 2>/dev/null
    done
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 143' TERM

wait_until() { # seconds command...
    local deadline=$((SECONDS + $1))
    shift
    until "$@"; do
        [ $SECONDS -lt $deadline ] || return 1
        sleep 0.1
    done
}

track() { pids+=("$1"); }
# shellcheck source-path=SCRIPTDIR source=../common/private_desktop.sh
source "$(dirname "${BASH_SOURCE[0]}")/../common/private_desktop.sh"
start_private_desktop 1280x800x24 || fail "$desktop_trouble"
export QT_QPA_PLATFORM=xcb
unset QT_QPA_PLATFORMTHEME WAYLAND_DISPLAY

port="$(python3 "$(dirname "${BASH_SOURCE[0]}")/../common/free_port.py")"
(cd "$work" && exec "$program" --port "$port") >"$work/program.log" 2>&1 &
pid=$!
pids+=("$pid")
window_of() { xdotool search --all --onlyvisible --pid "$pid" --name '^Pellory' 2>/dev/null | head -n1; }
wait_until 20 sh -c "xdotool search --all --onlyvisible --pid $pid --name '^Pellory' >/dev/null 2>&1" ||
    fail "no window appeared: $(cat "$work/program.log")"
window="$(window_of)"

class="$(xprop -id "$window" WM_CLASS | sed -n 's/^WM_CLASS(STRING) = "[^"]*", "\([^"]*\)"$/\1/p')"
wanted="$(sed -n 's/^StartupWMClass=//p' "$desktop")"
[ -n "$class" ] && [ "$class" = "$wanted" ] ||
    fail "the window's class is '$class', the launcher names '$wanted'"

sizes="$(xprop -id "$window" _NET_WM_ICON | grep -o 'Icon ([0-9]* x [0-9]*)' | sort -u)"
# Qt's X11 window leaves out icons of 256 pixels and more; the theme carries that size.
for size in 16 22 24 32 48 64 128; do
    grep -qF "Icon ($size x $size)" <<<"$sizes" || fail "the window offers no ${size}-pixel icon: $sizes"
done
echo "window class '$class' matches the launcher; icon offered at: $(echo $sizes)"
