// SPDX-License-Identifier: GPL-3.0-or-later
#include "image_files.h"

#include "little_endian.h"

#include <QByteArray>
#include <QFile>

namespace artgen {
namespace {

// Encodes images as palette-based BMP and ICO files, builds the palettes they use, and dumps raw
// pixels to a file. The bitmap and icon writers both go through one routine that emits the info
// header, colour table and pixel rows, mapping each pixel to its closest palette entry. Each
// writer builds the whole file in memory first, because sizes and offsets precede the data they
// describe, and then writes it in one go.
QRgb blend(QRgb a, QRgb b, double t) {
    auto mix = [t](int x, int y) { return static_cast<int>(x + (y - x) * t + 0.5); };
    return qRgb(mix(qRed(a), qRed(b)), mix(qGreen(a), qGreen(b)), mix(qBlue(a), qBlue(b)));
}

// Rows are padded to a multiple of 4 bytes, as DIBs require: 100 pixels at 4 bits are 400 bits,
// which needs 13 words, so 52 bytes.
int rowBytes(int width, int bitsPerPixel) {
    return ((width * bitsPerPixel + 31) / 32) * 4;
}

// BITMAPINFOHEADER, the colour table and the pixel rows, bottom row first.
void appendDib(QByteArray& out, const QImage& image, const Palette& palette, int bitsPerPixel,
               int headerHeight) {
    const int w = image.width();
    const int h = image.height();
    const int stride = rowBytes(w, bitsPerPixel);
    put32(out, 40);
    put32(out, static_cast<quint32>(w));
    put32(out, static_cast<quint32>(headerHeight));
    put16(out, 1);
    put16(out, static_cast<quint16>(bitsPerPixel));
    put32(out, 0); // BI_RGB: uncompressed
    put32(out, static_cast<quint32>(stride * h));
    put32(out, 2835); // 72 dpi
    put32(out, 2835);
    put32(out, static_cast<quint32>(palette.size()));
    put32(out, 0);
    // Colour table entries are stored blue, green, red, then a zero byte.
    for (QRgb c : palette) {
        out.append(static_cast<char>(qBlue(c)));
        out.append(static_cast<char>(qGreen(c)));
        out.append(static_cast<char>(qRed(c)));
        out.append('\0');
    }
    const QImage src = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = h - 1; y >= 0; --y) {
        QByteArray row(stride, '\0');
        const auto* line = reinterpret_cast<const QRgb*>(src.constScanLine(y));
        for (int x = 0; x < w; ++x) {
            const int index = nearestIndex(palette, line[x]);
            if (bitsPerPixel == 8) {
                row[x] = static_cast<char>(index);
            } else {
                // The left pixel of each pair takes the high half: x = 5 lands in the low half of
                // byte 2.
                const int shift = (x % 2 == 0) ? 4 : 0;
                row[x / 2] = static_cast<char>(row[x / 2] | (index << shift));
            }
        }
        out.append(row);
    }
}

bool writeAll(const QString& path, const QByteArray& data) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return file.write(data) == data.size();
}

} // namespace

// Compares squared RGB distance and ignores alpha. The strict comparison lets the lowest index win
// a tie; an empty palette gives 0.
int nearestIndex(const Palette& palette, QRgb c) {
    int best = 0;
    int bestDistance = 1 << 30;
    for (int i = 0; i < palette.size(); ++i) {
        const int dr = qRed(c) - qRed(palette[i]);
        const int dg = qGreen(c) - qGreen(palette[i]);
        const int db = qBlue(c) - qBlue(palette[i]);
        const int d = dr * dr + dg * dg + db * db;
        if (d < bestDistance) {
            bestDistance = d;
            best = i;
        }
    }
    return best;
}

// Returns exactly size entries. Keys come first in their given order, so keys[0] stays at index 0;
// duplicates and surplus keys are dropped.
Palette blendPalette(const QVector<QRgb>& keys, int size) {
    Palette palette;
    auto add = [&](QRgb c) {
        if (palette.size() < size && !palette.contains(c))
            palette.append(c);
    };
    for (QRgb k : keys)
        add(k);
    // More blend steps each round until the palette is full; the rounds are fixed, so the result
    // only depends on the keys.
    for (int steps = 2; palette.size() < size && steps < 256; steps *= 2) {
        // The first key is blended with every other key before neighbours are blended. Doubling
        // the steps revisits old points (2/4 is 1/2 again), which add() skips.
        for (int i = 1; i < keys.size(); ++i)
            for (int s = 1; s < steps; ++s)
                add(blend(keys[0], keys[i], static_cast<double>(s) / steps));
        // Starts at 1 because the pair of keys 0 and 1 was covered by the loop above.
        for (int i = 1; i + 1 < keys.size(); ++i)
            for (int s = 1; s < steps; ++s)
                add(blend(keys[i], keys[i + 1], static_cast<double>(s) / steps));
    }
    for (int g = 0; palette.size() < size; ++g)
        palette.append(qRgb(g % 256, g % 256, g % 256)); // padding, only when keys are too few
    return palette;
}

bool writeBitmap(const QString& path, const QImage& image, const Palette& palette,
                 int bitsPerPixel) {
    QByteArray dib;
    appendDib(dib, image, palette, bitsPerPixel, image.height());
    QByteArray file;
    file.append("BM", 2);
    put32(file, static_cast<quint32>(14 + dib.size()));
    put32(file, 0);
    // Offset of the pixel rows: with 16 colours, 14 + 40 + 64 = 118.
    put32(file, static_cast<quint32>(14 + 40 + 4 * palette.size()));
    file.append(dib);
    return writeAll(path, file);
}

// Needs a non-empty palette of at most 16 colours. Alpha becomes a one-bit mask: below 128 is
// transparent, the rest opaque.
bool writeIcon(const QString& path, const QImage& image, const Palette& palette) {
    const int w = image.width();
    const int h = image.height();
    const QImage src = image.convertToFormat(QImage::Format_ARGB32);
    // Transparent pixels carry colour index 0 (black) in the colour bits, as the format expects.
    QImage colours = src.copy();
    // Only the copy is recoloured; src keeps its alpha for the mask below.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (qAlpha(src.pixel(x, y)) < 128)
                colours.setPixel(x, y, palette[0]);

    QByteArray dib;
    appendDib(dib, colours, palette, 4, 2 * h); // height counts the colour bits and the mask
    const int maskStride = rowBytes(w, 1);
    // The mask follows the colour rows, also bottom row first. A set bit means transparent,
    // leftmost pixel in the top bit: x = 10 sets 0x20 in byte 1.
    for (int y = h - 1; y >= 0; --y) {
        QByteArray row(maskStride, '\0');
        for (int x = 0; x < w; ++x)
            if (qAlpha(src.pixel(x, y)) < 128)
                row[x / 8] = static_cast<char>(row[x / 8] | (0x80 >> (x % 8)));
        dib.append(row);
    }

    QByteArray file;
    put16(file, 0);
    put16(file, 1); // icon
    put16(file, 1); // one image
    // Each dimension has a single byte; 256 wraps to 0, which the format reads as 256.
    file.append(static_cast<char>(w));
    file.append(static_cast<char>(h));
    file.append(static_cast<char>(16)); // colours
    file.append('\0');
    put16(file, 1);
    put16(file, 4);
    put32(file, static_cast<quint32>(dib.size()));
    // The data starts right after the 6-byte header and the one 16-byte directory entry.
    put32(file, 6 + 16);
    file.append(dib);
    return writeAll(path, file);
}

// Each image is its width, its height and then its rows from the top, without padding or an image
// count, so a reader finds the next image from the dimensions.
bool writeDecoded(const QString& path, const QList<QImage>& images) {
    QByteArray file;
    for (const QImage& image : images) {
        const QImage pixels = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        put32(file, static_cast<quint32>(pixels.width()));
        put32(file, static_cast<quint32>(pixels.height()));
        for (int y = 0; y < pixels.height(); ++y)
            file.append(reinterpret_cast<const char*>(pixels.constScanLine(y)),
                        static_cast<qsizetype>(pixels.width()) * 4);
    }
    return writeAll(path, file);
}

} // namespace artgen
