# SPDX-License-Identifier: GPL-3.0-or-later
# Shared by the end-to-end test and the screenshot script (sourced, not run): starts a private
# X server with a window manager (openbox, which draws a frame as any desktop does) and drives
# real pellory windows through xdotool as a person would.
#
# Before sourcing, set `pellory` (the program) and `out` (a folder for screenshots and the
# programs' output). Everything started here is stopped when the sourcing script exits.

# shellcheck shell=bash disable=SC2034,SC2154 # the regions are used, and the inputs set, by the sourcing script
# Resolved, so that a link to this file from elsewhere still finds its neighbours.
driver_dir="$(cd "$(dirname "$(readlink -f "${BASH_SOURCE[0]}")")" && pwd)"

fail() {
    echo "FAIL: $*" >&2
    echo "(screenshots and the programs' output are in $out)" >&2
    exit 1
}
log() { echo "--- $*"; }

for tool in Xvfb openbox xprop xdotool import convert compare python3; do
    command -v "$tool" >/dev/null ||
        fail "'$tool' is missing: run scripts/setup.sh, which installs it"
done
[ -x "$pellory" ] || fail "no program at $pellory"

mkdir -p "$out"
work="$(mktemp -d "${TMPDIR:-/tmp}/pellory-e2e.XXXXXX")"

# The programs keep their settings here, not in the user's. Hosting asks the home router to open
# the port unless that is switched off: these programs run on the machine's own network, where
# no router of ours is, so it is off. (The router lab turns it on inside its own namespaces.)
export XDG_CONFIG_HOME="$work/config"
mkdir -p "$XDG_CONFIG_HOME/Pellory"
printf '[router]\nforwardAutomatically=false\n' >"$XDG_CONFIG_HOME/Pellory/Pellory.conf"

# Everything started is listed in $work/pids, so that it is stopped however this script ends:
# by the exit trap, or, if the script is killed outright (a test time-out), by the watchdog.
started=()
track() { # pid
    started+=("$1")
    echo "$1" >>"$work/pids"
}
stop_started() {
    [ -f "$work/pids" ] || return 0
    while read -r pid; do
        kill "$pid" 2>/dev/null
    done <"$work/pids"
}
cleanup() {
    stop_started
    for pid in "${started[@]}"; do
        wait "$pid" 2>/dev/null
    done
    kill "$watchdog" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 143' TERM
trap 'exit 130' INT
parent=$$
(
    while kill -0 "$parent" 2>/dev/null; do
        sleep 1
    done
    stop_started
    rm -rf "$work"
) >/dev/null 2>&1 &
watchdog=$!

# ---------------------------------------------------------------- the X server and ports

export QT_QPA_PLATFORM=xcb
# In a sanitized build, leaks of the system libraries behind the X11 plugin are not ours: use
# the project's list of them when the caller (scripts/test.sh, say) has not given one.
case "${LSAN_OPTIONS:-}" in
*suppressions=*) ;;
*) export LSAN_OPTIONS="suppressions=$driver_dir/../../../scripts/lsan_suppressions.txt${LSAN_OPTIONS:+:$LSAN_OPTIONS}" ;;
esac
unset QT_QPA_PLATFORMTHEME
# shellcheck source-path=SCRIPTDIR source=private_desktop.sh
source "$driver_dir/private_desktop.sh"
start_private_desktop 1600x1000x24 || fail "$desktop_trouble"
log "Xvfb on display $DISPLAY; openbox manages the windows"

free_port() { python3 "$driver_dir/free_port.py"; }

# Sockets on a port, from the kernel's table: LISTEN is state 0A, ESTABLISHED 01.
sockets_on_port() { # port state
    local hex
    hex=$(printf '%04X' "$1")
    awk -v p=":$hex" -v s="$2" '$2 ~ p"$" || $3 ~ p"$" { if ($4 == s) n++ } END { print n + 0 }' \
        /proc/net/tcp
}
sockets_are() { [ "$(sockets_on_port "$1" "$2")" = "$3" ]; } # port state count

# ---------------------------------------------------------------- waiting and looking

# wait_until SECONDS WHAT COMMAND...: polls COMMAND until it succeeds.
wait_until() {
    local seconds=$1 what=$2
    shift 2
    local deadline=$((SECONDS + seconds))
    until "$@"; do
        [ $SECONDS -lt $deadline ] || fail "timed out after ${seconds}s waiting for: $what"
        sleep 0.1
    done
}

window_of() { # pid name-regex: the first visible window of that process with that name
    xdotool search --all --onlyvisible --pid "$1" --name "$2" 2>/dev/null | head -n1
}

find_window() { # pid name-regex: waits for the window and prints its id
    local id=""
    local deadline=$((SECONDS + 20))
    while [ -z "$id" ]; do
        [ $SECONDS -lt $deadline ] || fail "no window named '$2' appeared for process $1"
        sleep 0.1
        id=$(window_of "$1" "$2")
    done
    echo "$id"
}

window_gone() { [ -z "$(window_of "$1" "$2")" ]; }

# The client area's size, without the frame.
width_of() { xdotool getwindowgeometry --shell "$1" | sed -n 's/^WIDTH=//p'; }
height_of() { xdotool getwindowgeometry --shell "$1" | sed -n 's/^HEIGHT=//p'; }
# The outer width, frame included, as a person measures a window: the client width and the
# frame's left and right edges, which the window manager states once it has framed the window.
outer_width_of() {
    local extents left right rest
    extents=$(xprop -id "$1" _NET_FRAME_EXTENTS 2>/dev/null | sed -n 's/^_NET_FRAME_EXTENTS(CARDINAL) = //p')
    [ -n "$extents" ] || return 1
    IFS=', ' read -r left right rest <<<"$extents"
    echo $(($(width_of "$1") + left + right))
}
outer_width_is() { [ "$(outer_width_of "$1")" = "$2" ]; }

grab() { # window file: the client area, which the region checks measure in
    import -window "$1" "$2" 2>/dev/null
}
grab_framed() { # window file: as a person sees it, with the window manager's frame
    import -frame -window "$1" "$2" 2>/dev/null
}

# region WINDOW NAME X Y W H: crops a region of a window, in client coordinates, to a file
# and prints its name. The menu bar lies above the client area.
region() {
    local window=$1 name=$2 x=$3 y=$4 w=$5 h=$6
    local top=${menu_height[$window]}
    grab "$window" "$work/full.png" || return 1
    convert "$work/full.png" -crop "${w}x${h}+${x}+$((y + top))" +repage "$work/$name.png"
    echo "$work/$name.png"
}

# pixel WINDOW X Y: the colour at a point in client coordinates, as "red,green,blue".
pixel() {
    local y=$(($3 + ${menu_height[$1]}))
    grab "$1" "$work/pixel.png" || return 1
    convert "$work/pixel.png" -format \
        "%[fx:int(255*p{$2,$y}.r+0.5)],%[fx:int(255*p{$2,$y}.g+0.5)],%[fx:int(255*p{$2,$y}.b+0.5)]" info:
}

same_picture() { # file file
    local differing
    differing=$(compare -metric AE "$1" "$2" null: 2>&1)
    [ "$differing" = "0" ]
}

# region_changed WINDOW BEFORE-FILE X Y W H: the region no longer shows the picture it had.
region_changed() { ! same_picture "$(region "$1" now "${@:3}")" "$2"; }

# regions_match WINDOW-A X Y W H WINDOW-B X Y W H: both regions show the same picture.
regions_match() { same_picture "$(region "$1" a "${@:2:4}")" "$(region "$6" b "${@:7:4}")"; }

# Client-coordinate regions of the controls the checks look at.
status_line=(0 346 320 19)
history=(8 35 297 182)
note_line=22 # the height of the history's first line, a note in italics
below_note=(8 $((35 + note_line)) 297 $((182 - note_line))) # the history under its first line
table=(352 24 361 233)
card_up=(560 96 76 97)
own_card=(496 144 76 97)     # CardUp1, the local player's card in the split deck
partner_card=(496 40 76 97)  # CardUp2, the partner's card in the split deck
flip_button=(395 280 106 26)
dice=(408 96 249 105)

step=0
# shot NAME [DIALOG]: screenshots of both windows (and of an open dialog), and the pair side by
# side for a person to look at.
shot() {
    step=$((step + 1))
    local base
    base=$(printf '%s/%02d-%s' "$out" "$step" "$1")
    if [ $# -ge 2 ]; then
        grab_framed "$2" "$base-dialog.png"
        # Where it opened, as the whole screen shows it (at half size).
        import -window root -resize 50% "$base-screen.png" 2>/dev/null
    fi
    local files=()
    for who in host client; do
        local window=${players[$who]:-}
        if [ -n "$window" ] && xdotool getwindowname "$window" >/dev/null 2>&1; then
            grab_framed "$window" "$base-$who.png" && files+=("$base-$who.png")
        fi
    done
    if [ ${#files[@]} -gt 1 ]; then
        convert "${files[@]}" -background black -splice 8x0 -gravity north +append -chop 8x0 "$base.png"
    fi
}

# ---------------------------------------------------------------- acting as a person

park_mouse() { xdotool mousemove 1595 995; } # off every window: no hover, no tooltip

click() { # window x y (client coordinates)
    xdotool mousemove --window "$1" "$2" $(($3 + ${menu_height[$1]:-0}))
    sleep 0.2
    xdotool click 1
    sleep 0.1
    park_mouse
}

click_in() { # window x y (window coordinates, for dialogs and the menu bar)
    xdotool mousemove --window "$1" "$2" "$3"
    sleep 0.2
    xdotool click 1
    sleep 0.1
}

# Brings a window to the front with the focus, as a person's click on it would: the window
# manager makes it the active one (a window only given the X focus was once still taken for
# inactive by a slow program, which then dropped the keys meant for it), then the program is
# given a moment to hear of it. The manager may refuse while a modal box is open over it; then
# the keys go to the box, as they would for a person.
bring_to_front() { # window
    timeout 3 xdotool windowactivate --sync "$1" 2>/dev/null || true
    xdotool windowfocus --sync "$1"
    sleep 0.3
}

press() { # window keys...
    local window=$1
    shift
    bring_to_front "$window"
    xdotool key "$@"
}

type_text() { # window text
    bring_to_front "$1"
    xdotool type --delay 25 "$2"
}

declare -A players menu_height pid_of log_of

start_player() { # who port x y log-name: standard output and error go to OUT-DIR/log-name.*
    local who=$1 port=$2
    log_of[$who]=$5
    "$pellory" --port "$port" >"$out/$5.out" 2>"$out/$5.err" &
    local pid=$!
    track "$pid"
    pid_of[$who]=$pid
    local window
    window=$(find_window "$pid" '^Pellory  2\.11$') || exit 1
    [ "$(xdotool getwindowname "$window")" = "Pellory  2.11" ] ||
        fail "$who: caption is '$(xdotool getwindowname "$window")'"
    outer_width_is "$window" 323 || wait_until 20 \
        "$who window at its start width, frame included (now $(outer_width_of "$window"), client $(width_of "$window"))" \
        outer_width_is "$window" 323
    # The client area is 365 high as designed; what lies above it is the menu bar.
    menu_height[$window]=$(($(height_of "$window") - 365))
    [ "${menu_height[$window]}" -gt 0 ] || fail "$who: window is $(height_of "$window") high"
    xdotool windowmove "$window" "$3" "$4"
    players[$who]=$window
}

# wait_for_exit WHO: waits for the process to end and sets `status` to its exit status.
# (Not in a command substitution: only this shell can wait for its own children.)
wait_for_exit() {
    local pid=${pid_of[$1]}
    for _ in $(seq 100); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    kill -0 "$pid" 2>/dev/null && fail "$1 is still running 10 s later"
    wait "$pid"
    status=$?
}

# expect_exit WHO STATUS WHAT: waits for the process to end with STATUS, WHAT telling how it was
# asked to end; it is then no longer a player.
expect_exit() {
    wait_for_exit "$1"
    [ "$status" = "$2" ] || fail "$3 ended the $1 with status $status, not $2"
    players[$1]=""
}

# start_two_players PORT: a host at the left and a client at the right of the screen; sets
# `host` and `client` to their windows.
start_two_players() {
    start_player host "$1" 20 20 host
    start_player client "$1" 800 20 client
    host=${players[host]}
    client=${players[client]}
}

host_name_lines() { grep -c '^Host name is .*\.$' "$out/${log_of[$1]}.out"; }
host_name_lines_are() { [ "$(host_name_lines "$1")" = "$2" ]; }
