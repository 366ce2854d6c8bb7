#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what is missing on a Debian 12 machine and builds into build/.
#   setup.sh            what the test suite needs, and everything built (tests included)
#   setup.sh --run      only what building and running the program needs, and only the program
# Safe to run again: packages already present are not touched, and the build is incremental.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${PELLORY_BUILD:-$here/build}"
mode=test
if [ "${1:-}" = "--run" ]; then
    mode=run
fi

# Building and running the program.
run_packages=(
    g++ cmake ninja-build pkg-config
    qt6-base-dev qt6-multimedia-dev qt6-qpa-plugins qt6-wayland libgl-dev libxcb1-dev
    libminiupnpc-dev
    fonts-comic-neue fonts-liberation fonts-dejavu-core
)

# The test suite and its labs, on top of the above.
test_packages=(
    libgtest-dev
    xvfb xdotool x11-utils x11-apps imagemagick libx11-dev python3
    openbox iproute2 nftables
    dbus at-spi2-core python3-pyatspi
    clang libclang-rt-14-dev clang-format
    pulseaudio pulseaudio-utils sox python3-numpy
    desktop-file-utils appstream man-db dpkg-dev fakeroot file librsvg2-bin
    # The network lab: namespaces, a delayed link, loss, a window manager, a screen reader's bus.
    iproute2 iputils-ping vde2 nftables tcpdump openbox xclip dbus at-spi2-core python3-pyatspi
    python3-xlib
    # The desktops lab: native Wayland under weston (headless) and KWin's virtual session.
    weston kwin-wayland
    # The Debian package: Debian's own judge and hardening check, a fresh Debian root to install
    # it into, and the capability tools its postinst and the test use.
    lintian devscripts mmdebstrap libcap2-bin binutils
    # The Windows lab: the cross compiler, wine (with GStreamer's base plugins for its audio
    # resampler) and NSIS for the installer; the Windows Qt itself is scripts/windows/build-qt.sh's.
    g++-mingw-w64-x86-64-posix wine wine64 fonts-wine gstreamer1.0-plugins-base nsis unzip
)

packages=("${run_packages[@]}")
if [ "$mode" = test ]; then
    packages+=("${test_packages[@]}")
fi

missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$package")
    fi
done

if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    sudo=""
    if [ "$(id -u)" -ne 0 ]; then
        sudo="sudo"
    fi
    export DEBIAN_FRONTEND=noninteractive
    $sudo apt-get update -q
    $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

if [ "$mode" = run ]; then
    # Playing needs the program alone: no tests, no benchmarks.
    cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE="${PELLORY_BUILD_TYPE:-RelWithDebInfo}" \
        -DPELLORY_TESTS=OFF ${PELLORY_CMAKE_ARGS:-} >/dev/null
    cmake --build "$build" --parallel "$(nproc)" --target pellory
else
    cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE="${PELLORY_BUILD_TYPE:-RelWithDebInfo}" \
        -DPELLORY_TESTS=ON -DPELLORY_WERROR=ON ${PELLORY_CMAKE_ARGS:-} >/dev/null
    cmake --build "$build" --parallel "$(nproc)"
fi
