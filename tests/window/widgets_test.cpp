// SPDX-License-Identifier: GPL-3.0-or-later
// The stand-ins for the designer controls: fonts, bevels, images, glyph buttons.

#include "platform/widgets/bevel.h"
#include "platform/widgets/fonts.h"
#include "platform/widgets/glyph_button.h"
#include "platform/widgets/greyed_glyph.h"
#include "platform/widgets/layout.h"
#include "platform/widgets/picture_control.h"
#include "platform/widgets/tool_button.h"

#include <QFontInfo>
#include <QImage>
#include <QPainter>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

namespace pellory {
namespace {

// --- fonts ------------------------------------------------------------------------------------

struct FontCase {
    // Becomes the last part of the test's name through the generator below, so it must be unique
    // and hold only letters, digits and underscores.
    const char* name;
    FontFace face;
    int pixels;
    bool bold;
    std::vector<QString> acceptable; // installed faces that stand in for the old one
    // Kept apart from the requested bold because the two can differ: the impact row asks for false
    // and expects true.
    bool expectBold;
};

const std::vector<FontCase> fontCases = {
    {"ms_sans_serif", FontFace::MsSansSerif, 12, false, {"Liberation Sans", "DejaVu Sans"}, false},
    {"tahoma_bold", FontFace::Tahoma, 15, true, {"Liberation Sans", "DejaVu Sans"}, true},
    {"comic_bold", FontFace::ComicSans, 29, true, {"Comic Neue"}, true},
    {"comic", FontFace::ComicSans, 15, false, {"Comic Neue"}, false},
    // Impact is heavy whether or not the layout says bold.
    {"impact", FontFace::Impact, 41, false, {"Liberation Sans Narrow", "DejaVu Sans"}, true},
};

// GoogleTest finds this overload through the argument's namespace and prints the row's name in a
// failure; without it the message would be a dump of the struct's bytes.
void PrintTo(const FontCase& row, std::ostream* out) {
    *out << row.name;
}

class LayoutFont : public ::testing::TestWithParam<FontCase> {};

TEST_P(LayoutFont, MapsTheOldFaceToAnInstalledOneAtThePixelHeight) {
    const FontCase& row = GetParam();
    const QFont font = layoutFont(row.face, row.pixels, row.bold);
    const QFontInfo resolved(font);
    EXPECT_NE(std::find(row.acceptable.begin(), row.acceptable.end(), resolved.family()),
              row.acceptable.end())
        << resolved.family().toStdString();
    EXPECT_EQ(resolved.pixelSize(), row.pixels);
    EXPECT_EQ(resolved.bold(), row.expectBold);
}

INSTANTIATE_TEST_SUITE_P(EveryFace, LayoutFont, ::testing::ValuesIn(fontCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(LayoutFont, Underlines) {
    EXPECT_TRUE(layoutFont(FontFace::ComicSans, 29, true, true).underline());
    EXPECT_FALSE(layoutFont(FontFace::ComicSans, 29, true).underline());
}

// --- bevels -----------------------------------------------------------------------------------

TEST(Bevel, LoweredIsDarkTopLeftAndLightBottomRightRaisedTheReverse) {
    // Declared before the bevels so that it is destroyed after them: each child then takes itself
    // off the parent's list, and the parent never deletes an object on the stack.
    QWidget parent;
    parent.resize(60, 40);
    Bevel lowered(&parent, Bevel::Style::Lowered);
    place(&lowered, 0, 0, 30, 20);
    Bevel raised(&parent, Bevel::Style::Raised);
    place(&raised, 30, 20, 30, 20);

    const QImage low = lowered.grab().toImage();
    const QImage high = raised.grab().toImage();
    const auto brightness = [](const QImage& image, int x, int y) {
        return qGray(image.pixel(x, y));
    };
    // Each bevel is 30 by 20, so rows 0 and 19 and columns 0 and 29 are its outer edges; the other
    // coordinate is 5 to stay clear of the corners, where a light and a dark line meet.
    EXPECT_LT(brightness(low, 5, 0), brightness(low, 5, 19));
    EXPECT_LT(brightness(low, 0, 5), brightness(low, 29, 5));
    EXPECT_GT(brightness(high, 5, 0), brightness(high, 5, 19));
    EXPECT_GT(brightness(high, 0, 5), brightness(high, 29, 5));
    EXPECT_TRUE(lowered.testAttribute(Qt::WA_TransparentForMouseEvents));
}

// --- images -----------------------------------------------------------------------------------

QPixmap solid(QColor colour, QSize size = {16, 16}) {
    QPixmap pixmap(size);
    pixmap.fill(colour);
    return pixmap;
}

struct ClickCase {
    const char* name;
    bool shown;
    bool enabled;
    bool releaseInside;
    int clicks;
};

void PrintTo(const ClickCase& row, std::ostream* out) {
    *out << row.name;
}

class ImageClick : public ::testing::TestWithParam<ClickCase> {};

TEST_P(ImageClick, CallsOnClickOnlyWhileShownAndEnabled) {
    const ClickCase& row = GetParam();
    QWidget window;
    window.resize(200, 200);
    PictureControl image(&window);
    place(&image, 50, 50, 80, 90);
    image.setPicture(solid(Qt::red, {80, 90}));
    int clicks = 0;
    image.onClick = [&] { ++clicks; };
    // Set before the window is shown: a child hidden explicitly stays hidden when its parent is
    // shown, which the hidden row depends on.
    image.setVisible(row.shown);
    image.setEnabled(row.enabled);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    // A person clicks where the image is, whether or not it is there to see; the window system
    // delivers the click to whatever lies there.
    const QPoint middle(90, 95);
    // Aimed at the window and not at the control, so that Qt itself picks the receiver from the
    // position: (90, 95) is the control's corner (50, 50) plus half of its 80 by 90 size.
    QTest::mousePress(window.windowHandle(), Qt::LeftButton, {}, middle);
    // After a press Qt keeps sending mouse events to the widget that took it, so in the
    // released_outside row the control does get the release and has to see from its position that
    // it is no click.
    QTest::mouseRelease(window.windowHandle(), Qt::LeftButton, {},
                        row.releaseInside ? middle : QPoint(5, 5));
    EXPECT_EQ(clicks, row.clicks);
}

INSTANTIATE_TEST_SUITE_P(States, ImageClick,
                         ::testing::Values(ClickCase{"shown_enabled", true, true, true, 1},
                                           ClickCase{"disabled", true, false, true, 0},
                                           ClickCase{"hidden", false, true, true, 0},
                                           ClickCase{"released_outside", true, true, false, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// A card is narrower than its control and has no transparency: a new card repaints only itself,
// yet the strip beside it still shows the table below, and a clickable image still takes a click
// anywhere in its control.
TEST(Image, AnOpaquePictureNarrowerThanItsControlLeavesTheStripBesideItToTheTable) {
    QWidget window;
    window.resize(120, 120);
    QPalette table = window.palette();
    table.setColor(QPalette::Window, Qt::green);
    window.setPalette(table);
    window.setAutoFillBackground(true);
    PictureControl card(&window);
    place(&card, 10, 10, 76, 97);
    PictureControl deck(&window);
    int clicks = 0;
    deck.onClick = [&] { ++clicks; };
    place(&deck, 90, 10, 20, 97);
    deck.setPicture(solid(Qt::red, {14, 97}));
    deck.setEnabled(true);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    // The second round matters most: it replaces a picture already on screen, so a strip left
    // unpainted or painted over by the new card would show.
    for (QColor face : {QColor(Qt::red), QColor(Qt::blue)}) {
        card.setPicture(solid(face, {73, 97}));
        QCoreApplication::processEvents();
        const QImage shown = window.grab().toImage();
        // The control spans columns 10 to 85 and the 73-pixel picture 10 to 82, so 46 lies on the
        // card and 84 on the strip.
        EXPECT_EQ(shown.pixelColor(10 + 36, 50), face);
        EXPECT_EQ(shown.pixelColor(10 + 74, 50), QColor(Qt::green)) << "the strip beside the card";
    }
    // Beside the deck's picture, inside its control.
    const QPoint strip(90 + 17, 50);
    // The deck's picture covers columns 90 to 103 and its control reaches 109, so a click at 107
    // hits the control but no picture.
    QTest::mousePress(window.windowHandle(), Qt::LeftButton, {}, strip);
    QTest::mouseRelease(window.windowHandle(), Qt::LeftButton, {}, strip);
    EXPECT_EQ(clicks, 1);
}

TEST(Image, DrawsAtNaturalSizeFromTheTopLeftOrStretched) {
    PictureControl image(nullptr);
    image.resize(40, 40);
    image.setPicture(solid(Qt::red, {10, 10}));
    QImage shown = image.grab().toImage();
    // (9, 9) is the last pixel of the 10 by 10 picture when it is drawn from the corner; after
    // stretching, even the control's own last pixel (39, 39) must be red.
    EXPECT_EQ(shown.pixelColor(9, 9), QColor(Qt::red));
    EXPECT_NE(shown.pixelColor(20, 20), QColor(Qt::red));

    image.setStretch(true);
    shown = image.grab().toImage();
    EXPECT_EQ(shown.pixelColor(39, 39), QColor(Qt::red));
}

TEST(Image, CentresAndShrinksAPictureLargerThanItself) {
    PictureControl image(nullptr);
    // The 64 by 64 picture has to fit the smaller side, 41, and keeps its shape, which leaves (49
    // - 41) / 2 = 4 columns on each side: the picture covers columns 4 to 44.
    image.resize(49, 41);
    image.setCenter(true);
    image.setPicture(solid(Qt::red, {64, 64}));
    const QImage shown = image.grab().toImage();
    // Shrunk to 41 x 41 in the middle: 4 pixels free on each side.
    EXPECT_NE(shown.pixelColor(1, 20), QColor(Qt::red));
    EXPECT_EQ(shown.pixelColor(5, 20), QColor(Qt::red));
    EXPECT_EQ(shown.pixelColor(43, 0), QColor(Qt::red));
    EXPECT_NE(shown.pixelColor(47, 20), QColor(Qt::red));
}

// A picture that can be drawn for another ratio is drawn for the ratio of the control's screen at
// each repaint; a picture set without one afterwards is drawn as it is.
TEST(Image, DrawsThePictureForItsScreensRatioUntilAnotherPictureIsSet) {
    PictureControl image(nullptr);
    image.resize(10, 10);
    std::vector<qreal> asked;
    // The plain picture is red and the drawn one blue, so the colour on screen tells which of the
    // two was painted.
    image.setPicture(solid(Qt::red, {10, 10}), [&](qreal ratio) {
        asked.push_back(ratio);
        return solid(Qt::blue, {10, 10});
    });
    EXPECT_EQ(image.picture().toImage().pixelColor(0, 0), QColor(Qt::red));
    EXPECT_EQ(image.grab().toImage().pixelColor(5, 5), QColor(Qt::blue));
    ASSERT_FALSE(asked.empty());
    EXPECT_EQ(asked.back(), image.devicePixelRatioF());

    asked.clear();
    image.setPicture(solid(Qt::green, {10, 10}));
    EXPECT_EQ(image.grab().toImage().pixelColor(5, 5), QColor(Qt::green));
    EXPECT_TRUE(asked.empty()) << "the earlier picture's drawing was asked for";
}

// --- glyphs -----------------------------------------------------------------------------------

TEST(GreyedGlyph, KeepsShapeAndTransparencyButNoColour) {
    QPixmap glyph(8, 8);
    // Columns 0 to 3 become red, 4 and 5 black, and 6 and 7 stay transparent.
    glyph.fill(Qt::transparent);
    {
        // The inner block ends the painter before greyedGlyph() reads the pixmap.
        QPainter painter(&glyph);
        painter.fillRect(0, 0, 4, 8, Qt::red);
        painter.fillRect(4, 0, 2, 8, Qt::black);
    }
    const QImage greyed = greyedGlyph(glyph).toImage();
    ASSERT_EQ(greyed.size(), glyph.size());
    for (int x = 0; x < 6; ++x) {
        const QColor c = greyed.pixelColor(x, 3);
        EXPECT_EQ(c.red(), c.green());
        EXPECT_EQ(c.green(), c.blue());
        EXPECT_EQ(c.alpha(), 255);
    }
    EXPECT_EQ(greyed.pixelColor(7, 3).alpha(), 0);
    EXPECT_NE(greyed.pixelColor(0, 3), greyed.pixelColor(5, 3)) << "the shape must stay readable";
}

// Columns of the rendered button holding the pure-red glyph, and those holding dark caption ink.
struct Columns {
    // Start values that mean nothing found: any real column is below 1000 and above -1, so the
    // first match replaces both ends, and a right end still at -1 tells that no pixel matched.
    int glyphLeft = 1000, glyphRight = -1, inkLeft = 1000, inkRight = -1;
};

Columns columnsOf(const QImage& image) {
    Columns found;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // Pixels between the two thresholds, such as the smoothed edges of letters, count as
            // neither.
            if (c.red() > 200 && c.green() < 60 && c.blue() < 60) {
                found.glyphLeft = std::min(found.glyphLeft, x);
                found.glyphRight = std::max(found.glyphRight, x);
            } else if (c.red() < 90 && c.green() < 90 && c.blue() < 90) {
                found.inkLeft = std::min(found.inkLeft, x);
                found.inkRight = std::max(found.inkRight, x);
            }
        }
    }
    return found;
}

TEST(BitBtn, PutsTheGlyphRightOfTheCaptionWhenAsked) {
    GlyphButton right(nullptr, QStringLiteral("Show Table "), solid(Qt::red), true);
    right.resize(102, 25);
    const Columns r = columnsOf(right.grab().toImage());
    // Without these two checks an image with no glyph would pass the next one, since the untouched
    // values give 1000 > -1 + 3.
    ASSERT_GE(r.glyphRight, 0);
    ASSERT_GE(r.inkRight, 0);
    EXPECT_GT(r.glyphLeft, r.inkRight + 3) << "glyph after the caption and its trailing blank";

    GlyphButton left(nullptr, QStringLiteral("Flip Card"), solid(Qt::red));
    left.resize(106, 26);
    const Columns l = columnsOf(left.grab().toImage());
    ASSERT_GE(l.glyphRight, 0);
    EXPECT_LT(l.glyphRight, l.inkLeft);
}

TEST(BitBtn, ReplacesItsGlyphAndGreysItWhileDisabled) {
    const QPixmap first = solid(Qt::red);
    const QPixmap second = solid(Qt::green);
    GlyphButton button(nullptr, QStringLiteral("Hide Table "), first, true);
    button.resize(102, 25);
    button.setGlyph(second);
    // Copies of a pixmap share its cache key, so this compares identity and not just looks.
    EXPECT_EQ(button.glyph().cacheKey(), second.cacheKey());

    // Back to red, the one glyph colour columnsOf() recognises; with the green glyph the check
    // below would pass without any greying.
    button.setGlyph(first);
    button.setEnabled(false);
    const Columns greyed = columnsOf(button.grab().toImage());
    EXPECT_EQ(greyed.glyphRight, -1) << "a disabled button shows no colour of its glyph";
}

TEST(SpeedButton, IsFlatWithItsHintAndAGreyedDisabledGlyph) {
    ToolButton button(nullptr, solid(Qt::red), QStringLiteral("Connect"));
    EXPECT_TRUE(button.autoRaise());
    EXPECT_EQ(button.toolTip(), QStringLiteral("Connect"));
    const QImage disabled = button.icon().pixmap(QSize(16, 16), QIcon::Disabled).toImage();
    const QColor c = disabled.pixelColor(8, 8);
    EXPECT_EQ(c.red(), c.green());
    EXPECT_EQ(c.green(), c.blue());
    // The normal picture must keep its colour, so the greying belongs to the disabled mode alone.
    const QImage normal = button.icon().pixmap(QSize(16, 16), QIcon::Normal).toImage();
    EXPECT_EQ(normal.pixelColor(8, 8), QColor(Qt::red));
}

} // namespace
} // namespace pellory
