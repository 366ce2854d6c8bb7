// Draws and synthesises every item of the resource catalogue into one folder, each file named by
// its number (glyphs by name). Run by the build; the output depends only on this code and the
// fonts it names.

#include "art.h"
#include "image_files.h"
#include "wave_file.h"

#include <cstdio>
#include <QDir>
#include <QGuiApplication>

namespace {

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

bool writeAll(const QDir& dir) {
    auto file = [&](int number, const char* extension) {
        return dir.filePath(QString::number(number) + QLatin1Char('.') + QLatin1String(extension));
    };
    for (int suit = 1; suit <= 4; ++suit) {
        for (int rank = 1; rank <= 13; ++rank) {
            const int number = 999 + 13 * (suit - 1) + rank;
            // The tens and the two of clubs carry the long colour table, the others the short one.
            const bool wide = rank == 10 || (suit == 3 && rank == 2);
            const QString path = file(number, "bmp");
            if (!artgen::writeBitmap(path, artgen::cardFace(suit, rank),
                                     wide ? faceColours256() : faceColours16(), 8))
                return fail(path);
        }
    }
    if (!artgen::writeBitmap(file(1052, "bmp"), artgen::cardBack(0), backColours(256), 8))
        return fail(file(1052, "bmp"));
    for (int edges = 1; edges <= 4; ++edges)
        if (!artgen::writeBitmap(file(1052 + edges, "bmp"), artgen::cardBack(edges),
                                 backColours(16), 4))
            return fail(file(1052 + edges, "bmp"));
    for (int value = 1; value <= 6; ++value)
        if (!artgen::writeBitmap(file(1056 + value, "bmp"), artgen::dieFace(value), greys256(), 8))
            return fail(file(1056 + value, "bmp"));

    struct Sound {
        int number;
        int bits;
        std::vector<double> (*make)();
    };
    const Sound sounds[] = {{1064, 8, artgen::diceRattle},
                            {1065, 16, artgen::sessionChime},
                            {1066, 8, artgen::cardSnap},
                            {1067, 8, artgen::deckRiffle}};
    for (const Sound& s : sounds)
        if (!artgen::writeWave(file(s.number, "wav"), s.make(), s.bits))
            return fail(file(s.number, "wav"));

    if (!artgen::writeIcon(file(1068, "ico"), artgen::handshakeIcon(), iconColours()))
        return fail(file(1068, "ico"));

    for (const QString& name : artgen::glyphNames()) {
        const QString path = dir.filePath(QStringLiteral("glyph-%1.png").arg(name));
        if (!artgen::glyph(name).save(path, "PNG"))
            return fail(path);
    }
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
