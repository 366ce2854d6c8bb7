#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Makes docs/pellory.png, the README's picture: two real copies of the program, connected over
# loopback in a private Xvfb with a window manager (openbox), after a short chat and one
# split-deck turn each; the windows are shown with their frames.
#
#   scripts/screenshot.sh [BUILD-DIR]     (default: build/, as made by scripts/setup.sh)
set -uo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-$here/build}"
pellory="$build/pellory"
out="$build/screenshot"
mkdir -p "$out"
rm -f "$out"/*.png "$out"/*.out "$out"/*.err
# shellcheck source-path=SCRIPTDIR/.. source=tests/labs/common/driver.sh disable=SC2034,SC2154 # the driver reads `pellory` and sets the rest
source "$here/tests/labs/common/driver.sh"

port=$(free_port)
start_two_players "$port"
park_mouse
offline=$(region "$host" offline "${status_line[@]}") || exit 1

press "$host" ctrl+h
dialog=$(find_window "${pid_of[host]}" '^Host a Game$') || exit 1
press "$dialog" Return
wait_until 10 "the host to listen" sockets_are "$port" 0A 1

press "$client" ctrl+c
dialog=$(find_window "${pid_of[client]}" '^Connect To Remote Host$') || exit 1
type_text "$dialog" 127.0.0.1
press "$dialog" Return
wait_until 15 "the client to handle ACCEPTED" host_name_lines_are client 1
host_connected() { ! same_picture "$(region "$host" s "${status_line[@]}")" "$offline"; }
wait_until 10 "the host's connected status line" host_connected

say() { # window text
    local before
    before=$(region "$1" before "${history[@]}") || exit 1
    click "$1" 150 310
    type_text "$1" "$2"
    press "$1" Return
    wait_until 10 "the chat line" region_changed "$1" "$before" "${history[@]}"
    sleep 0.3
}
say "$client" "Evening! Up for a game of cards?"
say "$host" "Always. Split deck, your move."
say "$client" "Dealing..."

press "$client" F2
wait_until 10 "the client's table" outer_width_is "$client" 747
wait_until 10 "the host's table" outer_width_is "$host" 747
sleep 0.5
flip() { # window
    local before
    before=$(region "$1" before "${own_card[@]}") || exit 1
    click "$1" $((395 + 53)) $((280 + 13))
    wait_until 10 "the flipped card" region_changed "$1" "$before" "${own_card[@]}"
    sleep 0.3
}
flip "$client"
flip "$host"
park_mouse
sleep 0.5

grab_framed "$host" "$out/host.png" || fail "no screenshot of the host"
grab_framed "$client" "$out/client.png" || fail "no screenshot of the client"
mkdir -p "$here/docs"
convert "$out/host.png" "$out/client.png" -bordercolor '#46535e' -border 10 +append \
    -bordercolor '#46535e' -border 6 -strip "$here/docs/pellory.png" ||
    fail "could not compose docs/pellory.png"
echo "wrote $here/docs/pellory.png"
