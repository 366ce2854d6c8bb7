#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The vanished-partner lab: a partner whose power is cut (its packets dropped, no reset sent) is
# noticed by a real window, idle within 75 s and right after the player sends within 45 s, and
# the chat history says so. Two pairs of network namespaces joined by veth pairs run side by
# side: in one the window hosts and stays idle, in the other it connects and sends a line. Each
# partner is a plain socket (partner.py); nftables in its namespace drops everything it would
# send or receive.
#
#   vanished_partner.sh WINDOW-PROGRAM PARTNER-SCRIPT WORK-DIR
#
# Needs root; exits 77 (skipped) without it. Everything it makes is removed on exit.
set -u
window=$1
partner=$2
work=$3

if [ "$(id -u)" -ne 0 ] || ! command -v nft >/dev/null || ! ip netns list >/dev/null 2>&1; then
    echo "vanished_partner: needs root, ip netns and nft; skipped"
    exit 77
fi

tag=$$
pids=()
namespaces=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
    for ns in "${namespaces[@]}"; do
        for pid in $(ip netns pids "$ns" 2>/dev/null); do kill -9 "$pid" 2>/dev/null; done
        ip netns del "$ns" 2>/dev/null
    done
}
trap cleanup EXIT

rm -rf "$work"
mkdir -p "$work"

# pair N: namespaces vpN-TAG-a (10.79.N.1, the window) and vpN-TAG-b (10.79.N.2, the partner).
make_pair() {
    local n=$1 a="vp$1-$tag-a" b="vp$1-$tag-b"
    namespaces+=("$a" "$b")
    ip netns add "$a" && ip netns add "$b" || return 1
    ip -n "$a" link add "vp$n-a" type veth peer name "vp$n-b" netns "$b" || return 1
    ip -n "$a" addr add "10.79.$n.1/24" dev "vp$n-a"
    ip -n "$b" addr add "10.79.$n.2/24" dev "vp$n-b"
    for ns in "$a" "$b"; do
        ip -n "$ns" link set lo up
    done
    ip -n "$a" link set "vp$n-a" up && ip -n "$b" link set "vp$n-b" up
}

# The partner's power cut: nothing in or out of its namespace any more, so no reset either.
cut_off() {
    ip netns exec "vp$1-$tag-b" nft -f - <<'RULES'
table ip vanish {
    chain in { type filter hook input priority -300; policy drop; }
    chain out { type filter hook output priority -300; policy drop; }
}
RULES
}

for n in 1 2; do
    make_pair "$n" || { echo "vanished_partner: could not make the namespaces"; exit 1; }
done

port=4123
# Pair 1: the window hosts, then stays idle.
mkdir -p "$work/1" "$work/2"
(cd "$work/1" && exec timeout 150 ip netns exec "vp1-$tag-a" env QT_QPA_PLATFORM=offscreen \
    PELLORY_LAB_ROLE=host PELLORY_LAB_PORT=$port PELLORY_LAB_SIGNALS="$work/1" \
    "$window" >"$work/1/window.log" 2>&1) &
window1=$!
pids+=("$window1")
sleep 1
timeout 150 ip netns exec "vp1-$tag-b" "$partner" client 10.79.1.1 $port >"$work/1/partner.log" 2>&1 &
pids+=("$!")

# Pair 2: the partner hosts, the window connects and sends a line right after the cut.
timeout 150 ip netns exec "vp2-$tag-b" "$partner" host $port >"$work/2/partner.log" 2>&1 &
pids+=("$!")
sleep 1
(cd "$work/2" && exec timeout 150 ip netns exec "vp2-$tag-a" env QT_QPA_PLATFORM=offscreen \
    PELLORY_LAB_ROLE=client PELLORY_LAB_PORT=$port PELLORY_LAB_PARTNER=10.79.2.2 \
    PELLORY_LAB_SEND=1 PELLORY_LAB_SIGNALS="$work/2" "$window" >"$work/2/window.log" 2>&1) &
window2=$!
pids+=("$window2")

# Cut each partner off once its window has heard from it.
for n in 1 2; do
    for _ in $(seq 600); do
        [ -e "$work/$n/connected" ] && break
        sleep 0.1
    done
    if [ ! -e "$work/$n/connected" ]; then
        echo "vanished_partner: pair $n never connected"
        cat "$work/$n/window.log" "$work/$n/partner.log"
        exit 1
    fi
    cut_off "$n" || { echo "vanished_partner: nft failed"; exit 1; }
    touch "$work/$n/cut"
done

status=0
wait "$window1" || status=1
wait "$window2" || status=1
for n in 1 2; do
    echo "---- pair $n ----"
    grep -E "noticed|OK|FAILED|Failure|Expected|Which is|actual|ms\)" "$work/$n/window.log"
done
[ $status -eq 0 ] || { cat "$work/1/window.log" "$work/2/window.log"; }
exit $status
