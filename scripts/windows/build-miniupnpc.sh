#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds miniupnpc (which parses the router's XML for the Windows router module) for 64-bit
# Windows from Debian's own source package, static, once per machine, into
#   /var/cache/pellory/miniupnpc-<version>-mingw-<hash of this script and the toolchain file>
# It needs apt's deb-src entries, which build-qt.sh adds; it takes a few seconds.
#   build-miniupnpc.sh                 builds what is missing
#   build-miniupnpc.sh --print-prefix  prints the cache folder and exits
set -euo pipefail
{
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
version=2.2.4
cache_root="${PELLORY_CACHE:-/var/cache/pellory}"
key="$(cat "$here/build-miniupnpc.sh" "$here/mingw-w64-x86_64.cmake" | sha256sum | cut -c1-12)"
prefix="$cache_root/miniupnpc-$version-mingw-$key"

if [ "${1:-}" = "--print-prefix" ]; then
    echo "$prefix"
    exit 0
fi
if [ -e "$prefix/complete" ]; then
    echo "Windows miniupnpc is ready in $prefix"
    exit 0
fi
sudo=()
if [ "$(id -u)" -ne 0 ]; then
    sudo=(sudo)
fi
if ! mkdir -p "$cache_root" 2>/dev/null || ! [ -w "$cache_root" ]; then
    "${sudo[@]}" mkdir -p "$cache_root"
    "${sudo[@]}" chown "$(id -u):$(id -g)" "$cache_root"
fi
exec 9>"$cache_root/.lock-miniupnpc-$key"
flock 9
if [ -e "$prefix/complete" ]; then
    echo "Windows miniupnpc is ready in $prefix"
    exit 0
fi
start=$SECONDS
work="$(mktemp -d "$cache_root/work-miniupnpc-XXXXXX")"
trap 'rm -rf "$work"' EXIT
cd "$work"
# As root, apt hands the download to its unprivileged user, who must be able to write here.
chmod 777 .
apt-get source "miniupnpc=$version-1" >"$work/source.log" 2>&1 || {
    tail -n 20 "$work/source.log" >&2
    exit 1
}
rm -rf "$prefix"
cmake -S "$work/miniupnpc-$version" -B "$work/build" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$here/mingw-w64-x86_64.cmake" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DUPNPC_BUILD_SHARED=OFF -DUPNPC_BUILD_TESTS=OFF \
    -DUPNPC_BUILD_SAMPLE=OFF >"$work/build.log" 2>&1 &&
    cmake --build "$work/build" >>"$work/build.log" 2>&1 &&
    cmake --install "$work/build" >>"$work/build.log" 2>&1 || {
    tail -n 40 "$work/build.log" >&2
    exit 1
}
touch "$prefix/complete"
echo "Windows miniupnpc is ready in $prefix ($((SECONDS - start)) s)"
exit 0
}
