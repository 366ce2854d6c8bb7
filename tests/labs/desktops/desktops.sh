#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The main window on the desktops players have: openbox on X11 (roomy, a 1024 x 768 laptop, and
# 1366 x 768 at 200 %), weston's headless compositor (native Wayland, the frame drawn by Qt, and
# XWayland, the frame drawn by weston) and KWin's virtual Wayland session. The probe runs as an ordinary user with a private runtime
# folder, as a player's program does. A desktop whose compositor cannot start here is skipped
# with its reason (exit 77 when any was, and nothing failed).
#
# On each desktop two real programs then play a short session (desktop_session.py), in a network
# namespace of the lab's own with loopback only, so that nothing reaches a real network.
#
#   desktops.sh PROBE OUT PELLORY CLOSE-WINDOW-TOOL
set -uo pipefail

probe="$1"
out="$2"
pellory="$3"
close_window="$4"
here="$(cd "$(dirname "$(readlink -f "${BASH_SOURCE[0]}")")" && pwd)"
mkdir -p "$out"
rm -f "$out"/*.png "$out"/*.log
[ -x "$probe" ] || { echo "FAIL: no probe at $probe"; exit 1; }
[ "$(id -u)" -eq 0 ] || { echo "SKIP: making and becoming the ordinary user 'player' needs root"; exit 77; }
# The whole lab runs in namespaces of its own: a network with loopback only, and a folder of X
# sockets of its own. (In a new network the abstract X sockets are free, so an X server there
# would take a display whose socket file another server's left in the shared folder, and fail.)
if [ -z "${PELLORY_DESKTOPS_INSIDE:-}" ]; then
    exec unshare --net --mount --propagation private env PELLORY_DESKTOPS_INSIDE=1 "$0" "$@"
fi
ip link set lo up || { echo "FAIL: no loopback in the lab's network namespace"; exit 1; }
mount -t tmpfs -o mode=1777 pellory-x11 /tmp/.X11-unix ||
    { echo "FAIL: could not give the lab its own X socket folder"; exit 1; }
[ -x "$pellory" ] || { echo "FAIL: no program at $pellory"; exit 1; }
for tool in Xvfb openbox xprop xdotool import convert dbus-daemon weston kwin_wayland runuser; do
    command -v "$tool" >/dev/null || { echo "FAIL: '$tool' is missing: run scripts/setup.sh"; exit 1; }
done
id player >/dev/null 2>&1 || useradd -m player
work="$(mktemp -d /tmp/pellory-desktops.XXXXXX)"
chmod 755 "$work"
# The probe and its libraries stay where they were built; the player must reach them.
probe_copy="$work/desktop_probe"
cp "$probe" "$probe_copy"
chmod 755 "$probe_copy"
# The player writes its screenshots in a folder of its own; they are copied out at the end.
shots="$work/shots"
mkdir -p "$shots"
chown player "$shots"

groups=() # process groups started, each stopped by its id when the script ends
cleanup() {
    for group in "${groups[@]}"; do
        kill -- "-$group" 2>/dev/null
    done
    sleep 0.3
    for group in "${groups[@]}"; do
        kill -KILL -- "-$group" 2>/dev/null
    done
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 143' TERM

failed=0
skipped=()

# A private runtime folder for the player, new for each desktop.
runtime() {
    local dir="$work/runtime-$1"
    mkdir -p "$dir"
    chown player "$dir"
    chmod 700 "$dir"
    echo "$dir"
}

# as_player RUNTIME CMD...: the command as the player, with the lab's settings folder.
as_player() {
    local dir="$1"
    shift
    # Bounded: a probe that hangs on a desktop fails that desktop alone.
    runuser -u player -- timeout 60 env -i PATH=/usr/bin:/bin HOME=/home/player \
        XDG_RUNTIME_DIR="$dir" XDG_CONFIG_HOME="$dir/config" LANG=C.UTF-8 "$@"
}

run_probe() { # name extra-env... -- probe args
    local name="$1" status
    shift
    echo "--- $name"
    "$@" >"$out/$name.log" 2>&1
    status=$?
    cat "$out/$name.log"
    if [ $status -ne 0 ]; then
        echo "FAIL: $name (status $status)"
        failed=1
    fi
}

# ---------------------------------------------------------------- openbox on X11
x11() { # name screen extra-env...
    local name="$1" screen="$2" dir deadline display_file group
    shift 2
    dir="$(runtime "$name")"
    display_file="$work/$name.display"
    : >"$display_file"
    setsid Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp 3>"$display_file" \
        >"$out/$name-xvfb.log" 2>&1 &
    groups+=($!)
    deadline=$((SECONDS + 10))
    until [ -s "$display_file" ] || [ $SECONDS -ge $deadline ]; do sleep 0.1; done
    if [ ! -s "$display_file" ]; then
        skipped+=("$name: Xvfb did not start")
        return
    fi
    local display=":$(head -n1 "$display_file")"
    setsid env DISPLAY="$display" XDG_CONFIG_HOME="$work/openbox" openbox --sm-disable \
        >"$out/$name-openbox.log" 2>&1 &
    groups+=($!)
    deadline=$((SECONDS + 20))
    # openbox names itself before it has read its settings and told the work area; a window
    # mapped in between is placed by no one, so wait for the work area too.
    until DISPLAY="$display" xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' &&
        DISPLAY="$display" xprop -root _NET_WORKAREA 2>/dev/null | grep -q '='; do
        if [ $SECONDS -ge $deadline ]; then
            skipped+=("$name: openbox did not start: $(cat "$out/$name-openbox.log")")
            return
        fi
        sleep 0.1
    done
    run_probe "$name" as_player "$dir" DISPLAY="$display" QT_QPA_PLATFORM=xcb "$@" \
        "$probe_copy" "$shots" "$name" --placement
}

# ---------------------------------------------------------------- weston, headless
weston_headless() {
    local name=weston dir socket deadline
    dir="$(runtime "$name")"
    socket="pellory-weston-$$"
    # The headless backend has no keyboard seat, and Qt 6.4's text input crashes when a key is
    # typed without one: the probe types nothing, and QT_IM_MODULE=none keeps the input method
    # out all the same.
    setsid runuser -u player -- env -i PATH=/usr/bin:/bin HOME=/home/player XDG_RUNTIME_DIR="$dir" \
        weston --backend=headless-backend.so --socket="$socket" --width=1600 --height=1000 \
        --idle-time=0 >"$out/$name-weston.log" 2>&1 &
    groups+=($!)
    deadline=$((SECONDS + 15))
    until [ -S "$dir/$socket" ]; do
        if [ $SECONDS -ge $deadline ]; then
            skipped+=("$name: weston did not start: $(tail -5 "$out/$name-weston.log")")
            return
        fi
        sleep 0.1
    done
    run_probe "$name" as_player "$dir" WAYLAND_DISPLAY="$socket" QT_QPA_PLATFORM=wayland \
        QT_IM_MODULE=none "$probe_copy" "$shots" "$name"
}

# ---------------------------------------------------------------- weston's XWayland
# An X11 program on weston, as one started on such a desktop without Qt's Wayland plugin: weston
# frames it with its own decorations and shadow.
weston_xwayland() {
    local name=weston-xwayland dir socket deadline display
    dir="$(runtime "$name")"
    socket="pellory-weston-x-$$"
    setsid runuser -u player -- env -i PATH=/usr/bin:/bin HOME=/home/player XDG_RUNTIME_DIR="$dir" \
        weston --backend=headless-backend.so --socket="$socket" --width=1600 --height=1000 \
        --idle-time=0 --xwayland >"$out/$name-weston.log" 2>&1 &
    groups+=($!)
    deadline=$((SECONDS + 15))
    # weston tells its X display once it listens there; Xwayland itself starts on the first
    # client.
    until display="$(sed -n 's/.*xserver listening on display \(:[0-9]*\).*/\1/p' \
        "$out/$name-weston.log" | head -n1)" && [ -n "$display" ]; do
        if [ $SECONDS -ge $deadline ]; then
            skipped+=("$name: weston's XWayland did not start: $(tail -5 "$out/$name-weston.log")")
            return
        fi
        sleep 0.1
    done
    run_probe "$name" as_player "$dir" DISPLAY="$display" QT_QPA_PLATFORM=xcb QT_IM_MODULE=none \
        "$probe_copy" "$shots" "$name" --window-placement
}

# ---------------------------------------------------------------- KWin, virtual
kwin_virtual() {
    local name=kwin dir socket deadline kwin
    dir="$(runtime "$name")"
    socket="pellory-kwin-$$"
    # The installed binary carries a file capability (to raise its limits), which a sandbox may
    # refuse to run; a plain copy has none and does the same.
    kwin="$work/kwin_wayland"
    cp "$(command -v kwin_wayland)" "$kwin"
    chmod 755 "$kwin"
    setsid runuser -u player -- env -i PATH=/usr/bin:/bin HOME=/home/player XDG_RUNTIME_DIR="$dir" \
        QT_QPA_PLATFORM=offscreen dbus-run-session -- "$kwin" --virtual --no-lockscreen \
        --no-global-shortcuts --socket "$socket" --width 1600 --height 1000 \
        >"$out/$name-kwin.log" 2>&1 &
    groups+=($!)
    deadline=$((SECONDS + 30))
    until [ -S "$dir/$socket" ]; do
        if [ $SECONDS -ge $deadline ]; then
            skipped+=("$name: kwin_wayland did not start: $(tail -5 "$out/$name-kwin.log")")
            return
        fi
        sleep 0.2
    done
    sleep 1 # its shell comes up just after the socket
    run_probe "$name" as_player "$dir" WAYLAND_DISPLAY="$socket" QT_QPA_PLATFORM=wayland \
        QT_IM_MODULE=none "$probe_copy" "$shots" "$name"
}

# ---------------------------------------------------------------- a session on each desktop
# Two real programs, each on a desktop of its own of that kind, as the player; a high port, in
# this lab's own network namespace.
session() { # kind
    local name="$1-session" status
    echo "--- $name"
    runuser -u player -- timeout 100 env -i PATH=/usr/bin:/bin HOME=/home/player LANG=C.UTF-8 \
        /usr/bin/python3 "$here/desktop_session.py" "$1" "$pellory" "$close_window" "$shots" \
        47123 "$work/kwin_wayland" >"$out/$name.log" 2>&1
    status=$?
    cat "$out/$name.log"
    if [ $status -ne 0 ]; then
        echo "FAIL: $name (status $status)"
        failed=1
    fi
}

x11 openbox 1600x1000x24
session openbox
x11 laptop-1024 1024x768x24
x11 laptop-1366-200 1366x768x24 QT_SCALE_FACTOR=2
weston_headless
session weston
weston_xwayland
session weston-xwayland
kwin_virtual
session kwin

cp "$shots"/*.png "$shots"/*.log "$out"/ 2>/dev/null
echo "--- screenshots and logs are in $out"
for reason in "${skipped[@]}"; do
    echo "SKIP: $reason"
done
[ $failed -eq 0 ] || exit 1
[ ${#skipped[@]} -eq 0 ] || exit 77
exit 0
