#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Two players, two real programs: starts its own X server (Xvfb) and drives two copies of
# pellory only through the keyboard and the mouse (xdotool), as two people would. Then it puts
# a bare TCP partner in place of one side to check the exact bytes, and checks the --port errors.
#
#   two_players.sh PELLORY OUT-DIR CLOSE-WINDOW-TOOL
#
# What a person sees cannot be read from outside, so the checks compare pixels of the
# screenshots: the same card on both tables, a status line back to the offline one, and so on.
# Every step leaves screenshots of both windows in OUT-DIR.
set -uo pipefail

if [ $# -ne 3 ]; then
    echo "usage: $0 PELLORY OUT-DIR CLOSE-WINDOW-TOOL" >&2
    exit 2
fi
pellory=$1
out=$2
close_window=$3
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
[ -x "$close_window" ] || {
    echo "FAIL: no close-window tool at $close_window" >&2
    exit 1
}
mkdir -p "$out"
rm -f "$out"/*.png "$out"/*.out "$out"/*.err
# shellcheck source-path=SCRIPTDIR source=../common/driver.sh
source "$here/../common/driver.sh"

# ================================================================ two players

port=$(free_port)
log "two players on port $port"
start_two_players "$port"
park_mouse
offline=$(region "$host" offline "${status_line[@]}") || exit 1
same_picture "$offline" "$(region "$client" s "${status_line[@]}")" ||
    fail "the two status lines differ at start"
empty_history=$(region "$host" empty_history "${history[@]}") || exit 1
shot start

# Before any table is set up the sizer alone shows and hides the table, from the first click and
# by key, and the outer widths (frame included) are 323 and 747.
sizer_toggles() { # window name widen-command narrow-command (each given the window)
    local window=$1
    $3 "$window"
    wait_until 10 "Show Table to widen the window to 747, frame included" outer_width_is "$window" 747
    park_mouse
    [ "$(pixel "$window" 532 140)" = "0,128,0" ] ||
        fail "the widened window shows no green table (pixel $(pixel "$window" 532 140))"
    shot "table-shown-$2"
    $4 "$window"
    wait_until 10 "Hide Table to narrow the window to 323, frame included" outer_width_is "$window" 323
}
click_sizer() { click "$1" $((204 + 51)) $((0 + 12)); }
# Offline the sizer is the only control that takes the focus: Tab reaches it, Space presses it.
tab_to_sizer_and_press() { press "$1" Tab space; }
press_space() { press "$1" space; }
log "before any table: Show Table, then Hide Table, by click on the host"
sizer_toggles "$host" by-click click_sizer click_sizer
log "before any table: Show Table, then Hide Table, by Tab and Space on the client"
sizer_toggles "$client" by-key tab_to_sizer_and_press press_space

log "host: File > Host a Game... by Ctrl+H, then Yes"
press "$host" ctrl+h
dialog=$(find_window "${pid_of[host]}" '^Host a Game$') || exit 1
shot host-dialog "$dialog"
click_in "$dialog" $((56 + 37)) $((96 + 12)) # Yes
wait_until 10 "the Host dialog to close" window_gone "${pid_of[host]}" '^Host a Game$'
park_mouse
wait_until 10 "the host to listen on port $port" sockets_are "$port" 0A 1
hosting=$(region "$host" hosting "${status_line[@]}") || exit 1
same_picture "$hosting" "$offline" && fail "the host's status line still shows the offline text"
shot hosting

log "client: File > Connect to Host..., type 127.0.0.1, Connect"
bar=${menu_height[$client]}
click_in "$client" 20 $((bar / 2)) # File
sleep 0.3
click_in "$client" 60 $((bar + 11)) # Connect to Host...
dialog=$(find_window "${pid_of[client]}" '^Connect To Remote Host$') || exit 1
type_text "$dialog" 127.0.0.1
shot connect-dialog "$dialog"
click_in "$dialog" $((24 + 37)) $((112 + 12)) # Connect
wait_until 10 "the Connect dialog to close" window_gone "${pid_of[client]}" '^Connect To Remote Host$'
park_mouse
# "ACCEPTED" reached the client when it looked up its own address for the answer.
wait_until 15 "the client to handle ACCEPTED" host_name_lines_are client 1
wait_until 10 "the connection on port $port" sockets_are "$port" 01 2
connected_as_host() { ! same_picture "$(region "$host" s "${status_line[@]}")" "$hosting"; }
wait_until 10 "the host's status line to change from hosting" connected_as_host
host_status=$(region "$host" host_status "${status_line[@]}") || exit 1
client_status=$(region "$client" client_status "${status_line[@]}") || exit 1
same_picture "$host_status" "$offline" && fail "the host's status line shows the offline text"
same_picture "$client_status" "$offline" && fail "the client's status line shows the offline text"
same_picture "$host_status" "$client_status" &&
    fail "host and client show the same status line; 'Hosting client' and 'Connected to host' differ"
# Each history opens with a note of who is at the other end; the chat lines come below it.
wait_until 10 "the host's note that the partner joined" region_changed "$host" "$empty_history" "${history[@]}"
wait_until 10 "the client's note that it connected" region_changed "$client" "$empty_history" "${history[@]}"
host_joined=$(region "$host" host_joined "${history[@]}") || exit 1
client_joined=$(region "$client" client_joined "${history[@]}") || exit 1
shot connected
regions_match "$host" "${below_note[@]}" "$client" "${below_note[@]}" ||
    fail "a history shows more than its one note before anything was said"

log "chat: a line each way"
click "$client" 150 310
type_text "$client" "Hello from the client"
press "$client" Return
wait_until 10 "the client's own line in its history" region_changed "$client" "$client_joined" "${history[@]}"
wait_until 10 "the client's line in the host's history" region_changed "$host" "$host_joined" "${history[@]}"
host_history=$(region "$host" host_history "${history[@]}") || exit 1
client_history=$(region "$client" client_history "${history[@]}") || exit 1
regions_match "$host" "${below_note[@]}" "$client" "${below_note[@]}" &&
    fail "both histories look alike below the note: the partner's line lacks its '>> ' prefix"
shot chat-from-client
click "$host" 150 310
type_text "$host" "Hi, host here"
press "$host" Return
wait_until 10 "the host's line in its history" region_changed "$host" "$host_history" "${history[@]}"
wait_until 10 "the host's line in the client's history" region_changed "$client" "$client_history" "${history[@]}"
shot chat-from-host

# The choosers open over the window they belong to, not in a corner of the screen.
centre_inside() { # dialog window
    local dx dy dw dh wx wy ww wh
    eval "$(xdotool getwindowgeometry --shell "$1" | sed 's/^/d_/')"
    dx=$d_X dy=$d_Y dw=$d_WIDTH dh=$d_HEIGHT
    eval "$(xdotool getwindowgeometry --shell "$2" | sed 's/^/w_/')"
    wx=$w_X wy=$w_Y ww=$w_WIDTH wh=$w_HEIGHT
    local cx=$((dx + dw / 2)) cy=$((dy + dh / 2))
    [ "$cx" -ge "$wx" ] && [ "$cx" -le $((wx + ww)) ] && [ "$cy" -ge "$wy" ] && [ "$cy" -le $((wy + wh)) ]
}
# A chooser opened by the client's button at X, Y: over the window, and closed with Escape.
chooser_over_window() { # what ("colour chooser") title-pattern x y
    local dialog
    click "$client" "$3" "$4"
    dialog=$(find_window "${pid_of[client]}" "$2") || exit 1
    sleep 0.5
    shot "${1// /-}" "$dialog"
    centre_inside "$dialog" "$client" || fail "the $1 is not over the window"
    press "$dialog" Escape
    wait_until 10 "the $1 to close" window_gone "${pid_of[client]}" "$2"
}
log "client: the colour chooser, then the sound chooser, each closed with Escape"
chooser_over_window "colour chooser" '^Select Color$' $((16 + 27)) $((240 + 12))
chooser_over_window "sound chooser" '^Open' $((235 + 30)) $((240 + 12))
park_mouse

log "Game > Cards > One Deck by F1 on the host"
press "$host" F1
wait_until 10 "the host's table to open (width 747)" outer_width_is "$host" 747
wait_until 10 "the client's table to open (width 747)" outer_width_is "$client" 747
park_mouse
tables_alike() { same_picture "$(region "$host" th "${table[@]}")" "$(region "$client" tc "${table[@]}")"; }
wait_until 10 "both card tables to look alike" tables_alike
one_deck=$(region "$host" one_deck "${table[@]}") || exit 1
shot one-deck

log "one deck: the host clicks Flip Card"
before=$(region "$host" before "${card_up[@]}") || exit 1
click "$host" $((395 + 53)) $((280 + 13))
wait_until 10 "the host's card after Flip Card" region_changed "$host" "$before" "${card_up[@]}"
wait_until 10 "the same card on the client's table" \
    regions_match "$host" "${card_up[@]}" "$client" "${card_up[@]}"
shot one-deck-host-flipped

log "one deck: the client clicks the deck"
before=$(region "$client" before "${card_up[@]}") || exit 1
click "$client" $((424 + 40)) $((96 + 48))
wait_until 10 "the client's card after clicking the deck" \
    region_changed "$client" "$before" "${card_up[@]}"
wait_until 10 "the same card on the host's table" \
    regions_match "$client" "${card_up[@]}" "$host" "${card_up[@]}"
shot one-deck-client-flipped

log "Game > Cards > Split Deck by F2 on the client"
press "$client" F2
park_mouse
split_table() { ! same_picture "$(region "$1" t "${table[@]}")" "$one_deck"; }
wait_until 10 "the client's split-deck table" split_table "$client"
wait_until 10 "the host's split-deck table" split_table "$host"
wait_until 10 "both split-deck tables to look alike" tables_alike
shot split-deck

split_flip() { # flipper partner
    local flipper=$1 partner=$2 before
    before=$(region "$flipper" before "${own_card[@]}") || exit 1
    click "$flipper" $((395 + 53)) $((280 + 13))
    wait_until 10 "the flipper's own card" region_changed "$flipper" "$before" "${own_card[@]}"
    wait_until 10 "the flipper's card as the partner's card on the other table" \
        regions_match "$flipper" "${own_card[@]}" "$partner" "${partner_card[@]}"
}
flip_buttons_alike() {
    same_picture "$(region "$host" fh "${flip_button[@]}")" "$(region "$client" fc "${flip_button[@]}")"
}

log "split deck: host, then client, then host again"
split_flip "$host" "$client"
flip_buttons_alike && fail "after the host's flip both Flip Card buttons look alike"
shot split-host-flipped
# Not the host's turn: its Flip Card is disabled, so a click must change nothing.
host_own=$(region "$host" host_own "${own_card[@]}") || exit 1
client_partner=$(region "$client" client_partner "${partner_card[@]}") || exit 1
click "$host" $((395 + 53)) $((280 + 13))
sleep 1.5
same_picture "$(region "$host" now "${own_card[@]}")" "$host_own" ||
    fail "the host flipped twice in a row in the split deck"
same_picture "$(region "$client" now "${partner_card[@]}")" "$client_partner" ||
    fail "the client received a second card from the host out of turn"
split_flip "$client" "$host"
shot split-client-flipped
split_flip "$host" "$client"
shot split-host-flipped-again

log "Game > Dice by F3 on the host, then both roll"
dice_table() { ! same_picture "$(region "$1" t "${table[@]}")" "$2"; }
split=$(region "$host" split "${table[@]}") || exit 1
press "$host" F3
park_mouse
wait_until 10 "the host's dice table" dice_table "$host" "$split"
wait_until 10 "both dice tables to look alike" tables_alike
ones=$(region "$host" ones "${dice[@]}") || exit 1
same_picture "$ones" "$(region "$client" d "${dice[@]}")" || fail "the dice differ after set-up"
shot dice

roll() { # roller partner: rolls until the faces change (a roll may repeat the last faces)
    local roller=$1 partner=$2 before
    before=$(region "$roller" before "${dice[@]}") || exit 1
    for _ in 1 2 3 4 5 6 7 8; do
        click "$roller" $((475 + 63)) $((280 + 13))
        sleep 0.5
        same_picture "$(region "$roller" now "${dice[@]}")" "$before" || break
    done
    same_picture "$(region "$roller" now "${dice[@]}")" "$before" &&
        fail "eight rolls showed the same faces"
    wait_until 10 "the partner to show the same faces" \
        regions_match "$roller" "${dice[@]}" "$partner" "${dice[@]}"
}
roll "$host" "$client"
shot dice-host-rolled
roll "$client" "$host"
shot dice-client-rolled

log "client: Disconnect by Ctrl+D; both go offline"
press "$client" ctrl+d
park_mouse
offline_again() { same_picture "$(region "$1" s "${status_line[@]}")" "$offline"; }
wait_until 10 "the client's status line back to offline" offline_again "$client"
wait_until 10 "the host's status line back to offline" offline_again "$host"
wait_until 10 "the connection to close" sockets_are "$port" 01 0
wait_until 10 "the listener to close" sockets_are "$port" 0A 0
outer_width_is "$host" 747 || fail "the host's window changed its width on disconnect"
outer_width_is "$client" 747 || fail "the client's window changed its width on disconnect"
same_picture "$(region "$host" h "${history[@]}")" "$host_history" &&
    fail "the host's chat history was lost on disconnect"
shot disconnected

log "host: View > Show local IP Address... by F12, closed with Enter"
press "$host" F12
dialog=$(find_window "${pid_of[host]}" '^Local IP Info$') || exit 1
wait_until 10 "the host's own address lookup" host_name_lines_are host 1
shot local-ip "$dialog"
press "$dialog" Return
wait_until 10 "the Local IP Info dialog to close" window_gone "${pid_of[host]}" '^Local IP Info$'

log "client: Help > About..., closed with Enter"
click_in "$client" 143 $((bar / 2)) # Help
sleep 0.3
click_in "$client" 160 $((bar + 11)) # About...
dialog=$(find_window "${pid_of[client]}" '^About Pellory$') || exit 1
park_mouse
shot about "$dialog"
press "$dialog" Return
wait_until 10 "the About box to close" window_gone "${pid_of[client]}" '^About Pellory$'

log "host: File > Exit (Vorn) by Ctrl+X ends with status 1"
press "$host" ctrl+x
expect_exit host 1 "File > Exit"

log "client: the close box ends it with status 0"
"$close_window" "$client" || fail "could not ask the client's window to close"
expect_exit client 0 "closing the window"

# ================================================================ a bare partner's bytes

port=$(free_port)
log "a real host and a bare client on port $port"
start_player host "$port" 20 20 host-of-bare-client
host=${players[host]}
park_mouse
press "$host" ctrl+h
dialog=$(find_window "${pid_of[host]}" '^Host a Game$') || exit 1
press "$dialog" Return # Enter is Yes
wait_until 10 "the host to listen on port $port" sockets_are "$port" 0A 1
# The hosting status names its port, so this host's own picture is the one to come back to.
sleep 0.2
hosting_here=$(region "$host" hosting-here "${status_line[@]}") || exit 1
python3 "$here/../common/raw_peer.py" client "$port" >"$out/raw-client.out" 2>&1 ||
    fail "the bare client's exchange: $(cat "$out/raw-client.out")"
# The bare client closed in an orderly way before it said its address: the handshake never
# completed, so only its connection is dropped and the host goes on waiting for players.
hosting_again() { same_picture "$(region "$host" s "${status_line[@]}")" "$hosting_here"; }
wait_until 10 "the host's status line back to hosting" hosting_again
wait_until 10 "the connection to close" sockets_are "$port" 01 0
sockets_are "$port" 0A 1 || fail "the host stopped listening when a stranger left"
shot raw-client-done
"$close_window" "$host" || fail "could not ask the host's window to close"
expect_exit host 0 "closing the window"

port=$(free_port)
log "a bare host and a real client on port $port"
python3 "$here/../common/raw_peer.py" host "$port" >"$out/raw-host.out" 2>&1 &
raw_host=$!
track "$raw_host"
wait_until 10 "the bare host to listen" grep -q '^listening$' "$out/raw-host.out"
start_player client "$port" 800 20 client-of-bare-host
client=${players[client]}
park_mouse
press "$client" ctrl+c
dialog=$(find_window "${pid_of[client]}" '^Connect To Remote Host$') || exit 1
type_text "$dialog" 127.0.0.1
press "$dialog" Return # Enter is Connect once the field has changed
wait "$raw_host" || fail "the bare host's exchange: $(cat "$out/raw-host.out")"
host_name_lines_are client 1 || fail "the client did not look up its address on ACCEPTED"
wait_until 10 "the client's status line back to offline" offline_again "$client"
shot raw-host-done
press "$client" ctrl+x
expect_exit client 1 "File > Exit"

# ================================================================ a refused attempt

port=$(free_port)
log "a client whose attempt is refused: the box says why, and the window is offline again"
start_player client "$port" 800 20 client-refused
client=${players[client]}
park_mouse
press "$client" ctrl+c
dialog=$(find_window "${pid_of[client]}" '^Connect To Remote Host$') || exit 1
type_text "$dialog" 127.0.0.1
press "$dialog" Return
box=$(find_window "${pid_of[client]}" '^Quornix$') || exit 1
sleep 0.3
shot connection-refused "$box"
offline_again "$client" || fail "the window is not offline while the refusal is shown"
press "$box" Return
wait_until 10 "the error box to close" window_gone "${pid_of[client]}" '^Quornix$'
offline_again "$client" || fail "the window is not offline after the refused attempt"
press "$client" ctrl+x
expect_exit client 1 "File > Exit"

# ================================================================ bad --port values

log "--port with a bad value: status 2 and one usage line"
for args in "--port 0" "--port 70000" "--port abc" "--port -1" "--port" "--port= 5"; do
    # shellcheck disable=SC2086 # the words of each case are its arguments
    timeout 20 "$pellory" $args >"$work/bad.out" 2>"$work/bad.err"
    status=$?
    [ "$status" = 2 ] || fail "'pellory $args' ended with status $status, not 2"
    [ ! -s "$work/bad.out" ] || fail "'pellory $args' wrote to standard output"
    [ "$(wc -l <"$work/bad.err")" = 1 ] ||
        fail "'pellory $args' wrote $(wc -l <"$work/bad.err") lines to standard error, not 1"
    grep -q 'usage: pellory \[--port N\]' "$work/bad.err" ||
        fail "'pellory $args' gave no usage line: $(cat "$work/bad.err")"
done

log "all end-to-end checks passed; screenshots in $out"
