#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The Debian package as a player's machine meets it: installed with apt into a fresh Debian 12 root
# (mmdebstrap, from the mirror this machine's apt uses), the program started there by an ordinary
# user under Xvfb with openbox, hosting on port 123 through the capability the postinst granted,
# which loads both modules; a partner shares bell.wav, which the program finds among the sounds
# the package installed and plays into a null sink that is recorded and measured; its manual page
# read with man; then purged, leaving nothing behind.
#   check_installed_deb.sh CPACK BUILD_DIR      (the package is built into BUILD_DIR/package)
# Needs root and the mirror (skipped with 77 otherwise). The base root is cached as a tarball in
# /var/cache/pellory/ (PELLORY_ROOT_CACHE), with apt's downloads beside it; each run unpacks a copy.
set -uo pipefail
cpack="$1"
build="$(realpath "$2")"
here="$(dirname "${BASH_SOURCE[0]}")"
cache="${PELLORY_ROOT_CACHE:-/var/cache/pellory}"
skip() {
    echo "SKIP: $*"
    exit 77
}
fail() {
    echo "FAIL: $*" >&2
    exit 1
}
[ "$(id -u)" -eq 0 ] || skip "needs root, for mmdebstrap, chroot and the capability"
for tool in mmdebstrap Xvfb openbox xdotool xprop unshare nsenter python3 pulseaudio parec; do
    command -v "$tool" >/dev/null || fail "$tool is missing (scripts/setup.sh installs it)"
done
out="$(cd "$build" && "$cpack" -G DEB --config "$build/CPackConfig.cmake" 2>&1)" || fail "cpack: $out"
deb="$(ls "$build"/package/pellory_*.deb 2>/dev/null | head -n1)"
[ -f "$deb" ] || fail "cpack wrote no package into $build/package"

# The mirror apt already uses: the URI of the bookworm suite, in either sources format.
mirror="$(
    {
        cat /etc/apt/sources.list 2>/dev/null | awk '$1 == "deb" && $3 == "bookworm" {print $2}'
        for f in /etc/apt/sources.list.d/*.sources; do
            [ -f "$f" ] || continue
            awk 'BEGIN {RS = ""} /(^|\n)Suites:[^\n]*[ \t]bookworm([ \t\n]|$)/ && /(^|\n)Types:[^\n]*deb([ \t\n]|$)/ {
                if (match($0, /(^|\n)URIs:[ \t]*[^ \t\n]+/)) { u = substr($0, RSTART, RLENGTH); sub(/.*URIs:[ \t]*/, "", u); print u } }' "$f"
        done
        cat /etc/apt/sources.list.d/*.list 2>/dev/null | awk '$1 == "deb" && $3 == "bookworm" {print $2}'
    } | head -n1
)"
[ -n "$mirror" ] || skip "apt names no mirror for bookworm"
mirror_host="$(sed -E 's|^[a-z]+://([^/:]+).*|\1|' <<<"$mirror")"
port=80
[[ "$mirror" == https:* ]] && port=443
timeout 10 bash -c "exec 3<>/dev/tcp/$mirror_host/$port" 2>/dev/null ||
    skip "the mirror $mirror cannot be reached"
security="$(sed 's|/debian/*$|/debian-security|' <<<"$mirror")"
sources=("deb $mirror bookworm main" "deb $mirror bookworm-updates main")
[ "$security" != "$mirror" ] && sources+=("deb $security bookworm-security main")

# The cached base root, made again when missing or made from other sources.
mkdir -p "$cache/archives/partial"
tarball="$cache/bookworm-apt.tar"
stamp="$(printf '%s\n' "${sources[@]}")"
exec 9>"$cache/lock"
flock -w 600 9 || fail "another run holds $cache/lock"
if [ ! -f "$tarball" ] || [ "$(cat "$tarball.sources" 2>/dev/null)" != "$stamp" ]; then
    started=$SECONDS
    log="$cache/mmdebstrap.log"
    if ! timeout 900 mmdebstrap --variant=apt --mode=root bookworm "$cache/bookworm-apt.new.tar" "${sources[@]}" >"$log" 2>&1; then
        grep -qiE 'could not resolve|failed to fetch|temporary failure|connection' "$log" &&
            skip "mmdebstrap cannot reach $mirror: $(tail -n3 "$log")"
        fail "mmdebstrap: $(tail -n20 "$log")"
    fi
    mv "$cache/bookworm-apt.new.tar" "$tarball"
    printf '%s\n' "$stamp" >"$tarball.sources"
    echo "base root made in $((SECONDS - started)) s (cold)"
else
    echo "base root from the cache $tarball"
fi

work="$(mktemp -d /var/tmp/pellory-installed.XXXXXX)"
root="$work/root"
pids=()
track() { pids+=("$1"); }
cleanup() {
    for pid in "${pids[@]}"; do
        kill "$pid" 2>/dev/null
    done
    for pid in "${pids[@]}"; do
        wait "$pid" 2>/dev/null
    done
    for mount in "$root/var/cache/apt/archives" "$root/tmp/.X11-unix" "$root/tmp/pulse" "$root/dev/pts" "$root/dev" \
        "$root/proc" "$root/sys"; do
        mountpoint -q "$mount" 2>/dev/null && umount -l "$mount"
    done
    # Only what this run unpacked, never a mounted file system.
    rm -rf --one-file-system "$work"
}
trap cleanup EXIT
trap 'exit 143' TERM

started=$SECONDS
mkdir -p "$root"
tar -xf "$tarball" -C "$root" || fail "cannot unpack $tarball"
mount -t proc proc "$root/proc" && mount --bind /dev "$root/dev" && mount --bind /dev/pts "$root/dev/pts" &&
    mount -t sysfs -o ro sysfs "$root/sys" || fail "cannot mount into the root"
mkdir -p "$root/var/cache/apt/archives"
mount --bind "$cache/archives" "$root/var/cache/apt/archives" || fail "cannot mount apt's downloads"
cp -L /etc/resolv.conf "$root/etc/resolv.conf" 2>/dev/null
echo "root unpacked in $((SECONDS - started)) s"

in_root() { chroot "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin:/usr/games \
    DEBIAN_FRONTEND=noninteractive LC_ALL=C.UTF-8 "$@"; }
apt_log="$work/apt.log"
started=$SECONDS
# Downloaded packages stay in the cache for the next run.
in_root apt-get -o APT::Keep-Downloaded-Packages=true update >"$apt_log" 2>&1 ||
    fail "apt-get update: $(tail -n5 "$apt_log")"
# What the test itself uses: the manual page reader.
in_root apt-get -o APT::Keep-Downloaded-Packages=true install -y -q man-db >>"$apt_log" 2>&1 ||
    fail "apt-get install man-db: $(tail -n5 "$apt_log")"
cp "$deb" "$root/tmp/pellory.deb"
# As a player installs it: apt fetches what it depends on and recommends.
in_root apt-get -o APT::Keep-Downloaded-Packages=true install -y -q /tmp/pellory.deb >>"$apt_log" 2>&1 ||
    fail "apt-get install the package: $(tail -n20 "$apt_log")"
echo "package and its dependencies installed in $((SECONDS - started)) s"
grep -iE '^(W|E):|warning' "$apt_log" | grep -v "root privileges" | sed 's/^/apt: /'

files="$(in_root dpkg -L pellory)" || fail "dpkg -L pellory"
program=/usr/games/pellory
grep -qxF "$program" <<<"$files" || fail "the package has no $program: $files"

# The capability, granted by the postinst (or by its trigger, when setcap came after it).
caps="$(in_root getcap "$program")" || fail "getcap: $caps"
[[ "$caps" == *"cap_net_bind_service=ep"* ]] || fail "the postinst granted no capability: '$caps'"

# A player of their own, and a desktop outside the root whose display socket the root sees.
in_root useradd -m -s /bin/bash player || fail "useradd"
# shellcheck source-path=SCRIPTDIR source=../common/private_desktop.sh
source "$here/../common/private_desktop.sh"
start_private_desktop 1280x800x24 || fail "$desktop_trouble"
mkdir -p "$root/tmp/.X11-unix"
mount --bind /tmp/.X11-unix "$root/tmp/.X11-unix" || fail "cannot mount the display's socket"
in_root install -d -o player -g player -m 700 /tmp/player-runtime

# The program runs in a network namespace with loopback alone: hosting asks for the home router,
# and its questions must stay on this machine.
in_root runuser -u player -- man -P cat pellory >"$work/man.txt" 2>"$work/man.err" ||
    fail "man pellory: $(cat "$work/man.err")"
grep -qF "PELLORY(6)" "$work/man.txt" && grep -qF "setcap cap_net_bind_service=+ep $program" "$work/man.txt" ||
    fail "man pellory shows: $(head -n20 "$work/man.txt")"

wait_until() { # seconds command...
    local deadline=$((SECONDS + $1))
    shift
    until "$@"; do
        [ $SECONDS -lt $deadline ] || return 1
        sleep 0.2
    done
}

# An audio server of the test's own outside the root, with a null sink the partner records; its
# socket is shown to the root as the display's is. The recorder needs numpy, which Debian
# installs for its own python3.
py=python3
[ ! -x /usr/bin/python3 ] || py=/usr/bin/python3
"$py" -c 'import numpy' 2>/dev/null || fail "python3-numpy is missing (scripts/setup.sh installs it)"
audio="$work/audio"
mkdir -p "$audio/pulse"
XDG_RUNTIME_DIR="$audio" PULSE_RUNTIME_PATH="$audio/pulse" HOME="$audio" DBUS_SESSION_BUS_ADDRESS='' \
    pulseaudio --system=false -n --daemonize=no --exit-idle-time=-1 --use-pid-file=no \
    --disallow-exit --disallow-module-loading \
    -L "module-null-sink sink_name=lab rate=44100 channels=2" \
    -L "module-native-protocol-unix auth-anonymous=1 socket=$audio/pulse/native" \
    >"$work/pulseaudio.log" 2>&1 &
track $!
wait_until 10 test -S "$audio/pulse/native" || fail "no audio server: $(cat "$work/pulseaudio.log")"
# The server keeps its folder to itself; the player in the root must reach the socket in it.
chmod 755 "$audio/pulse" && chmod 777 "$audio/pulse/native"
mkdir -p "$root/tmp/pulse"
mount --bind "$audio/pulse" "$root/tmp/pulse" || fail "cannot mount the audio server's socket"

unshare --net /bin/sh -c "ip link set lo up && exec chroot '$root' /usr/bin/env -i \
    PATH=/usr/sbin:/usr/bin:/sbin:/bin:/usr/games DISPLAY=$DISPLAY QT_QPA_PLATFORM=xcb LANG=C.UTF-8 \
    runuser -u player -- /usr/bin/env XDG_RUNTIME_DIR=/tmp/player-runtime HOME=/home/player \
    PULSE_SERVER=unix:/tmp/pulse/native sh -c 'cd \$HOME && exec $program'" >"$work/program.log" 2>&1 &
track $!
deadline=$((SECONDS + 30))
pid=""
while [ -z "$pid" ] && [ $SECONDS -lt $deadline ]; do
    pid="$(pgrep -u "$(chroot "$root" id -u player)" -x pellory | head -n1)"
    sleep 0.2
done
[ -n "$pid" ] || fail "the program did not start: $(cat "$work/program.log")"
track "$pid"
[ "$(stat -c %U "/proc/$pid")" != root ] || fail "the program runs as root"
window_shown() { xdotool search --all --onlyvisible --pid "$pid" --name '^Pellory' >/dev/null 2>&1; }
wait_until 30 window_shown || fail "no window appeared: $(cat "$work/program.log")"
window="$(xdotool search --all --onlyvisible --pid "$pid" --name '^Pellory' | head -n1)"
echo "window '$(xdotool getwindowname "$window")' of the installed program, run by player"

# File > Host a Game..., Yes: hosting on port 123 loads the sound engine and asks for a router.
xdotool windowactivate --sync "$window" 2>/dev/null || xdotool windowfocus --sync "$window"
sleep 0.3
xdotool key ctrl+h
dialog_shown() { xdotool search --all --onlyvisible --pid "$pid" --name '^Host a Game$' >/dev/null 2>&1; }
wait_until 10 dialog_shown || fail "no Host a Game dialog: $(cat "$work/program.log")"
dialog="$(xdotool search --all --onlyvisible --pid "$pid" --name '^Host a Game$' | head -n1)"
xdotool windowfocus --sync "$dialog"
sleep 0.3
xdotool key Return
# Listening on 123 (0x007B) as an ordinary user is what the capability gives.
listening() { awk 'NR > 1 && $2 ~ /:007B$/ && $4 == "0A"' "/proc/$pid/net/tcp" "/proc/$pid/net/tcp6" | grep -q .; }
wait_until 10 listening || fail "the program does not listen on port 123: $(cat "$work/program.log")"
modules_loaded() {
    grep -q "/usr/lib/x86_64-linux-gnu/pellory/pellory-sound.so" "/proc/$pid/maps" &&
        grep -q "/usr/lib/x86_64-linux-gnu/pellory/pellory-router.so" "/proc/$pid/maps"
}
wait_until 15 modules_loaded ||
    fail "the modules were not both loaded: $(grep -o '/[^ ]*pellory[^ ]*\.so' "/proc/$pid/maps" | sort -u) $(cat "$work/program.log")"
echo "hosting on port 123 as player; loaded: $(grep -o '/usr/lib/[^ ]*pellory/[^ ]*\.so' "/proc/$pid/maps" | sort -u | xargs)"

# A partner joins in the program's own network namespace and shares bell.wav. The player has no
# sounds folder of their own, in the home or the working folder: only the installed one has it.
installed_bell="$root/usr/share/pellory/sounds/bell.wav"
[ -f "$installed_bell" ] || fail "the package installed no $installed_bell"
[ ! -e "$root/home/player/sounds" ] && [ ! -e "$root/home/player/.local/share/Pellory/sounds" ] ||
    fail "the player has a sounds folder of their own before the test"
recordings="$build/installed-package"
mkdir -p "$recordings"
nsenter --net="/proc/$pid/ns/net" /usr/bin/env PULSE_SERVER="unix:$audio/pulse/native" \
    timeout 60 "$py" "$here/shared_sound_partner.py" 123 "$installed_bell" "$recordings" \
    >"$work/partner.out" 2>&1 ||
    fail "the shared sound (the recording is $recordings/shared-sound.wav): $(cat "$work/partner.out") $(cat "$work/program.log")"
cat "$work/partner.out"
kill "$pid"
wait_until 10 sh -c "! kill -0 $pid 2>/dev/null" || kill -9 "$pid"

# Purged, it leaves none of its files, nor dpkg's records of it.
in_root apt-get purge -y -q pellory >>"$apt_log" 2>&1 || fail "apt-get purge: $(tail -n5 "$apt_log")"
left=()
while read -r path; do
    [ -n "$path" ] || continue
    if [ -e "$root$path" ] && ! [ -d "$root$path" ]; then
        left+=("$path")
    elif [ -d "$root$path" ] && [[ "$path" == */pellory ]]; then
        left+=("$path/")
    fi
done <<<"$files"
for record in "$root"/var/lib/dpkg/info/pellory.*; do
    [ -e "$record" ] && left+=("${record#"$root"}")
done
[ ${#left[@]} -eq 0 ] || fail "left after purge: ${left[*]}"
in_root dpkg-query -W -f='${Status}' pellory 2>/dev/null | grep -q installed &&
    fail "dpkg still knows pellory: $(in_root dpkg-query -W -f='${Status}' pellory)"
in_root apt-get autoclean -q >/dev/null 2>&1
echo "installed, hosted as an ordinary user on port 123 with both modules, the installed bell heard at the partner's share, man page read, purged clean"
