# SPDX-License-Identifier: GPL-3.0-or-later
# A private X server with a window manager (openbox, with its stock settings, not a user's), for
# the labs that drive real windows. Sourced, not run. The caller provides `track PID` (so that it
# stops what was started however it ends) and `$work` (a folder of its own).
#
# start_private_desktop SCREEN (e.g. 1600x1000x24): exports DISPLAY once openbox manages the
# screen. On a busy machine openbox has once found no server behind a display that Xvfb had just
# announced: a fresh desktop is tried then, up to three times, and each failed attempt is told on
# standard error with whether Xvfb still ran. Returns 1 with `desktop_trouble` set when none came.

# shellcheck shell=bash disable=SC2154 # $work comes from the caller

desktop_attempt() { # screen
    local xvfb wm deadline server
    : >"$work/display"
    # Xvfb picks a free display itself and tells us which, so parallel runs never share one.
    Xvfb -displayfd 3 -screen 0 "$1" -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
    xvfb=$!
    track "$xvfb"
    deadline=$((SECONDS + 10))
    until [ -s "$work/display" ]; do
        if [ $SECONDS -ge $deadline ]; then
            desktop_trouble="Xvfb did not start: $(cat "$work/xvfb.log")"
            kill "$xvfb" 2>/dev/null
            return 1
        fi
        sleep 0.1
    done
    DISPLAY=":$(head -n1 "$work/display")"
    export DISPLAY
    XDG_CONFIG_HOME="$work/config" openbox --sm-disable >"$work/openbox.log" 2>&1 &
    wm=$!
    track "$wm"
    # openbox has taken over once it names its check window on the root window; it gives up at
    # once when it cannot reach the server, so there is no use waiting then.
    deadline=$((SECONDS + 30))
    while kill -0 "$wm" 2>/dev/null && [ $SECONDS -lt $deadline ]; do
        xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && return 0
        sleep 0.1
    done
    server=gone
    kill -0 "$xvfb" 2>/dev/null && server=running
    desktop_trouble="openbox did not start on $DISPLAY (Xvfb $server): $(cat "$work/openbox.log")"
    desktop_trouble+=$'\n'"Xvfb's log: $(cat "$work/xvfb.log")"
    kill "$wm" "$xvfb" 2>/dev/null
    wait "$wm" "$xvfb" 2>/dev/null
    return 1
}

start_private_desktop() { # screen
    local attempt
    desktop_trouble=""
    for attempt in 1 2 3; do
        desktop_attempt "$1" && return 0
        echo "desktop attempt $attempt: $desktop_trouble" >&2
    done
    return 1
}
