#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The Windows package, from one command:
#   build-windows/package/Pellory-<version>-win64.zip        the program's folder, to unpack anywhere
#   build-windows/package/Pellory-<version>-win64-setup.exe  its installer (NSIS)
# It cross-builds the program first (build.sh, which builds the Windows Qt when its cache is
# missing). The folder holds pellory.exe, its modules, the Qt libraries and plugins they load, and
# the compiler's runtime: nothing is looked for elsewhere.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/../.." && pwd)"
build="${PELLORY_WINDOWS_BUILD:-$root/build-windows}"
version="$(sed -n 's/^project(Pellory VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")"
name="Pellory-$version-win64"
objdump=x86_64-w64-mingw32-objdump

for p in nsis g++-mingw-w64-x86-64-posix; do
    if ! dpkg-query -W -f='${Status}\n' "$p" 2>/dev/null | grep -q '^install ok installed$'; then
        sudo=()
        [ "$(id -u)" -eq 0 ] || sudo=(sudo)
        "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "$p"
    fi
done

PELLORY_WINDOWS_BUILD="$build" "$here/build.sh"
qt="$("$here/build-qt.sh" --print-prefix)"

package="$build/package"
stage="$package/$name"
rm -rf "$stage" "$package/$name.zip" "$package/$name-setup.exe"
mkdir -p "$stage"
cmake --install "$build" --prefix "$stage" >/dev/null
# Windows readers expect text files to say what they are.
mv "$stage/LICENSE" "$stage/LICENSE.txt"
mv "$stage/README.md" "$stage/README.txt"
mv "$stage/CHANGELOG.md" "$stage/CHANGELOG.txt"

# The plugins Qt loads: the platform, the native style, the Media Foundation back end.
for plugin in platforms/qwindows.dll styles/qwindowsvistastyle.dll multimedia/windowsmediaplugin.dll; do
    [ -e "$qt/plugins/$plugin" ] || {
        echo "no $plugin in $qt/plugins" >&2
        exit 1
    }
    mkdir -p "$stage/$(dirname "$plugin")"
    cp "$qt/plugins/$plugin" "$stage/$plugin"
done
# Qt looks for its plugins beside the program, not in the folder it was built for.
printf '[Paths]\nPrefix = .\nPlugins = .\n' >"$stage/qt.conf"

# Every library the program, its modules and the plugins need, found where it was built: the
# Windows Qt, then the compiler's runtime. Windows' own are left to Windows.
locate() { # dll name
    local candidate
    for candidate in "$qt/bin/$1" "$(x86_64-w64-mingw32-g++-posix -print-file-name="$1")"; do
        if [ -f "$candidate" ]; then
            echo "$candidate"
            return 0
        fi
    done
    return 1
}
queue=()
while IFS= read -r -d '' file; do
    queue+=("$file")
done < <(find "$stage" -name '*.exe' -print0 -o -name '*.dll' -print0)
while [ "${#queue[@]}" -gt 0 ]; do
    file=${queue[0]}
    queue=("${queue[@]:1}")
    while read -r dll; do
        [ -e "$stage/$dll" ] && continue
        if found="$(locate "$dll")"; then
            cp "$found" "$stage/$dll"
            queue+=("$stage/$dll")
        fi
    done < <("$objdump" -p "$file" | sed -n 's/^\s*DLL Name: //p')
done
x86_64-w64-mingw32-strip --strip-unneeded "$stage"/*.exe "$stage"/*.dll "$stage"/*/*.dll

(cd "$package" && python3 -m zipfile -c "$name.zip" "$name")

# The uninstaller removes exactly what was installed.
files="$package/uninstall-files.nsh"
(cd "$stage" && find . -type f | sed 's|^\./||; s|/|\\|g' | sort |
    sed 's|^|  Delete "$INSTDIR\\|; s|$|"|') >"$files"
(cd "$stage" && find . -mindepth 1 -type d | sed 's|^\./||; s|/|\\|g' | sort -r |
    sed 's|^|  RMDir "$INSTDIR\\|; s|$|"|') >>"$files"
makensis -V2 -DSTAGE="$stage" -DFILES="$files" -DVERSION="$version" \
    -DOUTFILE="$package/$name-setup.exe" "$root/packaging/windows/pellory.nsi"
ls -l "$package/$name.zip" "$package/$name-setup.exe"
