#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds Qt 6.4.2 and GoogleTest for 64-bit Windows (mingw-w64) from Debian's own source packages,
# once per machine, into a cache outside the clone:
#   /var/cache/pellory/qt-6.4.2-mingw-<hash of this script, the toolchain file and the patches>
# Debian ships no Windows Qt, so this is what a Windows build of Pellory links against.
#
#   build-qt.sh                 installs the cross toolchain (through sudo when not root) and
#                               builds what is missing
#   build-qt.sh --print-prefix  prints the cache folder and exits (nothing installed or built)
#
# Safe to run again: when the cache is complete it only checks the packages and exits. A run that
# stopped half-way resumes at the step it stopped in. Every step is logged with its wall and CPU
# time to stdout and to <cache>/build.log; each step's own output goes to <cache>/logs/.
#   PELLORY_CACHE      the cache root (default /var/cache/pellory)
#   PELLORY_QT_JOBS    parallel compile jobs (default: every core)
set -euo pipefail

# The whole script is read before it starts, so that editing it during an hour-long build cannot
# change what the running build does next.
{
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
qt_version=6.4.2
cache_root="${PELLORY_CACHE:-/var/cache/pellory}"
jobs="${PELLORY_QT_JOBS:-$(nproc)}"

# The cache is keyed on everything that decides what gets built.
shopt -s nullglob
key="$(cat "$here/build-qt.sh" "$here/mingw-w64-x86_64.cmake" "$here"/patches/*.patch |
    sha256sum | cut -c1-12)"
prefix="$cache_root/qt-$qt_version-mingw-$key"
work="$cache_root/work-$qt_version-mingw-$key"

if [ "${1:-}" = "--print-prefix" ]; then
    echo "$prefix"
    exit 0
fi

# Cross compiler and a native build of the same Qt version for the host tools (moc, rcc, uic, qsb).
# What runs the Windows programs (wine) is installed by what runs them: smoke/run.sh.
packages=(
    g++-mingw-w64-x86-64-posix cmake ninja-build dpkg-dev patch
    qt6-base-dev qt6-base-dev-tools qt6-shadertools-dev
)

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}\n' "$p" 2>/dev/null | grep -q '^install ok installed$'; then
        missing+=("$p")
    fi
done

log() {
    printf '%s %s\n' "$(date -u +%H:%M:%S)" "$*"
    if [ -d "$prefix" ]; then
        printf '%s %s\n' "$(date -u +%FT%TZ)" "$*" >>"$prefix/build.log"
    fi
}

# Runs one named step once: its output goes to logs/NAME.log, its times to the log. A step that
# failed shows the end of its output and stops the build; a rerun starts again at that step.
step() {
    local name="$1"
    shift
    if [ -e "$work/done-$name" ]; then
        return 0
    fi
    log "step $name: started"
    local start=$SECONDS status=0 times
    times="$(mktemp)"
    {
        TIMEFORMAT='%U %S'
        time ("$@" >"$prefix/logs/$name.log" 2>&1)
    } 2>"$times" || status=$?
    local wall=$((SECONDS - start))
    local cpu
    cpu="$(awk '{ printf "%.1f", ($1 + $2) / 60 }' "$times" 2>/dev/null || echo '?')"
    rm -f "$times"
    if [ "$status" -ne 0 ]; then
        tail -n 40 "$prefix/logs/$name.log" >&2
        log "step $name: FAILED (exit $status) after ${wall} s; see $prefix/logs/$name.log"
        exit 1
    fi
    log "step $name: done in ${wall} s wall, ${cpu} CPU-min"
    touch "$work/done-$name"
}

# Packages, apt's sources and the cache folder are the machine's: through sudo when not root.
sudo=()
if [ "$(id -u)" -ne 0 ]; then
    sudo=(sudo)
fi

install_packages() {
    "${sudo[@]}" apt-get update -q
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive \
        apt-get install -y -q --no-install-recommends "$@"
}

if [ -e "$prefix/complete" ]; then
    if [ "${#missing[@]}" -gt 0 ]; then
        install_packages "${missing[@]}"
    fi
    echo "Windows Qt is ready in $prefix"
    exit 0
fi

if ! mkdir -p "$cache_root" 2>/dev/null || ! [ -w "$cache_root" ]; then
    "${sudo[@]}" mkdir -p "$cache_root"
    "${sudo[@]}" chown "$(id -u):$(id -g)" "$cache_root"
fi
mkdir -p "$prefix/logs" "$work"
# One build at a time per key; a second caller waits for the first and then finds it complete.
exec 9>"$cache_root/.lock-$key"
if ! flock -n 9; then
    log "another build of $prefix is running; waiting for it"
    flock 9
fi
if [ -e "$prefix/complete" ]; then
    echo "Windows Qt is ready in $prefix"
    exit 0
fi

build_start=$SECONDS
log "building Qt $qt_version for Windows into $prefix with $jobs jobs on $(nproc) cores"

if [ "${#missing[@]}" -gt 0 ]; then
    step packages install_packages "${missing[@]}"
fi

# apt-get source needs deb-src entries for the Debian mirror apt already uses; ours go into a file
# of our own so the machine's files stay as they were.
add_sources() {
    local codename list=/etc/apt/sources.list.d/pellory-deb-src.sources
    codename="$(. /etc/os-release && echo "$VERSION_CODENAME")"
    if apt-cache showsrc qt6-base 2>/dev/null | grep -q "^Version: $qt_version"; then
        return 0
    fi
    # The stanzas (deb822) or lines (one-line form) that name the release itself, turned into
    # deb-src; third-party repositories with suites of their own are left out.
    {
        for f in /etc/apt/sources.list.d/*.sources; do
            [ -e "$f" ] && [ "$f" != "$list" ] || continue
            awk -v rel="$codename" '
                function flush() {
                    if (types ~ /(^| )deb( |$)/ && uris != "" && (" " suites " ") ~ (" " rel " ")) {
                        print "Types: deb-src"; print "URIs: " uris; print "Suites: " rel
                        print "Components: " comps
                        if (signed != "") print "Signed-By: " signed
                        print ""
                    }
                    types = uris = suites = comps = signed = ""
                }
                /^[ \t]*$/ { flush(); next }
                /^#/ { next }
                /^Types:/ { sub(/^Types:[ \t]*/, ""); types = $0 }
                /^URIs:/ { sub(/^URIs:[ \t]*/, ""); uris = $0 }
                /^Suites:/ { sub(/^Suites:[ \t]*/, ""); suites = $0 }
                /^Components:/ { sub(/^Components:[ \t]*/, ""); comps = $0 }
                /^Signed-By:/ { sub(/^Signed-By:[ \t]*/, ""); signed = $0 }
                END { flush() }
            ' "$f"
        done
        for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
            [ -e "$f" ] || continue
            awk -v rel="$codename" '
                $1 == "deb" {
                    opts = ""; i = 2
                    if ($2 ~ /^\[/) { while ($i !~ /\]$/) { opts = opts $i " "; i++ } opts = opts $i " "; i++ }
                    if ($(i + 1) != rel) next
                    comps = ""; for (j = i + 2; j <= NF; j++) comps = comps " " $j
                    print "Types: deb-src"; print "URIs: " $i; print "Suites: " rel
                    print "Components:" comps
                    if (match(opts, /signed-by=[^ \]]+/))
                        print "Signed-By: " substr(opts, RSTART + 10, RLENGTH - 10)
                    print ""
                }
            ' "$f"
        done
    } >"$work/deb-src.sources"
    if ! [ -s "$work/deb-src.sources" ]; then
        echo "no Debian $codename entry found in apt's sources" >&2
        return 1
    fi
    "${sudo[@]}" cp "$work/deb-src.sources" "$list"
    cat "$list"
    "${sudo[@]}" apt-get update -q
}
step deb-src add_sources

fetch_sources() {
    rm -rf "$work/src"
    mkdir -p "$work/src"
    cd "$work/src"
    # As root, apt hands the download to its unprivileged user, who must be able to write here.
    chmod 777 .
    apt-get source qt6-base qt6-multimedia
    ls -d qt6-base-$qt_version* qt6-multimedia-$qt_version*
    # Our fixes for building the Windows parts with mingw.
    cd "$work/src"/qt6-multimedia-$qt_version*/
    for p in "$here"/patches/qtmultimedia-*.patch; do
        echo "applying $(basename "$p")"
        patch -p1 --no-backup-if-mismatch <"$p"
    done
}
step sources fetch_sources

src_dir() { echo "$work"/src/"$1"-$qt_version*/; }

# The toolchain file is copied into the cache: Qt remembers its path for everything built later
# against this Qt, and the clone it came from may move.
mkdir -p "$prefix/share/pellory"
cp "$here/mingw-w64-x86_64.cmake" "$prefix/share/pellory/"
toolchain="$prefix/share/pellory/mingw-w64-x86_64.cmake"

# What Pellory links (Core, Gui, Widgets, Multimedia), Test for its tests, Network, which Qt
# Multimedia and the tests' own peers need, and Concurrent, whose headers the Windows media plugin
# uses; the Windows platform plugin and the native style.
# Everything else is left out to keep a first build on a small machine short: the Direct2D
# platform plugin (a second copy of the Windows one; Direct2D itself stays, as Qt 6.4 builds its
# DirectWrite font database only with it), TLS, the network status and TUIO plugins.
configure_qtbase() {
    rm -rf "$work/qtbase"
    mkdir -p "$work/qtbase"
    cd "$work/qtbase"
    "$(src_dir qt6-base)"/configure \
        -prefix "$prefix" -qt-host-path /usr -release -optimize-size -shared \
        -nomake examples -nomake tests -nomake benchmarks \
        -no-opengl -no-dbus -no-icu -no-glib -no-feature-vulkan -no-feature-tabletevent \
        -no-feature-sql -no-feature-printsupport -no-feature-xml \
        -no-feature-direct2d1_1 -no-feature-ssl -no-feature-networklistmanager \
        -no-feature-tuiotouch -no-feature-sctp \
        -qt-zlib -qt-libpng -qt-libjpeg -qt-freetype -qt-harfbuzz -qt-pcre -qt-doubleconversion \
        -- -G Ninja \
        -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
        -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
        -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DQT_BUILD_BENCHMARKS=OFF
}
step qtbase-configure configure_qtbase
step qtbase-build cmake --build "$work/qtbase" --parallel "$jobs"
step qtbase-install cmake --install "$work/qtbase"

# Later modules configure through the Windows Qt's own wrapper, which knows the toolchain, the
# host tools and the features chosen above.
module() {
    local name="$1" src="$2"
    shift 2
    rm -rf "${work:?}/$name"
    mkdir -p "$work/$name"
    cd "$work/$name"
    "$prefix/bin/qt-configure-module" "$src" -- -G Ninja "$@"
}

# Qt Multimedia with its Windows (Media Foundation) backend only. Its video shaders are baked by
# the host's qsb (qt6-shadertools-dev), so no Windows build of Qt Shader Tools is needed.
step qtmultimedia-configure module qtmultimedia "$(src_dir qt6-multimedia)" \
    -DFEATURE_ffmpeg=OFF -DFEATURE_gstreamer=OFF -DFEATURE_spatialaudio=OFF
step qtmultimedia-build cmake --build "$work/qtmultimedia" --parallel "$jobs"
step qtmultimedia-install cmake --install "$work/qtmultimedia"

# GoogleTest from Debian's source, static, for the Windows test programs (which use no gMock).
configure_gtest() {
    rm -rf "$work/googletest"
    cmake -S /usr/src/googletest -B "$work/googletest" -G Ninja \
        -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_GMOCK=OFF -DINSTALL_GTEST=ON
}
step googletest-configure configure_gtest
step googletest-build cmake --build "$work/googletest" --parallel "$jobs"
step googletest-install cmake --install "$work/googletest"

# The sources and object files are only needed again if this script changes, and then under
# another key: they go, and so do the leftovers of earlier keys.
finish() {
    rm -rf "$work"
    local old old_key
    for old in "$cache_root"/qt-*-mingw-* "$cache_root"/work-*-mingw-*; do
        old_key="${old##*-}"
        [ "$old_key" != "$key" ] || continue
        # Not while another checkout's build of that key is running.
        if (flock -n 8 || exit 1) 8>"$cache_root/.lock-$old_key"; then
            echo "removing $old"
            rm -rf "$old"
            rm -f "$cache_root/.lock-$old_key"
        fi
    done
}
log "build complete in $(((SECONDS - build_start) / 60)) min; the build folder held" \
    "$(du -sh "$work" | cut -f1), $prefix holds $(du -sh "$prefix" | cut -f1)"
touch "$prefix/complete"
finish
echo "Windows Qt is ready in $prefix"
exit 0
}
