// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Writers for the classic Windows picture formats the catalogue holds: uncompressed bitmaps with
// a colour table and icons with an AND mask. Pictures are drawn in full colour and mapped to the
// nearest entry of a fixed palette here, so every file is the same on every build.

#include <QColor>
#include <QImage>
#include <QList>
#include <QString>
#include <QVector>

namespace artgen {

using Palette = QVector<QRgb>;

// Index of the palette entry closest to c (squared distance in RGB).
int nearestIndex(const Palette& palette, QRgb c);

// A palette of exactly `size` entries: the key colours first, then blends between the first key
// colour (the background) and each other key, then between neighbouring keys, until full.
Palette blendPalette(const QVector<QRgb>& keys, int size);

// Writes `image` as an uncompressed bitmap of `bitsPerPixel` (4 or 8) with `palette` as its
// colour table (at most 16 entries for 4 bits, 256 for 8). Returns false on an I/O error.
bool writeBitmap(const QString& path, const QImage& image, const Palette& palette,
                 int bitsPerPixel);

// Writes a one-image icon of 16 colours: the colour bits from `image` mapped to `palette`, and the
// AND mask set where `image` is less than half opaque.
bool writeIcon(const QString& path, const QImage& image, const Palette& palette);

// Pictures as the program shows them, decoded ahead: for each, its width and height (32 bits,
// little-endian) and then its pixels as premultiplied ARGB32 words of this machine, row by row.
// The program wraps them without decoding anything (window_icon.h).
bool writeDecoded(const QString& path, const QList<QImage>& images);

} // namespace artgen
