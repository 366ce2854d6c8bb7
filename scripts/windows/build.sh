#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Cross-builds Pellory for 64-bit Windows into build-windows/ (or $PELLORY_WINDOWS_BUILD):
#   build.sh           the program and its modules
#   build.sh --tests   also its unit and window tests (under wine they take three times as long)
# It builds the Windows Qt and miniupnpc first when their caches are missing (build-qt.sh,
# build-miniupnpc.sh), and the resource generator natively in build-windows/host, since it runs
# at build time.
#   PELLORY_JOBS   parallel compile jobs (default 3)
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/../.." && pwd)"
build="${PELLORY_WINDOWS_BUILD:-$root/build-windows}"
jobs="${PELLORY_JOBS:-3}"
# Without --tests a build folder keeps what it was configured with; a new one builds no tests.
tests=()
if [ "${1:-}" = "--tests" ]; then
    tests=(-DPELLORY_TESTS=ON)
elif ! [ -e "$build/CMakeCache.txt" ]; then
    tests=(-DPELLORY_TESTS=OFF)
fi

PELLORY_QT_JOBS="${PELLORY_QT_JOBS:-$jobs}" "$here/build-qt.sh"
"$here/build-miniupnpc.sh"
qt="$("$here/build-qt.sh" --print-prefix)"
miniupnpc="$("$here/build-miniupnpc.sh" --print-prefix)"

# The generator of the pictures and sounds, for this machine.
cmake -S "$root" -B "$build/host" -G Ninja -DCMAKE_BUILD_TYPE=Release -DPELLORY_TESTS=OFF \
    >"$build.host-configure.log" 2>&1 || {
    tail -n 30 "$build.host-configure.log" >&2
    exit 1
}
rm -f "$build.host-configure.log"
cmake --build "$build/host" --parallel "$jobs" --target pellory_artgen

cmake -S "$root" -B "$build" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$qt/lib/cmake/Qt6/qt.toolchain.cmake" \
    -DCMAKE_PREFIX_PATH="$qt" -Dminiupnpc_DIR="$miniupnpc/lib/cmake/miniupnpc" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" \
    -DPELLORY_ARTGEN="$build/host/src/resources/pellory_artgen" \
    "${tests[@]}" -DPELLORY_TEST_TIME_FACTOR=3 -DPELLORY_WERROR=ON
cmake --build "$build" --parallel "$jobs"
