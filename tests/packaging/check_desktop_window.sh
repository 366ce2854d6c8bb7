#!/usr/bin/env bash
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

# Xvfb picks a free display and says which, so parallel runs never share one. On a busy machine
# openbox has once found no server behind a display just announced: a fresh desktop is tried then,
# and each failed attempt says whether Xvfb still ran.
start_desktop() {
    local xvfb wm
    : >"$work/display"
    Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
    xvfb=$!
    pids+=("$xvfb")
    wait_until 10 test -s "$work/display" || {
        trouble="Xvfb did not start: $(cat "$work/xvfb.log")"
        return 1
    }
    export DISPLAY=":$(head -n1 "$work/display")"
    openbox --sm-disable >"$work/openbox.log" 2>&1 &
    wm=$!
    pids+=("$wm")
    local deadline=$((SECONDS + 10))
    # openbox gives up at once when it cannot reach the server: no use waiting then.
    while kill -0 "$wm" 2>/dev/null && [ $SECONDS -lt $deadline ]; do
        xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && return 0
        sleep 0.1
    done
    local server=gone
    kill -0 "$xvfb" 2>/dev/null && server=running
    trouble="openbox did not start on $DISPLAY (Xvfb $server): $(cat "$work/openbox.log") $(cat "$work/xvfb.log")"
    kill "$wm" "$xvfb" 2>/dev/null
    return 1
}
export QT_QPA_PLATFORM=xcb
unset QT_QPA_PLATFORMTHEME WAYLAND_DISPLAY
trouble=""
for attempt in 1 2 3; do
    start_desktop && break
    echo "desktop attempt $attempt: $trouble" >&2
    [ "$attempt" = 3 ] && fail "$trouble"
done

port="$(python3 "$(dirname "${BASH_SOURCE[0]}")/../support/free_port.py")"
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
