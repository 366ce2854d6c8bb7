#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The router lab: the program hosts a game behind a home router, and a partner on the internet
# side plays through the port the program had the router open.
#
#   router_lab.sh PELLORY OUT-DIR PING-WINDOW-TOOL CLOSE-WINDOW-TOOL
#
# Three network namespaces, made here and removed again however the script ends:
#   lan     the hosting program, 192.168.77.2, its default route the router
#   router  192.168.77.1 on the LAN side, 6.0.0.1 on the WAN side (outside every reserved block,
#           or miniupnpc calls the router "not connected"), nftables masquerading, and the
#           lab's own IGD (igd.py) that turns port mappings into nftables DNAT rules
#   wan     the partner, 6.0.0.2, which reaches nothing but the router's WAN address
# Only these namespaces' own addresses are used. The program runs under Xvfb with openbox and is
# driven by keyboard and mouse (xdotool); its X connection goes through the file socket in
# /tmp/.X11-unix, which every namespace sees. Screenshots of the Internet Address dialog in each
# case go to OUT-DIR. Needs root: skips with status 77 otherwise.
set -uo pipefail

if [ $# -ne 4 ]; then
    echo "usage: $0 PELLORY OUT-DIR PING-WINDOW-TOOL CLOSE-WINDOW-TOOL" >&2
    exit 2
fi
pellory_real=$1
out=$2
ping_window=$3
close_window=$4
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"

if [ "$(id -u)" -ne 0 ]; then
    echo "SKIP: the router lab makes network namespaces, which needs root (CI runs as root)"
    exit 77
fi
for tool in ip nft openbox; do
    command -v "$tool" >/dev/null || {
        echo "FAIL: '$tool' is missing: run scripts/setup.sh, which installs it" >&2
        exit 1
    }
done
mkdir -p "$out"
rm -f "$out"/*.png "$out"/*.out "$out"/*.err "$out"/*.log

# Namespaces carry this run's process id, so parallel or leftover runs never collide.
lan="pellory-lan-$$"
router="pellory-router-$$"
wan="pellory-wan-$$"
remove_namespaces() {
    for ns in "$lan" "$router" "$wan"; do
        ip netns pids "$ns" 2>/dev/null | xargs -r kill 2>/dev/null
    done
    sleep 0.2
    for ns in "$lan" "$router" "$wan"; do
        ip netns pids "$ns" 2>/dev/null | xargs -r kill -9 2>/dev/null
        ip netns del "$ns" 2>/dev/null
    done
}
# Namespaces of earlier runs that were killed outright (their process is gone).
for stale in $(ip netns list | awk '/^pellory-(lan|router|wan)-[0-9]+/ {print $1}'); do
    owner=${stale##*-}
    if ! kill -0 "$owner" 2>/dev/null; then
        ip netns pids "$stale" | xargs -r kill -9 2>/dev/null
        ip netns del "$stale"
    fi
done

# The program is started inside the lan namespace; `ip netns exec` replaces itself with the
# program, so the process id that the driver tracks is the program's own.
pellory="$(mktemp "${TMPDIR:-/tmp}/pellory-lab-run.XXXXXX")"
cat >"$pellory" <<WRAPPER
#!/bin/sh
exec ip netns exec "$lan" env XDG_CONFIG_HOME="\$LAB_CONFIG" "$pellory_real" "\$@"
WRAPPER
chmod +x "$pellory"

# shellcheck source-path=SCRIPTDIR source=../common/driver.sh
source "$here/../common/driver.sh"
# The driver keeps its programs' settings (forwarding off) in $work/config; the lab's program
# starts with its own, where forwarding is on as at first.
export LAB_CONFIG="$work/lab-config"
mkdir -p "$LAB_CONFIG"

# The driver's exit trap stops its processes; the namespaces go with them. A watchdog removes
# them too if this script is killed outright (a test time-out).
trap 'cleanup; remove_namespaces; rm -f "$pellory"' EXIT
parent=$$
(
    while kill -0 "$parent" 2>/dev/null; do
        sleep 1
    done
    remove_namespaces
    rm -f "$pellory"
) >/dev/null 2>&1 &

in_lan() { ip netns exec "$lan" "$@"; }
in_router() { ip netns exec "$router" "$@"; }
in_wan() { ip netns exec "$wan" "$@"; }

# ---------------------------------------------------------------- the network

log "namespaces $lan, $router, $wan"
ip netns add "$lan" && ip netns add "$router" && ip netns add "$wan" || fail "could not make namespaces"
ip link add lan0 netns "$lan" type veth peer name rlan0 netns "$router" || fail "veth lan"
ip link add wan0 netns "$wan" type veth peer name rwan0 netns "$router" || fail "veth wan"
for ns in "$lan" "$router" "$wan"; do
    ip -n "$ns" link set lo up
done
ip -n "$lan" addr add 192.168.77.2/24 dev lan0
ip -n "$lan" link set lan0 up
ip -n "$lan" route add default via 192.168.77.1
ip -n "$router" addr add 192.168.77.1/24 dev rlan0
ip -n "$router" addr add 6.0.0.1/24 dev rwan0
ip -n "$router" link set rlan0 up
ip -n "$router" link set rwan0 up
ip -n "$wan" addr add 6.0.0.2/24 dev wan0
ip -n "$wan" link set wan0 up
in_router sysctl -qw net.ipv4.ip_forward=1
in_router nft -f - <<'RULES' || fail "could not load the router's nftables rules"
table ip lab {
    chain prerouting {
        type nat hook prerouting priority dstnat;
    }
    chain postrouting {
        type nat hook postrouting priority srcnat;
        oifname "rwan0" masquerade
    }
}
RULES

mapping_rules() { in_router nft list chain ip lab prerouting | grep -c "pellory-lab $port\""; }
mapped() { [ "$(mapping_rules)" = 1 ]; }
unmapped() { [ "$(mapping_rules)" = 0 ]; }
igd_lines() { grep -c "$1" "$out/igd.log"; }
igd_lines_above() { [ "$(igd_lines "$1")" -gt "$2" ]; }

mode_file="$work/igd.mode"
echo normal >"$mode_file"
start_igd() {
    # Not through in_router: a function run in the background is a subshell, and its id is not
    # the IGD's.
    ip netns exec "$router" python3 "$here/igd.py" 192.168.77.1 6.0.0.1 rwan0 "$mode_file" \
        >>"$out/igd.log" 2>&1 &
    igd=$!
    track "$igd"
    local ready
    ready=$(grep -c '^ready$' "$out/igd.log" 2>/dev/null)
    wait_until 10 "the IGD to start" igd_lines_above '^ready$' "${ready:-0}"
}
stop_igd() {
    kill "$igd"
    wait "$igd" 2>/dev/null
    kill -0 "$igd" 2>/dev/null && fail "the IGD did not stop"
    grep -q '^stopped$' "$out/igd.log" || fail "the IGD did not stop in an orderly way"
}
start_igd


# ---------------------------------------------------------------- the program

openbox --sm-disable >"$work/openbox.log" 2>&1 &
track $!
sleep 1

# As the driver's start_player, without its width check: under openbox the designed width is
# the frame's, not the client's.
start_host() { # log-name
    log_of[host]=$1
    "$pellory" --port "$port" >"$out/$1.out" 2>"$out/$1.err" &
    local pid=$!
    track "$pid"
    pid_of[host]=$pid
    local window
    window=$(find_window "$pid" '^Pellory  2\.11$') || exit 1
    sleep 1
    menu_height[$window]=$(($(height_of "$window") - 365))
    [ "${menu_height[$window]}" -gt 0 ] || fail "the host's window is $(height_of "$window") high"
    players[host]=$window
    host=$window
    bar=${menu_height[$window]}
}

port=$((20000 + RANDOM % 20000))
log "the host in $lan on port $port"
start_host host
park_mouse
shot start

listening() { [ "$(in_lan cat /proc/net/tcp | awk -v p=":$(printf '%04X' "$port")" '$2 ~ p"$" && $4 == "0A"' | wc -l)" = 1 ]; }

# responsive SECONDS NAME: pings the window's event loop in the background for SECONDS.
responsive() {
    "$ping_window" "$host" "$1" 200 >"$out/ping-$2.log" 2>&1 &
    pinger=$!
}
was_responsive() {
    wait "$pinger" || fail "the window did not answer within 200 ms while $1: $(cat "$out/ping-$1.log")"
    log "$(cat "$out/ping-$1.log") while $1"
}

host_game() {
    press "$host" ctrl+h
    local dialog
    dialog=$(find_window "${pid_of[host]}" '^Host a Game$') || exit 1
    press "$dialog" Return # Enter is Yes
    wait_until 10 "the Host dialog to close" window_gone "${pid_of[host]}" '^Host a Game$'
    wait_until 10 "the host to listen on port $port" listening
}
cancel_hosting() {
    press "$host" Delete
    wait_until 10 "the listener to close" eval '! listening'
}

view_item() { # N: the Nth item of the View menu
    click_in "$host" 104 $((bar / 2)) # View
    sleep 0.4
    local keys=()
    for _ in $(seq "$1"); do keys+=(Down); done
    xdotool key "${keys[@]}" Return
}

# show_internet_address NAME: opens View > Show Internet Address..., screenshots it, closes it.
show_internet_address() {
    view_item 2
    local dialog
    dialog=$(find_window "${pid_of[host]}" '^Internet Address$') || exit 1
    park_mouse
    sleep 0.5
    grab "$dialog" "$out/internet-address-$1.png"
    press "$dialog" Return
    wait_until 10 "the Internet Address dialog to close" window_gone "${pid_of[host]}" '^Internet Address$'
}

# ---------------------------------------------------------------- forwarded, and played through

log "hosting: the router forwards the port"
responsive 6 "hosting"
host_game
wait_until 15 "the IGD's DNAT rule for port $port" mapped
was_responsive "hosting"
grep -q "SOAP AddPortMapping NewExternalPort=$port NewInternalClient=192.168.77.2 NewLeaseDuration=600 .* -> ok" \
    "$out/igd.log" || fail "no AddPortMapping for 192.168.77.2 in the IGD's log"
show_internet_address forwarded

log "the partner in $wan connects to 6.0.0.1:$port and plays"
# The history opens with a note that the partner joined; the partner's line comes under it.
empty_history=$(region "$host" empty_history "${below_note[@]}") || exit 1
: >"$out/partner.out"
ip netns exec "$wan" python3 "$here/wan_partner.py" 6.0.0.1 "$port" 6.0.0.2 >"$out/partner.out" 2>&1 &
partner=$!
track "$partner"
wait_until 30 "the partner's chat line" grep -q '^chat sent$' "$out/partner.out"
wait_until 10 "the partner's line in the host's history" region_changed "$host" "$empty_history" "${below_note[@]}"
shot partner-chat
click "$host" 150 310
type_text "$host" "Hi from the lan"
press "$host" Return
wait "$partner" || fail "the partner's session: $(cat "$out/partner.out")"
log "partner: $(tr '\n' ';' <"$out/partner.out")"
shot played
# The partner closed: the host goes offline, and the port closes with it.
wait_until 15 "the mapping to go when the partner left" unmapped

log "hosting again, then Cancel removes the mapping"
host_game
wait_until 15 "the mapping for the second hosting" mapped
cancel_hosting
wait_until 15 "the mapping to go on Cancel" unmapped
igd_lines_above "SOAP DeletePortMapping NewExternalPort=$port .* -> ok" 1 ||
    fail "Cancel did not delete the mapping through the IGD"

# ---------------------------------------------------------------- the router says no

# permanent: a router that keeps only mappings without a lease, which would outlive the program,
# is not asked again with lease 0. junkcode: an errorCode that is no number is an unknown error.
for case in refuse conflict permanent junkcode; do
    log "the router answers '$case'"
    echo "$case" >"$mode_file"
    before=$(igd_lines "SOAP AddPortMapping NewExternalPort=$port")
    host_game
    wait_until 15 "the refused AddPortMapping" igd_lines_above "SOAP AddPortMapping NewExternalPort=$port" "$before"
    sleep 1
    show_internet_address "$case"
    [ "$(igd_lines "SOAP AddPortMapping NewExternalPort=$port")" = $((before + 1)) ] ||
        fail "the program asked again after the router said '$case'"
    unmapped || fail "a port is open after the router said '$case'"
    cancel_hosting
done

log "the router's own address is in the provider's shared range"
echo cgnat >"$mode_file"
host_game
wait_until 15 "the mapping behind the provider's NAT" mapped
sleep 0.5
show_internet_address provider-nat
cancel_hosting
wait_until 15 "the mapping to go on Cancel" unmapped

log "a router with NAT-PMP only"
echo natpmp >"$mode_file"
responsive 7 "searching for NAT-PMP"
host_game
wait_until 15 "the NAT-PMP mapping" mapped
was_responsive "searching for NAT-PMP"
grep -q "NAT-PMP map $port lifetime 600 from 192.168.77.2 -> result 0" "$out/igd.log" ||
    fail "no NAT-PMP mapping in the IGD's log"
show_internet_address natpmp
cancel_hosting
wait_until 15 "the NAT-PMP mapping to go on Cancel" unmapped

log "NAT-PMP answers come after replayed earlier ones"
echo replay >"$mode_file"
replays_before=$(igd_lines "NAT-PMP replayed")
removals_before=$(igd_lines "NAT-PMP map $port lifetime 0 from 192.168.77.2 -> result 0")
host_game
wait_until 15 "the NAT-PMP mapping past the replayed answers" mapped
igd_lines_above "NAT-PMP replayed" "$replays_before" || fail "the IGD replayed no answers"
show_internet_address natpmp-replay
# Taken in for the port hosted, the earlier removal of it or another computer's port 256 would
# have the program release the wrong port on Cancel and leave its own open.
cancel_hosting
wait_until 15 "the NAT-PMP mapping to go on Cancel past the replayed answers" unmapped
igd_lines_above "NAT-PMP map $port lifetime 0 from 192.168.77.2 -> result 0" "$removals_before" ||
    fail "Cancel did not remove the mapping through NAT-PMP past the replayed answers"
[ "$(igd_lines "NAT-PMP map 256 .* from 192.168.77.2")" = 0 ] ||
    fail "the program asked about port 256, which only a replayed answer named"
log "$(($(igd_lines "NAT-PMP replayed") - replays_before)) answers came after replayed ones; port $port mapped and removed, port 256 never asked about"
echo normal >"$mode_file"

# ---------------------------------------------------------------- no router at all

log "the IGD stopped: nobody answers"
stop_igd
responsive 7 "no router answers"
host_game
sleep 5 # UPnP's search and NAT-PMP's question, both unanswered
was_responsive "no router answers"
show_internet_address no-router
unmapped || fail "a port is open with no router"
cancel_hosting

log "forwarding switched off"
start_igd
view_item 3 # Forward Port Automatically
sleep 0.5
before=$(igd_lines "SOAP AddPortMapping")
host_game
sleep 3
show_internet_address switched-off
[ "$(igd_lines "SOAP AddPortMapping")" = "$before" ] || fail "the router was asked although forwarding is off"
cancel_hosting
view_item 3
sleep 0.5

log "hosting, then the close box: the mapping goes with the program"
host_game
wait_until 15 "the mapping before closing" mapped
"$close_window" "$host" || fail "could not ask the window to close"
expect_exit host 0 "closing the window"
unmapped || fail "the mapping outlived the program closed by its close box"

log "hosting, then File > Exit (Vorn): the mapping goes too"
start_host host-exit
park_mouse
host_game
wait_until 15 "the mapping before File > Exit" mapped
press "$host" ctrl+x
expect_exit host 1 "File > Exit"
unmapped || fail "the mapping outlived File > Exit"

# ---------------------------------------------------------------- however the program ends

config_file="$LAB_CONFIG/Pellory/Pellory.conf"
now_ms() { echo $(($(date +%s%N) / 1000000)); }
# within MS WHAT COMMAND...: polls COMMAND for at most MS milliseconds, timed to the millisecond.
within() {
    local limit=$1 what=$2
    shift 2
    local start
    start=$(now_ms)
    until "$@"; do
        [ $(($(now_ms) - start)) -lt "$limit" ] || fail "not within ${limit} ms: $what"
        sleep 0.05
    done
    took=$(($(now_ms) - start))
}
deletes() { igd_lines "SOAP DeletePortMapping NewExternalPort=$port .* -> ok"; }
remembered() { grep -q 'openMapping' "$config_file" 2>/dev/null; }

for signal in TERM INT HUP; do
    log "hosting, then SIG$signal: the mapping goes as with File > Exit"
    start_host "host-$signal"
    park_mouse
    host_game
    wait_until 15 "the mapping before SIG$signal" mapped
    wait_until 5 "the open mapping in the settings" remembered
    before=$(deletes)
    kill -"$signal" "${pid_of[host]}"
    within 3000 "the mapping to go after SIG$signal" unmapped
    log "the mapping went $took ms after SIG$signal"
    [ "$(deletes)" -gt "$before" ] || fail "no DeletePortMapping after SIG$signal"
    expect_exit host 1 "SIG$signal"
    remembered && fail "the settings still hold the mapping removed on SIG$signal"
done

log "hosting, then SIGKILL: the mapping outlives the program, and the next start removes it"
start_host host-kill
park_mouse
host_game
wait_until 15 "the mapping before SIGKILL" mapped
wait_until 5 "the open mapping in the settings" remembered
kill -KILL "${pid_of[host]}"
wait "${pid_of[host]}" 2>/dev/null
sleep 1
mapped || fail "the mapping went with SIGKILL: this case no longer tests the restart"
before=$(deletes)
start_host host-restart
park_mouse
wait_until 15 "the next start to remove the mapping the killed run left" unmapped
[ "$(deletes)" -gt "$before" ] || fail "the mapping went without a DeletePortMapping"
wait_until 5 "the settings to forget the removed mapping" eval '! remembered'

# ---------------------------------------------------------------- devices that hold the search up

for case in trickle flood; do
    log "the UPnP device answers with a '$case': the search ends within its deadline"
    echo "$case" >"$mode_file"
    silent_before=$(igd_lines "silent device connection")
    natpmp_before=$(igd_lines "NAT-PMP map $port lifetime 600 from 192.168.77.2 -> result 0")
    responsive 13 "searching past a $case"
    asked=$(now_ms)
    host_game
    # The search gives up on UPnP by its deadline and asks NAT-PMP, which answers.
    wait_until 14 "the NAT-PMP mapping after the UPnP $case" igd_lines_above \
        "NAT-PMP map $port lifetime 600 from 192.168.77.2 -> result 0" "$natpmp_before"
    found=$(($(now_ms) - asked))
    [ "$found" -lt 11000 ] || fail "the search took $found ms past a $case, more than its 10 s"
    log "the search past a $case ended with a mapping $found ms after Host"
    mapped || fail "no DNAT rule after the NAT-PMP mapping"
    was_responsive "searching past a $case"
    if [ "$case" = flood ]; then
        tried=$(($(igd_lines "silent device connection") - silent_before))
        log "the search tried $tried of the flooded devices"
        [ "$tried" -le 3 ] || fail "the search tried $tried flooded devices, not 3 at most"
    fi
    show_internet_address "$case"
    cancel_hosting
    wait_until 15 "the mapping to go on Cancel after the $case" unmapped
done
echo normal >"$mode_file"
press "$host" ctrl+x
expect_exit host 1 "File > Exit after the restart"

log "hosting on a display that goes away: the mapping goes with the program"
# A second X server of its own, killed under the hosting program; Qt ends a program that lost
# its display by exit(1).
: >"$work/display-lost"
Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp 3>"$work/display-lost" >"$work/xvfb-lost.log" 2>&1 &
lost_xvfb=$!
track "$lost_xvfb"
wait_until 10 "the second X server" test -s "$work/display-lost"
desktop_display=$DISPLAY
export DISPLAY=":$(head -n1 "$work/display-lost")"
start_host host-lost-display
host_game
wait_until 15 "the mapping before the display goes" mapped
export DISPLAY=$desktop_display
kill -KILL "$lost_xvfb"
within 3000 "the mapping to go when the display went" unmapped
log "the mapping went $took ms after the display"
expect_exit host 1 "losing the display"
remembered && fail "the settings still hold the mapping removed when the display went"

log "F12 with standard output a pipe whose reader is gone: the program carries on"
# F12 writes the address lookup's diagnostics to standard output; the pipe's reader has ended
# before the program starts.
"$pellory" --port "$port" > >(exit 0) 2>"$out/closed-stdout.err" &
pid_of[host]=$!
track "${pid_of[host]}"
host=$(find_window "${pid_of[host]}" '^Pellory  2\.11$') || exit 1
sleep 1
press "$host" F12
info=$(find_window "${pid_of[host]}" '^Local IP Info$') || exit 1
press "$info" Return
wait_until 10 "the Local IP Info dialog to close" window_gone "${pid_of[host]}" '^Local IP Info$'
kill -0 "${pid_of[host]}" 2>/dev/null || fail "F12 with a closed standard output ended the program"
press "$host" ctrl+x
expect_exit host 1 "File > Exit with a closed standard output"

log "all router lab checks passed; screenshots in $out"
