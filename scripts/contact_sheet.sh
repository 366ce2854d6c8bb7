#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Writes BUILD_DIR/contact_sheet.png: every numbered picture of the resource catalogue and every
# glyph, at natural size and at three times that size, labelled by number or name.
#
# Needs ImageMagick (`montage`, `convert`; Debian package imagemagick) and a build that has drawn
# the catalogue (ninja -C BUILD_DIR pellory_resources).
set -eu

if [ $# -ne 1 ]; then
    echo "usage: $0 BUILD_DIR" >&2
    exit 2
fi
build=$1
art="$build/resources"
if ! command -v montage >/dev/null 2>&1 || ! command -v convert >/dev/null 2>&1; then
    echo "$0: needs ImageMagick (montage, convert): apt-get install imagemagick" >&2
    exit 1
fi
if [ ! -f "$art/1000.bmp" ]; then
    echo "$0: no catalogue in $art; build the pellory_resources target first" >&2
    exit 1
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

pictures=""
for n in $(seq 1000 1062); do pictures="$pictures $art/$n.bmp"; done
pictures="$pictures $art/1068.ico"
glyphs=$(ls "$art"/glyph-*.png)

# Labels are the file names without folder and suffix; transparent areas show on light grey.
sheet() { # output scale files...
    out=$1
    scale=$2
    shift 2
    montage -background '#d8d8d8' -label '%t' -pointsize 10 "$@" \
        -filter point -resize "${scale}00%" \
        -tile 13x -geometry +4+4 "$out"
}

sheet "$work/natural.png" 1 $pictures $glyphs
sheet "$work/cards3.png" 3 $(for n in $(seq 1000 1051); do echo "$art/$n.bmp"; done)
sheet "$work/other3.png" 3 $(for n in $(seq 1052 1062); do echo "$art/$n.bmp"; done) "$art/1068.ico"
sheet "$work/glyphs3.png" 3 $glyphs

convert -background white "$work/natural.png" "$work/cards3.png" "$work/other3.png" \
    "$work/glyphs3.png" -gravity center -append +repage "$build/contact_sheet.png"
echo "$build/contact_sheet.png"
