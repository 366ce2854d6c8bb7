// SPDX-License-Identifier: GPL-3.0-or-later
// The resource catalogue: every number the program computes is there, in the format, size and
// depth it must have, and the drawings show what they must show.

#include "resources/resources.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QSet>
#include <QtEndian>
#include <vector>

#include <gtest/gtest.h>

namespace {

using pellory::resources::Kind;
namespace res = pellory::resources;

QByteArray embedded(int number) {
    QFile file(res::pathOf(number));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

quint16 u16(const QByteArray& b, qsizetype at) {
    return qFromLittleEndian<quint16>(b.constData() + at);
}
quint32 u32(const QByteArray& b, qsizetype at) {
    return qFromLittleEndian<quint32>(b.constData() + at);
}
qint32 s32(const QByteArray& b, qsizetype at) {
    return qFromLittleEndian<qint32>(b.constData() + at);
}

struct Item {
    int number;
    Kind kind;
    // Pictures: size, bits per pixel, entries of the colour table.
    int width = 0;
    int height = 0;
    int bits = 0;
    int colours = 0;
    // Waves: sample size in bits and length.
    int sampleBits = 0;
    double seconds = 0;
};

std::vector<Item> catalogue() {
    std::vector<Item> items;
    for (int suit = 1; suit <= 4; ++suit)
        for (int rank = 1; rank <= 13; ++rank) {
            const bool wide = rank == 10 || (suit == 3 && rank == 2);
            items.push_back(
                {999 + 13 * (suit - 1) + rank, Kind::Bitmap, 73, 97, 8, wide ? 256 : 16});
        }
    items.push_back({1052, Kind::Bitmap, 73, 97, 8, 256});
    for (int edges = 1; edges <= 4; ++edges)
        items.push_back({1052 + edges, Kind::Bitmap, 72 + 2 * edges, 97, 4, 16});
    for (int value = 1; value <= 6; ++value)
        items.push_back({1056 + value, Kind::Bitmap, 100, 100, 8, 256});
    items.push_back({1064, Kind::Wave, 0, 0, 0, 0, 8, 0.56});
    items.push_back({1065, Kind::Wave, 0, 0, 0, 0, 16, 2.43});
    items.push_back({1066, Kind::Wave, 0, 0, 0, 0, 8, 0.48});
    items.push_back({1067, Kind::Wave, 0, 0, 0, 0, 8, 2.50});
    items.push_back({1068, Kind::Icon, 32, 32, 4, 16});
    return items;
}

class CatalogueItem : public ::testing::TestWithParam<Item> {};

TEST_P(CatalogueItem, IsEmbeddedInItsFormatSizeAndDepth) {
    const Item item = GetParam();
    ASSERT_TRUE(res::contains(item.number));
    EXPECT_EQ(res::kindOf(item.number), item.kind);
    const QByteArray b = embedded(item.number);
    ASSERT_FALSE(b.isEmpty()) << res::pathOf(item.number).toStdString();

    // The build leaves the same bytes in its resource folder, named by the number.
    const QByteArray buildDir = qgetenv("PELLORY_BUILD_DIR");
    if (!buildDir.isEmpty()) {
        const QString name = res::pathOf(item.number).section(QLatin1Char('/'), -1);
        QFile file(QString::fromLocal8Bit(buildDir) + QStringLiteral("/resources/") + name);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
        EXPECT_EQ(file.readAll(), b);
    }

    if (item.kind == Kind::Bitmap) {
        ASSERT_GE(b.size(), 54);
        EXPECT_EQ(b.left(2), QByteArray("BM"));
        EXPECT_EQ(u32(b, 2), static_cast<quint32>(b.size()));
        EXPECT_EQ(u32(b, 14), 40u); // the classic info header
        EXPECT_EQ(s32(b, 18), item.width);
        EXPECT_EQ(s32(b, 22), item.height);
        EXPECT_EQ(u16(b, 26), 1);
        EXPECT_EQ(u16(b, 28), item.bits);
        EXPECT_EQ(u32(b, 30), 0u) << "compressed";
        EXPECT_EQ(u32(b, 46), static_cast<quint32>(item.colours));
        // The pixels follow the colour table directly and fill the rest of the file.
        const int stride = ((item.width * item.bits + 31) / 32) * 4;
        EXPECT_EQ(u32(b, 10), static_cast<quint32>(54 + 4 * item.colours));
        EXPECT_EQ(b.size(), 54 + 4 * item.colours + stride * item.height);
        const QPixmap pixmap = res::bitmap(item.number);
        ASSERT_FALSE(pixmap.isNull());
        EXPECT_EQ(pixmap.size(), QSize(item.width, item.height));
    } else if (item.kind == Kind::Wave) {
        ASSERT_GE(b.size(), 44);
        EXPECT_EQ(b.left(4), QByteArray("RIFF"));
        EXPECT_EQ(b.mid(8, 8), QByteArray("WAVEfmt "));
        EXPECT_EQ(u32(b, 4) + 8, static_cast<quint32>(b.size()));
        EXPECT_EQ(u16(b, 20), 1) << "not PCM";
        EXPECT_EQ(u16(b, 22), 1) << "not mono";
        EXPECT_EQ(u32(b, 24), 22050u);
        EXPECT_EQ(u32(b, 28), 22050u * item.sampleBits / 8);
        EXPECT_EQ(u16(b, 32), item.sampleBits / 8);
        EXPECT_EQ(u16(b, 34), item.sampleBits);
        EXPECT_EQ(b.mid(36, 4), QByteArray("data"));
        const double samples = u32(b, 40) / (item.sampleBits / 8.0);
        EXPECT_NEAR(samples / 22050, item.seconds, 0.01);
        EXPECT_FALSE(res::waveUrl(item.number).isEmpty());
    } else {
        ASSERT_GE(b.size(), 22 + 40);
        EXPECT_EQ(u16(b, 0), 0);
        EXPECT_EQ(u16(b, 2), 1); // icon, not cursor
        EXPECT_EQ(u16(b, 4), 1); // one image
        EXPECT_EQ(static_cast<quint8>(b[6]), item.width);
        EXPECT_EQ(static_cast<quint8>(b[7]), item.height);
        EXPECT_EQ(static_cast<quint8>(b[8]), item.colours);
        EXPECT_EQ(u16(b, 12), item.bits);
        const quint32 offset = u32(b, 18);
        // Colour bits and the AND mask, hence twice the height in the image's own header.
        const int colourBytes = item.height * ((item.width * item.bits + 31) / 32) * 4;
        const int maskBytes = item.height * ((item.width + 31) / 32) * 4;
        EXPECT_EQ(u32(b, 14),
                  static_cast<quint32>(40 + 4 * item.colours + colourBytes + maskBytes));
        EXPECT_EQ(s32(b, offset + 8), 2 * item.height);
        EXPECT_EQ(u16(b, offset + 14), item.bits);
        EXPECT_EQ(u32(b, offset + 16), 0u);
        EXPECT_EQ(b.size(), static_cast<qsizetype>(offset + u32(b, 14)));
        const QIcon icon = res::icon(item.number);
        ASSERT_FALSE(icon.isNull());
        EXPECT_TRUE(icon.availableSizes().contains(QSize(item.width, item.height)));
    }
}

INSTANTIATE_TEST_SUITE_P(Catalogue, CatalogueItem, ::testing::ValuesIn(catalogue()),
                         [](const auto& info) { return std::to_string(info.param.number); });

TEST(Catalogue, FindsEveryNumberTheProgramComputes) {
    for (int card = 1; card <= 52; ++card) {
        EXPECT_TRUE(res::contains(999 + card)) << card;
        EXPECT_EQ(res::bitmap(999 + card).size(), QSize(73, 97)) << card;
    }
    for (int deck = 1052; deck <= 1056; ++deck)
        EXPECT_EQ(res::bitmap(deck).height(), 97) << deck;
    for (int value = 1; value <= 6; ++value)
        EXPECT_EQ(res::bitmap(1056 + value).size(), QSize(100, 100)) << value;
    for (int wave = 1064; wave <= 1067; ++wave)
        EXPECT_EQ(res::waveUrl(wave), QUrl(QStringLiteral("qrc:/pellory/%1.wav").arg(wave)));
    EXPECT_EQ(res::pathOf(1000), QStringLiteral(":/pellory/1000.bmp"));
    EXPECT_EQ(res::pathOf(1068), QStringLiteral(":/pellory/1068.ico"));
    // The program reaches the embedded data by its path alone, with no set-up call.
    EXPECT_TRUE(QFile::exists(QStringLiteral(":/pellory/1000.bmp")));
}

// Mean difference per colour channel between two pictures of one size.
double meanDifference(const QImage& a, const QImage& b) {
    const QImage x = a.convertToFormat(QImage::Format_ARGB32);
    const QImage y = b.convertToFormat(QImage::Format_ARGB32);
    double total = 0;
    for (int row = 0; row < x.height(); ++row)
        for (int column = 0; column < x.width(); ++column) {
            const QRgb p = x.pixel(column, row);
            const QRgb q = y.pixel(column, row);
            total += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) +
                     std::abs(qBlue(p) - qBlue(q)) + std::abs(qAlpha(p) - qAlpha(q));
        }
    return total / (4.0 * x.width() * x.height());
}

// 2 x 2 blocks of `image` whose four pixels are not all alike: none in a picture whose pixels
// were only doubled.
int unevenBlocks(const QImage& image) {
    int uneven = 0;
    for (int y = 0; y + 1 < image.height(); y += 2)
        for (int x = 0; x + 1 < image.width(); x += 2) {
            const QRgb p = image.pixel(x, y);
            uneven += image.pixel(x + 1, y) != p || image.pixel(x, y + 1) != p ||
                      image.pixel(x + 1, y + 1) != p;
        }
    return uneven;
}

// A 2x picture must be the same subject at twice the pixels: shrunk, it is close to the 1x one;
// and, where it has smooth edges, drawn anew rather than the 1x one with its pixels doubled.
void expectDrawnAtTwice(const QPixmap& once, const QPixmap& twice, const std::string& what,
                        bool smoothEdges = true) {
    ASSERT_FALSE(twice.isNull()) << what;
    EXPECT_EQ(twice.devicePixelRatio(), 2.0) << what;
    EXPECT_EQ(twice.size(), once.size() * 2) << what;
    EXPECT_EQ(twice.deviceIndependentSize(), once.deviceIndependentSize()) << what;
    QImage big = twice.toImage().convertToFormat(QImage::Format_ARGB32);
    big.setDevicePixelRatio(1);
    QImage plain = once.toImage().convertToFormat(QImage::Format_ARGB32);
    plain.setDevicePixelRatio(1);
    const QImage small = big.scaled(plain.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    EXPECT_LT(meanDifference(small, plain), 12.0) << what;
    if (smoothEdges) {
        EXPECT_GT(unevenBlocks(big), 20) << what;
    }
}

TEST(Catalogue, DrawsEveryPictureAgainAtTwiceItsSize) {
    for (int number = 1000; number <= 1062; ++number) {
        // The 2x file keeps the 1x file's depth and colour table.
        QFile file(QStringLiteral(":/pellory/%1@2x.bmp").arg(number));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << number;
        const QByteArray twice = file.readAll();
        const QByteArray once = embedded(number);
        ASSERT_GE(twice.size(), 54);
        EXPECT_EQ(u16(twice, 28), u16(once, 28)) << number;
        EXPECT_EQ(u32(twice, 46), u32(once, 46)) << number;
        expectDrawnAtTwice(res::bitmap(number, 1), res::bitmap(number, 2), std::to_string(number));
        // At 150 % the 2x drawing is shrunk rather than the 1x one stretched.
        EXPECT_EQ(res::bitmap(number, 1.5).devicePixelRatio(), 2.0);
    }
    for (const std::string name :
         {"connect", "host", "cancel", "disconnect", "hand-right", "hand-left", "flip", "shuffle",
          "roll", "colour", "sound", "connect-dialog", "host-dialog"}) {
        // The two computers are pixel art on whole pixels: at 2x each pixel is four, by design.
        const bool pixelArt = name == "connect" || name == "host";
        const QString glyph = QString::fromStdString(name);
        expectDrawnAtTwice(res::glyph(glyph, 1), res::glyph(glyph, 2), name, !pixelArt);
    }
    // Without a screen of higher density the program gets the 1x pictures.
    EXPECT_EQ(res::bitmap(1000).devicePixelRatio(), 1.0);
    EXPECT_EQ(res::glyph(QStringLiteral("flip")).devicePixelRatio(), 1.0);
}

TEST(Icon, ComesInEveryThemeSizeDrawnAtThatSize) {
    const QIcon icon = res::icon(1068);
    const QImage largest(QStringLiteral(":/pellory/icon-256.png"));
    // The window carries the sizes a window offers on X11; the theme alone carries 256.
    EXPECT_FALSE(icon.availableSizes().contains(QSize(256, 256)));
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        if (size < 256) {
            EXPECT_TRUE(icon.availableSizes().contains(QSize(size, size))) << size;
        }
        const QImage image(QStringLiteral(":/pellory/icon-%1.png").arg(size));
        ASSERT_EQ(image.size(), QSize(size, size)) << size;
        int opaque = 0;
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x)
                opaque += qAlpha(image.pixel(x, y)) > 128;
        // The hands and sleeves fill about half of the square, with a transparent rest.
        EXPECT_GT(opaque, size * size / 3) << size;
        EXPECT_LT(opaque, size * size * 3 / 4) << size;
        // Drawn at its size, its outlines stay dark and sharp: shrinking the largest one would
        // blur them into the fill.
        if (size < 256) {
            const QImage shrunk =
                largest.scaled(size, size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            EXPECT_NE(image.convertToFormat(QImage::Format_ARGB32),
                      shrunk.convertToFormat(QImage::Format_ARGB32))
                << size;
        }
    }
}

// The window's icon comes decoded ahead; each of its pictures is the file it was decoded from, as
// Qt's own readers read that file.
TEST(Icon, IsTheCataloguesFilesPixelForPixel) {
    const QIcon icon = res::icon(1068);
    const QList<QSize> sizes = icon.availableSizes();
    ASSERT_EQ(sizes.size(), 7);
    EXPECT_EQ(sizes.front(), QSize(32, 32)) << "the catalogue's own 32 comes first";
    for (const QSize& size : sizes) {
        const QString file = size == QSize(32, 32)
                                 ? res::pathOf(1068)
                                 : QStringLiteral(":/pellory/icon-%1.png").arg(size.width());
        const QImage expected = QImage(file).convertToFormat(QImage::Format_ARGB32_Premultiplied);
        ASSERT_FALSE(expected.isNull()) << file.toStdString();
        EXPECT_EQ(icon.pixmap(size).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied),
                  expected)
            << file.toStdString();
    }
}

TEST(Catalogue, RejectsNumbersOutsideIt) {
    for (int number : {-1, 0, 999, 1063, 1069, 2000}) {
        EXPECT_FALSE(res::contains(number)) << number;
        EXPECT_TRUE(res::pathOf(number).isEmpty()) << number;
        EXPECT_TRUE(res::bitmap(number).isNull()) << number;
        EXPECT_TRUE(res::waveUrl(number).isEmpty()) << number;
        EXPECT_TRUE(res::icon(number).isNull()) << number;
    }
    // A number of another kind is not loaded as the wrong kind.
    EXPECT_TRUE(res::bitmap(1064).isNull());
    EXPECT_TRUE(res::waveUrl(1000).isEmpty());
}

TEST(Catalogue, HoldsEveryGlyphAtItsSize) {
    const std::vector<std::pair<QString, QSize>> glyphs = {
        {"connect", {16, 16}},    {"host", {16, 16}},       {"cancel", {16, 16}},
        {"disconnect", {16, 16}}, {"hand-right", {16, 16}}, {"hand-left", {16, 16}},
        {"flip", {16, 16}},       {"shuffle", {16, 16}},    {"roll", {26, 16}},
        {"colour", {20, 20}},     {"sound", {32, 20}},      {"connect-dialog", {64, 64}},
        {"host-dialog", {32, 32}}};
    for (const auto& [name, size] : glyphs)
        EXPECT_EQ(res::glyph(name).size(), size) << name.toStdString();
    EXPECT_TRUE(res::glyph(QStringLiteral("no-such-glyph")).isNull());
    EXPECT_TRUE(res::glyph(QString()).isNull());
    // The two hands point opposite ways: one is the other's mirror, not a copy.
    const QImage right = res::glyph(QStringLiteral("hand-right")).toImage();
    const QImage left = res::glyph(QStringLiteral("hand-left")).toImage();
    EXPECT_NE(right, left);
    EXPECT_EQ(right.mirrored(true, false), left);
}

// --- the drawings --------------------------------------------------------------------------

QImage picture(int number, int scale = 1) {
    QImage image = res::bitmap(number, scale).toImage().convertToFormat(QImage::Format_RGB32);
    image.setDevicePixelRatio(1); // plain pixels for the checks below
    return image;
}

bool isReddish(QRgb c) {
    return qRed(c) > qGreen(c) + 80 && qRed(c) > qBlue(c) + 80;
}
bool isInk(QRgb c) {
    return qGray(c) < 100 || isReddish(c);
}
bool isDark(QRgb c) {
    return qGray(c) < 80;
}

// Connected groups (4-neighbours) of pixels that `in` accepts inside `area`, ignoring specks.
int countBlobs(const QImage& image, const QRect& area, bool (*in)(QRgb)) {
    std::vector<char> seen(static_cast<size_t>(image.width() * image.height()), 0);
    int blobs = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const auto at = static_cast<size_t>(y * image.width() + x);
            if (seen[at] || !in(image.pixel(x, y)))
                continue;
            int size = 0;
            std::vector<QPoint> todo = {{x, y}};
            seen[at] = 1;
            while (!todo.empty()) {
                const QPoint p = todo.back();
                todo.pop_back();
                ++size;
                for (const QPoint d : {QPoint(1, 0), QPoint(-1, 0), QPoint(0, 1), QPoint(0, -1)}) {
                    const QPoint q = p + d;
                    if (!area.contains(q))
                        continue;
                    const auto qa = static_cast<size_t>(q.y() * image.width() + q.x());
                    if (!seen[qa] && in(image.pixel(q))) {
                        seen[qa] = 1;
                        todo.push_back(q);
                    }
                }
            }
            if (size >= 6)
                ++blobs;
        }
    }
    return blobs;
}

// Pixels (outside `exempt`) that differ from their partner when the picture is turned by half a
// turn about its centre.
int turnMismatches(const QImage& image, const std::vector<QRect>& exempt) {
    int differ = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QPoint at(x, y);
            if (std::any_of(exempt.begin(), exempt.end(),
                            [&](const QRect& r) { return r.contains(at); }))
                continue;
            differ += image.pixel(at) != image.pixel(image.width() - 1 - x, image.height() - 1 - y);
        }
    return differ;
}

bool isWhite(QRgb c) {
    return (c & 0xffffff) == 0xffffff;
}

TEST(CardFaces, RedSuitsAreRedAndBlackSuitsHaveNoRed) {
    for (int card = 1; card <= 52; ++card) {
        const int suit = (card - 1) / 13 + 1;
        const QImage face = picture(999 + card);
        int red = 0;
        int ink = 0;
        // The corner index is in the suit's colour on every card, court cards included.
        for (int y = 2; y < 25; ++y)
            for (int x = 1; x < 13; ++x) {
                red += isReddish(face.pixel(x, y));
                ink += isInk(face.pixel(x, y));
            }
        ASSERT_GT(ink, 20) << "no corner index on card " << card;
        if (suit == 2 || suit == 4)
            EXPECT_GT(red, ink * 8 / 10) << "card " << card;
        else
            EXPECT_EQ(red, 0) << "card " << card;
    }
}

TEST(CardFaces, NumberCardsShowAsManyPipsAsTheirRank) {
    // Between the corner indices, the pips are the only ink on an ace or a number card.
    const QRect field(14, 4, 45, 89);
    for (int suit = 1; suit <= 4; ++suit)
        for (int rank = 1; rank <= 10; ++rank)
            EXPECT_EQ(countBlobs(picture(999 + 13 * (suit - 1) + rank), field, isInk), rank)
                << "suit " << suit << " rank " << rank;
}

TEST(CardFaces, AceOfSpadesHasTheLargestPip) {
    auto inkIn = [](const QImage& face) {
        int n = 0;
        for (int y = 25; y < 72; ++y)
            for (int x = 14; x < 59; ++x)
                n += isInk(face.pixel(x, y));
        return n;
    };
    const int spades = inkIn(picture(1000));
    for (int ace : {1013, 1026, 1039})
        EXPECT_GT(spades, 2 * inkIn(picture(ace))) << ace;
}

TEST(CardFaces, TurnedByHalfATurnShowTheSamePicture) {
    // Only pips that stand upright on the middle line have no turned partner: the row across the
    // middle (3, 5, 6, 7, 8, 9), the extra middle pip of the 7 and the ace's single pip. Corner
    // indices, the court frame and the double-headed figures must match pixel for pixel.
    const QRect middleRow(14, 41, 45, 15);
    const QRect middleColumn(29, 25, 15, 47);
    const QRect acePip(14, 20, 45, 57);
    // The same holds for the drawings at twice the size.
    for (int scale : {1, 2})
        for (int card = 1; card <= 52; ++card) {
            const int rank = (card - 1) % 13 + 1;
            std::vector<QRect> exempt;
            auto exempted = [&](const QRect& r) {
                exempt.push_back(QRect(r.topLeft() * scale, r.size() * scale));
            };
            if (rank == 1)
                exempted(acePip);
            if (rank == 3 || (rank >= 5 && rank <= 9))
                exempted(middleRow);
            if (rank == 7)
                exempted(middleColumn);
            EXPECT_EQ(turnMismatches(picture(999 + card, scale), exempt), 0)
                << "card " << card << " at " << scale << "x";
        }
    // Court figures differ by rank, not just by the letter in the corner.
    const QRect frame(15, 22, 43, 25);
    EXPECT_NE(picture(1010).copy(frame), picture(1011).copy(frame));
    EXPECT_NE(picture(1011).copy(frame), picture(1012).copy(frame));
    EXPECT_NE(picture(1010).copy(frame), picture(1012).copy(frame));
}

TEST(CardFaces, CornerIndicesKeepClearOfTheEdgesAndThePips) {
    for (int card = 1; card <= 52; ++card) {
        const QImage face = picture(999 + card);
        // Both corners: nothing but white in the two pixels inside the card's border, below and
        // beside the rounded corner, so the index stands three pixels in from each edge.
        for (const bool turned : {false, true}) {
            auto at = [&](int x, int y) {
                return turned ? face.pixel(72 - x, 96 - y) : face.pixel(x, y);
            };
            for (int d = 1; d <= 2; ++d) {
                for (int y = 6; y <= 28; ++y)
                    EXPECT_TRUE(isWhite(at(d, y)))
                        << "card " << card << (turned ? " turned" : "") << " x " << d << " y " << y;
                for (int x = 6; x <= 14; ++x)
                    EXPECT_TRUE(isWhite(at(x, d)))
                        << "card " << card << (turned ? " turned" : "") << " x " << x << " y " << d;
            }
        }
        // Across the index's rows, its columns of ink are followed by at least two white
        // columns before the first pip or the court frame begins.
        std::vector<bool> used;
        for (int x = 1; x <= 30; ++x) {
            bool ink = false;
            for (int y = 5; y <= 26; ++y)
                ink |= !isWhite(face.pixel(x, y));
            used.push_back(ink);
        }
        const auto indexStart = std::find(used.begin(), used.end(), true);
        ASSERT_NE(indexStart, used.end()) << "no index on card " << card;
        const auto indexEnd = std::find(indexStart, used.end(), false);
        const auto next = std::find(indexEnd, used.end(), true);
        EXPECT_GE(next - indexEnd, 2) << "card " << card;
    }
}

TEST(CardFaces, HaveRoundedCornersOnTheTable) {
    for (int number : {1000, 1025, 1052}) {
        const QImage face = picture(number);
        const QRgb corner = face.pixel(0, 0);
        EXPECT_LT(qRed(corner), 64) << number;
        EXPECT_GT(qGreen(corner), 100) << number; // the table's green shows outside the corner
        EXPECT_TRUE(isDark(face.pixel(0, 48))) << number;
        EXPECT_TRUE(isDark(face.pixel(72, 48))) << number;
        EXPECT_EQ(face.pixel(3, 48), qRgb(255, 255, 255)) << number;
    }
}

TEST(DeckPictures, ShowTheCardsBelowAsEdgesOnTheLeft) {
    for (int edges = 0; edges <= 4; ++edges) {
        const QImage deck = picture(1052 + edges);
        const int top = edges == 0 ? 0 : 2 * edges - 1; // left border of the top card
        for (int x = 0; x <= top + 2; ++x) {
            const bool line = (x < top && x % 2 == 0) || x == top;
            EXPECT_EQ(isDark(deck.pixel(x, 48)), line) << "stack " << 1052 + edges << " x " << x;
        }
        // The top card itself is the card back, moved right.
        EXPECT_EQ(deck.copy(top, 0, 73, 97).pixel(36, 20), picture(1052).pixel(36, 20));
        EXPECT_TRUE(isDark(deck.pixel(deck.width() - 1, 48)));
    }
    // The back: blue above, green below, the word mark in between.
    const QImage back = picture(1052);
    EXPECT_GT(qBlue(back.pixel(36, 18)), 150);
    EXPECT_LT(qRed(back.pixel(36, 18)), 100);
    EXPECT_GT(qGreen(back.pixel(36, 78)), 100);
    EXPECT_LT(qBlue(back.pixel(36, 78)), 100);
    EXPECT_GE(countBlobs(back, QRect(8, 36, 57, 22), isDark), 3);
}

TEST(DieFaces, ShowTheirValueAsPipsOnABevelledFace) {
    for (int value = 1; value <= 6; ++value) {
        const QImage die = picture(1056 + value);
        EXPECT_EQ(countBlobs(die, QRect(10, 10, 80, 80), isDark), value) << value;
        // Rim: lighter than the face along the top and left, darker along the bottom and right.
        const int face = qGray(die.pixel(50, 12));
        EXPECT_GT(qGray(die.pixel(50, 3)), face) << value;
        EXPECT_GT(qGray(die.pixel(3, 50)), face) << value;
        EXPECT_LT(qGray(die.pixel(50, 96)), face) << value;
        EXPECT_LT(qGray(die.pixel(96, 50)), face) << value;
    }
    // The arrangements that a plain count does not tell apart.
    EXPECT_TRUE(isDark(picture(1058).pixel(25, 25))); // two: top left ...
    EXPECT_TRUE(isDark(picture(1058).pixel(75, 75))); // ... and bottom right
    EXPECT_TRUE(isDark(picture(1059).pixel(25, 75))); // three: bottom left to top right
    EXPECT_TRUE(isDark(picture(1059).pixel(75, 25)));
    EXPECT_FALSE(isDark(picture(1059).pixel(25, 25)));
    EXPECT_TRUE(isDark(picture(1062).pixel(50, 25))); // six: two rows of three
    EXPECT_FALSE(isDark(picture(1062).pixel(25, 50)));
}

TEST(Icon, IsOpaqueOnlyWhereTheHandsAre) {
    const QImage icon = res::icon(1068).pixmap(32, 32).toImage();
    EXPECT_EQ(qAlpha(icon.pixel(16, 1)), 0);
    EXPECT_EQ(qAlpha(icon.pixel(16, 30)), 0);
    EXPECT_EQ(qAlpha(icon.pixel(16, 17)), 255);
    // Dark blue sleeves reach both side edges.
    for (int x : {0, 31}) {
        bool sleeve = false;
        for (int y = 0; y < 32; ++y) {
            const QRgb c = icon.pixel(x, y);
            sleeve |= qAlpha(c) == 255 && qBlue(c) >= 100 && qRed(c) < 64 && qGreen(c) < 64;
        }
        EXPECT_TRUE(sleeve) << x;
    }
}

// --- the sounds ----------------------------------------------------------------------------

std::vector<double> samplesOf(int number) {
    const QByteArray b = embedded(number);
    const int bits = u16(b, 34);
    const quint32 bytes = u32(b, 40);
    std::vector<double> out;
    for (quint32 i = 0; i < bytes; i += bits / 8) {
        if (bits == 8)
            out.push_back((static_cast<quint8>(b[44 + i]) - 128) / 128.0);
        else
            out.push_back(qFromLittleEndian<qint16>(b.constData() + 44 + i) / 32768.0);
    }
    return out;
}

// Starts of loud events: 5 ms windows whose level jumps well above the window before.
int onsets(const std::vector<double>& s) {
    const size_t window = 110;
    std::vector<double> level;
    for (size_t i = 0; i + window <= s.size(); i += window) {
        double peak = 0;
        for (size_t j = i; j < i + window; ++j)
            peak = std::max(peak, std::abs(s[j]));
        level.push_back(peak);
    }
    int count = 0;
    for (size_t i = 1; i < level.size(); ++i)
        count += level[i] > 0.1 && level[i] > 2 * level[i - 1];
    return count;
}

TEST(Sounds, AreAudibleWithoutClipping) {
    for (int number = 1064; number <= 1067; ++number) {
        const std::vector<double> s = samplesOf(number);
        ASSERT_FALSE(s.empty()) << number;
        double peak = 0;
        for (double v : s)
            peak = std::max(peak, std::abs(v));
        EXPECT_GT(peak, 0.3) << number;
        EXPECT_LT(peak, 0.99) << number;
        // Each ends in silence, so stopping it or its end makes no click.
        EXPECT_LT(std::abs(s.back()), 0.02) << number;
    }
}

TEST(Sounds, RattleKnocksAFewTimesAndRiffleRunsManyBursts) {
    const int rattle = onsets(samplesOf(1064));
    EXPECT_GE(rattle, 3);
    EXPECT_LE(rattle, 15);
    EXPECT_GE(onsets(samplesOf(1067)), 30);
    EXPECT_LE(onsets(samplesOf(1066)), 3); // one snap, not a run
}

} // namespace
