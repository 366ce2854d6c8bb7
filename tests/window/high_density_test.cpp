// SPDX-License-Identifier: GPL-3.0-or-later
// The main window on a dense screen. ctest runs this program twice: at QT_SCALE_FACTOR=2, where
// cards and glyphs must be their 2x drawings pixel for pixel, and at 1.5, where the 2x drawings
// are shrunk to fit; at both the card table is shown and its screenshot kept for a look.

#include "support/screenshots.h"
#include "support/session_helpers.h"

#include <QAction>
#include <QImage>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace pellory {
namespace {

using namespace pellory::testing;

// A picture as artgen wrote it into the build folder, read without the program's own loader.
QImage drawing(const QString& file) {
    const QString folder =
        qEnvironmentVariable("PELLORY_BUILD_DIR") + QStringLiteral("/resources/");
    QImage picture(folder + file);
    // Plain pixels: the reader takes "@2x" in a name as a device pixel ratio, and Qt 6.4 crashes
    // scaling such a paletted picture smoothly.
    picture.setDevicePixelRatio(1);
    return picture.convertToFormat(QImage::Format_ARGB32);
}

// The device pixels of `widget` inside a grab of the whole window.
QRect devicePixelsOf(const QWidget* widget, const QWidget* window, qreal ratio) {
    const QRectF logical(widget->mapTo(window, QPoint(0, 0)), widget->size());
    return QRect(QPoint(qRound(logical.left() * ratio), qRound(logical.top() * ratio)),
                 QSize(qRound(logical.width() * ratio), qRound(logical.height() * ratio)));
}

int differingPixels(const QImage& shot, QPoint at, const QImage& picture) {
    const QImage a = shot.convertToFormat(QImage::Format_RGB32);
    const QImage b = picture.convertToFormat(QImage::Format_RGB32);
    int differ = 0;
    for (int y = 0; y < b.height(); ++y)
        for (int x = 0; x < b.width(); ++x)
            differ += a.pixel(at.x() + x, at.y() + y) != b.pixel(x, y);
    return differ;
}

// Whether the opaque pixels of `glyph` appear unchanged somewhere inside `area` of `shot`: a glyph
// that was stretched or smoothed does not.
bool containsGlyph(const QImage& shot, const QRect& area, const QImage& glyph) {
    const QImage a = shot.convertToFormat(QImage::Format_ARGB32);
    const QImage g = glyph.convertToFormat(QImage::Format_ARGB32);
    for (int top = area.top(); top + g.height() <= area.bottom() + 1; ++top)
        for (int left = area.left(); left + g.width() <= area.right() + 1; ++left) {
            bool same = true;
            for (int y = 0; y < g.height() && same; ++y)
                for (int x = 0; x < g.width() && same; ++x) {
                    const QRgb want = g.pixel(x, y);
                    same = qAlpha(want) < 255 ||
                           (a.pixel(left + x, top + y) & 0xffffff) == (want & 0xffffff);
                }
            if (same)
                return true;
        }
    return false;
}

class DenseScreen : public ::testing::Test {
protected:
    std::uint16_t port = freePort();
    Table host{port};
    Table client{port};
    qreal ratio = host->devicePixelRatioF();

    // Connected, one deck chosen and one card turned up by the host: the table as players see it.
    void SetUp() override {
        client.seeds.value += 977;
        ASSERT_TRUE(playTogether(host, client));
        host->controls().oneDeckAction->trigger();
        ASSERT_TRUE(waitFor([&] { return client->cards().state().mode == CardMode::OneDeck; }));
        host->controls().flipButton->click();
        ASSERT_TRUE(waitFor([&] {
            return host->controls().faceUpCard->isVisible() &&
                   host->table().pictureNumber(CardElement::FaceUpCard) != 0;
        }));
    }
};

TEST_F(DenseScreen, CardsAndGlyphsAreThe2xDrawingsPixelForPixel) {
    ASSERT_EQ(ratio, 2.0) << "run with QT_SCALE_FACTOR=2";
    MainWindow& w = *host.window;
    const QImage shot = w.grab().toImage();
    ASSERT_EQ(shot.size(), w.size() * 2);

    for (CardElement element : {CardElement::FaceUpCard, CardElement::Deck}) {
        const QWidget* image = w.table().widget(element);
        const int number = w.table().pictureNumber(element);
        const QImage twice = drawing(QStringLiteral("%1@2x.bmp").arg(number));
        const QImage once = drawing(QStringLiteral("%1.bmp").arg(number));
        ASSERT_FALSE(twice.isNull()) << number;
        ASSERT_EQ(twice.size(), once.size() * 2) << number;
        const QRect area = devicePixelsOf(image, &w, ratio);
        EXPECT_EQ(differingPixels(shot, area.topLeft(), twice), 0) << "picture " << number;
        // The 1x picture stretched is not what is shown: the test tells the two apart.
        EXPECT_GT(differingPixels(shot, area.topLeft(), once.scaled(twice.size())), 100)
            << "picture " << number;
    }

    // Glyphs on both kinds of glyph button: the push button draws its own, the flat one through
    // its icon.
    struct Glyph {
        const QWidget* button;
        const char* name;
    };
    for (const Glyph& g :
         {Glyph{w.controls().flipButton, "flip"}, Glyph{w.controls().colourButton, "colour"},
          Glyph{w.controls().tableToggle, "hand-left"}}) {
        const QImage glyph = drawing(QStringLiteral("glyph-%1@2x.png").arg(g.name));
        ASSERT_FALSE(glyph.isNull()) << g.name;
        EXPECT_TRUE(containsGlyph(shot, devicePixelsOf(g.button, &w, ratio), glyph)) << g.name;
    }
}

TEST_F(DenseScreen, AtAnyScaleTheTableHoldsItsLayout) {
    MainWindow& w = *host.window;
    const int percent = qRound(ratio * 100);
    ASSERT_GT(percent, 100) << "run with QT_SCALE_FACTOR above 1";
    EXPECT_EQ(w.outerWidth(), 747);
    const QImage shot = w.grab().toImage();
    EXPECT_TRUE(shot.save(screenshotPath(QStringLiteral("dense-%1.png").arg(percent))));

    // Every control of the table lies inside the window, at its place in logical pixels.
    for (const QWidget* control : std::initializer_list<const QWidget*>{
             w.controls().faceUpCard, w.controls().deck, w.controls().flipButton,
             w.controls().shuffleButton, w.controls().tableToggle, w.controls().chatInput}) {
        const QRect place(control->mapTo(&w, QPoint(0, 0)), control->size());
        EXPECT_TRUE(w.rect().contains(place)) << control->metaObject()->className();
    }

    // The card shown is its 2x drawing brought to this screen's pixels, not the 1x picture
    // stretched: nearer the one than the other, everywhere but along edges, which smoothing
    // blends. Where the card's place falls between two device pixels it is looked for a pixel
    // either way.
    const int number = w.table().pictureNumber(CardElement::FaceUpCard);
    const QSize onScreen(qRound(73 * ratio), qRound(97 * ratio));
    auto resized = [&](const QImage& picture) {
        return picture.scaled(onScreen, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
            .convertToFormat(QImage::Format_RGB32);
    };
    const QImage fromTwice = resized(drawing(QStringLiteral("%1@2x.bmp").arg(number)));
    const QImage fromOnce = resized(drawing(QStringLiteral("%1.bmp").arg(number)));
    const QImage rgb = shot.convertToFormat(QImage::Format_RGB32);
    const QPoint at = devicePixelsOf(w.controls().faceUpCard, &w, ratio).topLeft();
    auto distance = [&](const QImage& expected) {
        double best = 255;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                double total = 0;
                for (int y = 0; y < expected.height(); ++y)
                    for (int x = 0; x < expected.width(); ++x) {
                        const QRgb a = rgb.pixel(at.x() + dx + x, at.y() + dy + y);
                        const QRgb b = expected.pixel(x, y);
                        total += std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) +
                                 std::abs(qBlue(a) - qBlue(b));
                    }
                best = std::min(best, total / (3.0 * expected.width() * expected.height()));
            }
        return best;
    };
    const double toTwice = distance(fromTwice);
    const double toOnce = distance(fromOnce);
    std::printf("card %d at %d %%: mean difference %.2f from the 2x drawing, %.2f from the 1x\n",
                number, percent, toTwice, toOnce);
    EXPECT_LT(toTwice, 12.0);
    EXPECT_LT(toTwice, toOnce);
}

} // namespace
} // namespace pellory
