// SPDX-License-Identifier: GPL-3.0-or-later
// Draws and synthesises every item of the resource catalogue into one folder, each file named by
// its number (glyphs by name). Run by the build; the output depends only on this code and the
// fonts it names.

#include "art.h"
#include "image_files.h"
#include "wave_file.h"

#include "resources/catalogue.h"

#include <cstdio>
#include <QDir>
#include <QFile>
#include <QGuiApplication>

namespace {

namespace catalogue = pellory::catalogue;
using artgen::Palette;

// The faces need few colours: white, the inks, and the steps the edges of shapes blend through.
Palette faceColours16() {
    return {qRgb(255, 255, 255), qRgb(0, 0, 0),       qRgb(24, 24, 24),    qRgb(204, 0, 0),
            artgen::tableGreen,  qRgb(64, 64, 64),    qRgb(128, 128, 128), qRgb(192, 192, 192),
            qRgb(228, 228, 228), qRgb(240, 180, 180), qRgb(226, 96, 96),   qRgb(110, 0, 0),
            qRgb(128, 192, 128), qRgb(0, 64, 0),      qRgb(96, 96, 96),    qRgb(160, 160, 160)};
}

Palette faceColours256() {
    return artgen::blendPalette({qRgb(255, 255, 255), qRgb(24, 24, 24), qRgb(204, 0, 0),
                                 artgen::tableGreen, qRgb(128, 128, 128), qRgb(192, 192, 192),
                                 qRgb(0, 0, 0)},
                                256);
}

Palette backColours(int size) {
    return artgen::blendPalette({qRgb(255, 255, 255), qRgb(24, 24, 24), artgen::tableGreen,
                                 qRgb(32, 72, 200), qRgb(0, 0, 112), qRgb(0, 150, 64),
                                 qRgb(40, 176, 72)},
                                size);
}

Palette greys256() {
    Palette palette;
    for (int g = 0; g < 256; ++g)
        palette.append(qRgb(g, g, g));
    return palette;
}

Palette iconColours() {
    return {qRgb(0, 0, 0),       qRgb(128, 0, 0),   qRgb(0, 128, 0),   qRgb(128, 128, 0),
            qRgb(0, 0, 128),     qRgb(128, 0, 128), qRgb(0, 128, 128), qRgb(192, 192, 192),
            qRgb(128, 128, 128), qRgb(255, 0, 0),   qRgb(0, 255, 0),   qRgb(255, 255, 0),
            qRgb(0, 0, 255),     qRgb(255, 0, 255), qRgb(0, 255, 255), qRgb(255, 255, 255)};
}

bool fail(const QString& what) {
    std::fprintf(stderr, "artgen: cannot write %s\n", qPrintable(what));
    return false;
}

// The file of a picture at a scale: "1000.bmp" at 1x, "1000@2x.bmp" at 2x.
QString fileAt(const QDir& dir, const QString& base, int scale, const char* extension) {
    const QString suffix = scale == 1 ? QString() : QStringLiteral("@%1x").arg(scale);
    return dir.filePath(base + suffix + QLatin1Char('.') + QLatin1String(extension));
}

bool writePictures(const QDir& dir, int scale) {
    auto file = [&](int number) { return fileAt(dir, QString::number(number), scale, "bmp"); };
    for (int suit = 1; suit <= 4; ++suit) {
        for (int rank = 1; rank <= 13; ++rank) {
            const int number = catalogue::kCardFaceBase + 13 * (suit - 1) + rank;
            // The tens and the two of clubs carry the long colour table, the others the short one.
            const bool wide = rank == 10 || (suit == 3 && rank == 2);
            const QString path = file(number);
            if (!artgen::writeBitmap(path, artgen::cardFace(suit, rank, scale),
                                     wide ? faceColours256() : faceColours16(), 8))
                return fail(path);
        }
    }
    if (!artgen::writeBitmap(file(catalogue::kCardBack), artgen::cardBack(0, scale),
                             backColours(256), 8))
        return fail(file(catalogue::kCardBack));
    for (int edges = 1; edges <= 4; ++edges)
        if (!artgen::writeBitmap(file(catalogue::kDeckBase + edges), artgen::cardBack(edges, scale),
                                 backColours(16), 4))
            return fail(file(catalogue::kDeckBase + edges));
    for (int value = 1; value <= 6; ++value)
        if (!artgen::writeBitmap(file(catalogue::kDieFaceBase + value),
                                 artgen::dieFace(value, scale), greys256(), 8))
            return fail(file(catalogue::kDieFaceBase + value));
    for (const QString& name : artgen::glyphNames()) {
        const QString path = fileAt(dir, QStringLiteral("glyph-") + name, scale, "png");
        if (!artgen::glyph(name, scale).save(path, "PNG"))
            return fail(path);
    }
    return true;
}

bool writeAll(const QDir& dir) {
    for (int scale : artgen::scales)
        if (!writePictures(dir, scale))
            return false;

    struct Sound {
        int number;
        int bits;
        std::vector<double> (*make)();
    };
    const Sound sounds[] = {{catalogue::kDiceSound, 8, artgen::diceRattle},
                            {catalogue::kConnectSound, 16, artgen::sessionChime},
                            {catalogue::kCardSound, 8, artgen::cardSnap},
                            {catalogue::kShuffleSound, 8, artgen::deckRiffle}};
    for (const Sound& s : sounds) {
        const QString path = dir.filePath(QStringLiteral("%1.wav").arg(s.number));
        if (!artgen::writeWave(path, s.make(), s.bits))
            return fail(path);
    }

    // The sounds players share, in a folder of their own, as the package installs them.
    struct Shared {
        const char* name;
        std::vector<double> (*make)();
    };
    const Shared shared[] = {{"bell", artgen::handBell},
                             {"knock", artgen::doorKnock},
                             {"applause", artgen::applause},
                             {"fanfare", artgen::fanfare}};
    if (!dir.mkpath(QStringLiteral("sounds")))
        return fail(dir.filePath(QStringLiteral("sounds")));
    for (const Shared& s : shared) {
        const QString path =
            dir.filePath(QStringLiteral("sounds/%1.wav").arg(QLatin1String(s.name)));
        if (!artgen::writeWave(path, s.make(), 16))
            return fail(path);
    }

    const QString ico = dir.filePath(QStringLiteral("%1.ico").arg(catalogue::kProgramIcon));
    if (!artgen::writeIcon(ico, artgen::handshakeIcon(), iconColours()))
        return fail(ico);
    // The icon theme's sizes, each drawn at its size, and the outline they are drawn from.
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        const QString path = dir.filePath(QStringLiteral("icon-%1.png").arg(size));
        if (!artgen::handshakeIcon(size).save(path, "PNG"))
            return fail(path);
    }
    // The window's icon, decoded ahead from the files above as Qt's readers decode them: the
    // catalogue's 32 x 32 first, then the theme's sizes up to 128.
    QList<QImage> window{QImage(ico, "ICO")};
    for (int size : {16, 22, 24, 48, 64, 128})
        window.append(QImage(dir.filePath(QStringLiteral("icon-%1.png").arg(size)), "PNG"));
    const QString decoded = dir.filePath(QStringLiteral("window-icon.argb"));
    for (const QImage& image : window)
        if (image.isNull())
            return fail(decoded);
    if (!artgen::writeDecoded(decoded, window))
        return fail(decoded);
    QFile svg(dir.filePath(QStringLiteral("icon.svg")));
    const QByteArray outline = artgen::handshakeSvg();
    if (!svg.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        svg.write(outline) != outline.size())
        return fail(svg.fileName());
    return true;
}

} // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv); // text outlines need the font database
    if (argc != 2) {
        std::fprintf(stderr, "usage: artgen OUTPUT_FOLDER\n");
        return 2;
    }
    QDir dir(QString::fromLocal8Bit(argv[1]));
    if (!dir.mkpath(QStringLiteral(".")))
        return fail(dir.path()) ? 0 : 1;
    return writeAll(dir) ? 0 : 1;
}
