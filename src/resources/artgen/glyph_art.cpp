// SPDX-License-Identifier: GPL-3.0-or-later
#include "art.h"
#include "canvas.h"
#include "suit_shapes.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <QPainter>
#include <QPainterPath>

namespace artgen {
namespace {

// The classic 16 colours the small glyphs and the icon are drawn in.
const QColor black(0, 0, 0);
const QColor maroon(128, 0, 0);
const QColor olive(128, 128, 0);
const QColor navy(0, 0, 128);
const QColor teal(0, 128, 128);
const QColor grey(128, 128, 128);
const QColor silver(192, 192, 192);
const QColor red(255, 0, 0);
const QColor yellow(255, 255, 0);
const QColor blue(0, 0, 255);
const QColor aqua(0, 255, 255);
const QColor white(255, 255, 255);
const QColor lime(0, 255, 0);

void box(QPainter& p, const QRect& r, const QColor& fill, const QColor& edge = black) {
    p.save();
    alignHardPen(p);
    p.setPen(QPen(edge, 1));
    p.setBrush(fill);
    p.drawRect(r.adjusted(0, 0, -1, -1)); // a QRect(x, y, w, h) covers exactly w x h pixels
    p.restore();
}

// A monitor with a screen: outer frame r, a stand below when `stand` is set.
void monitor(QPainter& p, const QRect& r, bool stand) {
    box(p, r, silver);
    p.fillRect(r.adjusted(2, 2, -2, -2), teal);
    p.fillRect(QRect(r.left() + 2, r.top() + 2, 2, 1), aqua);
    if (stand) {
        const int cx = r.center().x();
        p.fillRect(QRect(cx - 1, r.bottom() + 1, 3, 1), grey);
        p.fillRect(QRect(cx - 3, r.bottom() + 2, 7, 1), black);
    }
}

QImage connectGlyph(int scale) {
    QImage image = canvas(16, 16, scale, Qt::transparent);
    QPainter p(&image);
    monitor(p, QRect(3, 1, 10, 8), false);
    p.fillRect(QRect(6, 9, 4, 1), grey);
    // The flat desktop case under the monitor, with a drive slot and a light.
    box(p, QRect(1, 10, 14, 4), silver);
    p.fillRect(QRect(3, 12, 5, 1), black);
    p.fillRect(QRect(12, 11, 1, 1), lime);
    p.fillRect(QRect(2, 14, 12, 1), grey);
    return image;
}

QImage hostGlyph(int scale) {
    QImage image = canvas(16, 16, scale, Qt::transparent);
    QPainter p(&image);
    monitor(p, QRect(0, 3, 9, 8), true);
    // The tower standing beside it, with two drive bays and a power light.
    box(p, QRect(10, 1, 6, 14), silver);
    p.fillRect(QRect(11, 3, 4, 1), black);
    p.fillRect(QRect(11, 5, 4, 1), black);
    p.fillRect(QRect(12, 11, 1, 1), lime);
    p.fillRect(QRect(11, 14, 4, 1), grey);
    return image;
}

QImage cancelGlyph(int scale) {
    QImage image = canvas(16, 16, scale, Qt::transparent);
    QPainter p(&image);
    // A page with a folded corner.
    p.save();
    alignHardPen(p);
    QPolygon page({QPoint(5, 0), QPoint(12, 0), QPoint(15, 3), QPoint(15, 15), QPoint(5, 15)});
    p.setPen(black);
    p.setBrush(white);
    p.drawPolygon(page);
    p.drawLine(12, 0, 12, 3);
    p.drawLine(12, 3, 15, 3);
    p.setPen(grey);
    for (int y = 5; y <= 13; y += 2)
        p.drawLine(7, y, 13, y);
    p.restore();
    // Scissors cutting into it from the left: two blades crossing, two red finger rings.
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(grey, 1.5));
    p.drawLine(QPointF(4, 9), QPointF(10.5, 3.5));
    p.drawLine(QPointF(4, 6), QPointF(10.5, 10.5));
    p.setPen(QPen(black, 0.8));
    p.drawLine(QPointF(4, 9), QPointF(10.5, 3.5));
    p.drawLine(QPointF(4, 6), QPointF(10.5, 10.5));
    p.setPen(QPen(red, 1.4));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(2.5, 4), 2, 2);
    p.drawEllipse(QPointF(2.5, 11), 2, 2);
    return image;
}

QImage disconnectGlyph(int scale) {
    QImage image = canvas(16, 16, scale, Qt::transparent);
    QPainter p(&image);
    // The exclamation mark first; the prohibition sign lies over it.
    p.fillRect(QRect(7, 2, 2, 8), black);
    p.fillRect(QRect(7, 11, 2, 2), black);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(red, 2));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(8, 8), 6.5, 6.5);
    p.drawLine(QPointF(3.5, 3.5), QPointF(12.5, 12.5));
    return image;
}

// A hand in a white glove with the index finger pointing right; the left one is its mirror.
QImage pointingHand(bool right, int scale) {
    QImage image = canvas(16, 16, scale, Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(black, 1));
    p.setBrush(white);
    // Cuff.
    p.drawRect(QRectF(0.5, 5.5, 2, 8));
    // Fist with the folded fingers.
    p.drawRoundedRect(QRectF(2.5, 5.5, 7, 8), 2, 2);
    // Index finger.
    p.drawRoundedRect(QRectF(7.5, 5.5, 8, 3), 1.5, 1.5);
    p.setPen(Qt::NoPen);
    p.drawRect(QRectF(7, 6, 2, 2));
    p.setPen(QPen(black, 1));
    // Creases of the folded fingers.
    p.drawLine(QPointF(6, 9.5), QPointF(9.5, 9.5));
    p.drawLine(QPointF(6, 11.5), QPointF(9.5, 11.5));
    // Thumb over the top.
    p.drawLine(QPointF(4, 5.5), QPointF(6, 3.5));
    p.drawLine(QPointF(6, 3.5), QPointF(8, 5.5));
    p.end();
    return right ? image : image.mirrored(true, false);
}

// A small card with a red heart, for the card buttons.
void smallCard(QPainter& p, const QRectF& r, double angle) {
    p.save();
    p.translate(r.center());
    p.rotate(angle);
    const QRectF local(-r.width() / 2, -r.height() / 2, r.width(), r.height());
    p.setPen(QPen(black, 1));
    p.setBrush(white);
    p.drawRoundedRect(local, 1, 1);
    p.fillPath(suitPath(2, QRectF(-2.5, -2.5, 5, 5)), red);
    p.restore();
}

// A hand from the lower left laid over the card.
void handOnCard(QPainter& p) {
    QPainterPath hand;
    hand.moveTo(0, 15.5);
    hand.lineTo(0, 11);
    hand.quadTo(2, 8.5, 5, 8.5);
    hand.lineTo(10.5, 8.5);
    hand.quadTo(12, 9.2, 10.5, 10);
    hand.lineTo(7, 10);
    hand.lineTo(10, 11.5);
    hand.quadTo(10.5, 13, 9, 13);
    hand.lineTo(6, 12.5);
    hand.lineTo(4.5, 15.5);
    hand.closeSubpath();
    p.setPen(QPen(maroon, 0.9));
    p.setBrush(yellow);
    p.drawPath(hand);
    p.setPen(QPen(olive, 0.8));
    p.drawLine(QPointF(5.5, 10), QPointF(8, 10));
}

QImage flipGlyph(int scale) {
    QImage image = canvas(16, 16, scale, Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    smallCard(p, QRectF(5.5, 0.5, 9, 12), 8);
    handOnCard(p);
    return image;
}

QImage shuffleGlyph(int scale) {
    QImage image = canvas(16, 16, scale, Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // Two cards fanned: the deck being mixed.
    smallCard(p, QRectF(3.5, 0.5, 9, 12), -14);
    smallCard(p, QRectF(6.5, 1.5, 9, 12), 14);
    handOnCard(p);
    return image;
}

void smallDie(QPainter& p, const QRectF& r, const std::vector<QPointF>& pips) {
    p.setPen(QPen(black, 1));
    p.setBrush(white);
    p.drawRoundedRect(r, 2, 2);
    p.setPen(Qt::NoPen);
    p.setBrush(black);
    for (const QPointF& f : pips)
        p.drawEllipse(QPointF(r.left() + f.x() * r.width(), r.top() + f.y() * r.height()), 1.1,
                      1.1);
}

QImage rollGlyph(int scale) {
    QImage image = canvas(26, 16, scale, Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    smallDie(p, QRectF(0.5, 3.5, 11, 11), {{0.27, 0.27}, {0.5, 0.5}, {0.73, 0.73}});
    p.save();
    p.translate(19, 7.5);
    p.rotate(15);
    smallDie(p, QRectF(-5.5, -5.5, 11, 11),
             {{0.27, 0.27}, {0.73, 0.27}, {0.27, 0.73}, {0.73, 0.73}, {0.5, 0.5}});
    p.restore();
    return image;
}

QImage colourGlyph(int scale) {
    QImage image = canvas(20, 20, scale, Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // White light enters from the left ...
    p.setPen(QPen(QColor(96, 96, 96), 1.5));
    p.drawLine(QPointF(0, 13), QPointF(7, 10.5));
    // ... and leaves the prism fanned out into colours.
    const QColor spectrum[] = {QColor(255, 0, 0), QColor(255, 160, 0), QColor(255, 255, 0),
                               QColor(0, 200, 0), QColor(0, 96, 255),  QColor(128, 0, 200)};
    for (int i = 0; i < 6; ++i) {
        p.setPen(QPen(spectrum[i], 1.3));
        p.drawLine(QPointF(12, 10.5), QPointF(19.5, 6 + i * 2.2));
    }
    QPolygonF prism({QPointF(9.5, 2), QPointF(16, 17), QPointF(3, 17)});
    p.setPen(QPen(navy, 1));
    p.setBrush(QColor(200, 230, 255, 230));
    p.drawPolygon(prism);
    p.setPen(QPen(white, 1));
    p.drawLine(QPointF(9.5, 4), QPointF(5.5, 15.5));
    return image;
}

QImage soundGlyph(int scale) {
    QImage image = canvas(32, 20, scale, Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // The magnet box and the cone of the speaker.
    p.setPen(QPen(black, 1));
    p.setBrush(QColor(96, 96, 96));
    p.drawRect(QRectF(2.5, 6.5, 5, 7));
    QPolygonF cone(
        {QPointF(7.5, 6.5), QPointF(14.5, 1.5), QPointF(14.5, 18.5), QPointF(7.5, 13.5)});
    p.setBrush(QColor(176, 176, 176));
    p.drawPolygon(cone);
    // Waves spreading to the right.
    p.setBrush(Qt::NoBrush);
    for (int i = 0; i < 3; ++i) {
        const double r = 5 + i * 4.5;
        p.setPen(QPen(QColor(0, 0, 160), 1.4));
        p.drawArc(QRectF(14 - r, 10 - r, 2 * r, 2 * r), -50 * 16, 100 * 16);
    }
    return image;
}

void bigComputer(QPainter& p, const QRectF& r) {
    p.setPen(QPen(black, 1));
    p.setBrush(silver);
    p.drawRoundedRect(r, 2, 2);
    const QRectF screen = r.adjusted(3, 3, -3, -r.height() * 0.3);
    p.setBrush(teal);
    p.drawRect(screen);
    p.setPen(QPen(aqua, 1));
    p.drawLine(screen.topLeft() + QPointF(2, 2), screen.topLeft() + QPointF(7, 2));
    p.setPen(QPen(black, 1));
    p.setBrush(grey);
    const QRectF base(r.left() - 2, r.bottom() + 1, r.width() + 4, 6);
    p.drawRect(base);
    p.fillRect(QRectF(base.left() + 3, base.top() + 2.5, base.width() * 0.4, 1.2), black);
    p.fillRect(QRectF(base.right() - 5, base.top() + 2, 2, 2), lime);
}

QImage connectDialogPicture(int scale) {
    QImage image = canvas(64, 64, scale, Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    bigComputer(p, QRectF(3.5, 6.5, 22, 18));
    bigComputer(p, QRectF(38.5, 32.5, 22, 18));
    // The connection between them: a cable with a spark of data on it.
    QPainterPath cable;
    cable.moveTo(14.5, 31.5);
    cable.cubicTo(14.5, 48, 30, 20, 34, 42);
    cable.lineTo(36.5, 56.5);
    p.setPen(QPen(navy, 2));
    p.setBrush(Qt::NoBrush);
    p.drawPath(cable);
    QPolygonF spark({QPointF(27, 24), QPointF(33, 24), QPointF(30, 29), QPointF(35, 29),
                     QPointF(26, 39), QPointF(29, 31), QPointF(24, 31)});
    p.setPen(QPen(maroon, 1));
    p.setBrush(yellow);
    p.drawPolygon(spark);
    return image;
}

QImage hostDialogPicture(int scale) {
    QImage image = canvas(32, 32, scale, Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // Foot and post.
    p.setPen(QPen(black, 1));
    p.setBrush(grey);
    p.drawPolygon(
        QPolygonF({QPointF(14, 19), QPointF(18, 19), QPointF(22, 30.5), QPointF(10, 30.5)}));
    // The dish seen from the front and a little below, tipped towards the sky on the upper right:
    // its dark back rim, then the bright inside.
    p.save();
    p.translate(14, 15);
    p.rotate(-40);
    p.setBrush(QColor(96, 96, 96));
    p.drawEllipse(QPointF(0, 0), 12.5, 6.5);
    p.setPen(Qt::NoPen);
    p.setBrush(silver);
    p.drawEllipse(QPointF(0, -0.8), 11, 5.2);
    p.setBrush(white);
    p.drawEllipse(QPointF(-2.5, -1.6), 5, 2.2);
    // The feed on its arm in front of the dish's centre.
    p.setPen(QPen(black, 1.3));
    p.drawLine(QPointF(0, -0.5), QPointF(0, -10.5));
    p.setPen(QPen(black, 0.8));
    p.setBrush(red);
    p.drawEllipse(QPointF(0, -11.5), 2, 2);
    p.restore();
    // Signal arriving from the sky.
    p.setPen(QPen(navy, 1.2));
    p.setBrush(Qt::NoBrush);
    for (int i = 0; i < 3; ++i) {
        const double r = 2.5 + 2.8 * i;
        p.drawArc(QRectF(30 - r, 2 - r, 2 * r, 2 * r), 180 * 16, 90 * 16);
    }
    return image;
}

// The handshake is drawn through this small interface, so that the same strokes make the
// embedded icon, the icon theme's bitmaps and the scalable outline.
class Sketch {
public:
    virtual ~Sketch() = default;
    virtual void setPen(const QColor& colour, double width) = 0;
    virtual void setBrush(const QColor& colour) = 0;
    virtual void rect(const QRectF& r) = 0;
    virtual void roundedRect(const QRectF& r, double radius) = 0;
    virtual void path(const QPainterPath& path) = 0;
};

class PainterSketch : public Sketch {
public:
    // Outline widths are kept between thinnest and thickest, in picture pixels.
    PainterSketch(QPainter& p, double thinnest, double thickest)
        : p_(p), thinnest_(thinnest), thickest_(thickest) {}
    void setPen(const QColor& colour, double width) override {
        p_.setPen(QPen(colour, std::clamp(width, thinnest_, thickest_)));
    }
    void setBrush(const QColor& colour) override { p_.setBrush(colour); }
    void rect(const QRectF& r) override { p_.drawRect(r); }
    void roundedRect(const QRectF& r, double radius) override {
        p_.drawRoundedRect(r, radius, radius);
    }
    void path(const QPainterPath& path) override { p_.drawPath(path); }

private:
    QPainter& p_;
    double thinnest_;
    double thickest_;
};

// Writes the strokes as SVG elements in the drawing's own 32 x 32 coordinates.
class SvgSketch : public Sketch {
public:
    void setPen(const QColor& colour, double width) override {
        pen_ = colour;
        penWidth_ = width;
    }
    void setBrush(const QColor& colour) override { brush_ = colour; }
    void rect(const QRectF& r) override {
        element(QStringLiteral("rect x=\"%1\" y=\"%2\" width=\"%3\" height=\"%4\"")
                    .arg(r.x())
                    .arg(r.y())
                    .arg(r.width())
                    .arg(r.height()));
    }
    void roundedRect(const QRectF& r, double radius) override {
        element(QStringLiteral("rect x=\"%1\" y=\"%2\" width=\"%3\" height=\"%4\" rx=\"%5\"")
                    .arg(r.x())
                    .arg(r.y())
                    .arg(r.width())
                    .arg(r.height())
                    .arg(radius));
    }
    void path(const QPainterPath& path) override {
        QString d;
        QPointF start;
        for (int i = 0; i < path.elementCount(); ++i) {
            const QPainterPath::Element e = path.elementAt(i);
            const QString point = QStringLiteral("%1 %2").arg(e.x).arg(e.y);
            if (e.isMoveTo()) {
                d += QStringLiteral("M") + point;
                start = e;
            } else if (e.isLineTo()) {
                d += QStringLiteral(" L") + point;
            } else if (e.isCurveTo()) {
                const QPainterPath::Element c2 = path.elementAt(i + 1);
                const QPainterPath::Element to = path.elementAt(i + 2);
                d += QStringLiteral(" C%1 %2 %3 %4 %5 %6")
                         .arg(e.x)
                         .arg(e.y)
                         .arg(c2.x)
                         .arg(c2.y)
                         .arg(to.x)
                         .arg(to.y);
                i += 2;
            }
        }
        if (path.elementCount() > 0 && path.currentPosition() == start)
            d += QStringLiteral(" Z");
        element(QStringLiteral("path d=\"%1\"").arg(d));
    }
    QByteArray document() const {
        return QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                 "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"32\" "
                                 "height=\"32\" viewBox=\"0 0 32 32\">\n") +
               body_.toUtf8() + QByteArrayLiteral("</svg>\n");
    }

private:
    void element(const QString& shape) {
        body_ += QStringLiteral("  <%1 fill=\"%2\" stroke=\"%3\" stroke-width=\"%4\"/>\n")
                     .arg(shape, brush_.name(), pen_.name())
                     .arg(penWidth_);
    }

    QColor pen_ = black;
    double penWidth_ = 1;
    QColor brush_ = white;
    QString body_;
};

// Two hands clasped, yellow, the sleeves dark blue from the left and right edges.
void handshake(Sketch& s) {
    s.setPen(black, 1);
    // Sleeves with white cuffs: the left arm comes in a little lower than the right one.
    s.setBrush(navy);
    s.rect(QRectF(-1, 16.5, 7, 11));
    s.rect(QRectF(26, 8.5, 7, 11));
    s.setBrush(white);
    s.rect(QRectF(5.5, 16.5, 2, 11));
    s.rect(QRectF(24.5, 8.5, 2, 11));
    s.setPen(maroon, 1);
    s.setBrush(yellow);
    // The left hand, palm up under the other, reaching right.
    QPainterPath left;
    left.moveTo(7.5, 17);
    left.lineTo(19, 17);
    left.quadTo(25.5, 18.5, 24.5, 23);
    left.quadTo(22, 27, 16, 27);
    left.lineTo(7.5, 27);
    left.closeSubpath();
    s.path(left);
    // The right hand, reaching left over it ...
    QPainterPath right;
    right.moveTo(24.5, 9);
    right.lineTo(15, 9);
    right.quadTo(10, 10, 9.5, 14);
    right.lineTo(24.5, 19);
    right.closeSubpath();
    s.path(right);
    // ... its four fingers wrapped round the left hand's back.
    for (int i = 0; i < 4; ++i)
        s.roundedRect(QRectF(8.5 + 0.7 * i, 13.5 + 3 * i, 7.5, 3), 1.5);
    // The left hand's thumb laid across the top of the right hand.
    QPainterPath thumb;
    thumb.moveTo(14, 15);
    thumb.quadTo(17, 11.5, 22, 12);
    thumb.quadTo(23.5, 13.5, 22, 14.5);
    thumb.quadTo(18.5, 14.5, 16.5, 17);
    thumb.closeSubpath();
    s.path(thumb);
}

const std::map<QString, std::function<QImage(int)>>& painters() {
    static const std::map<QString, std::function<QImage(int)>> table = {
        {QStringLiteral("connect"), connectGlyph},
        {QStringLiteral("host"), hostGlyph},
        {QStringLiteral("cancel"), cancelGlyph},
        {QStringLiteral("disconnect"), disconnectGlyph},
        {QStringLiteral("hand-right"), [](int scale) { return pointingHand(true, scale); }},
        {QStringLiteral("hand-left"), [](int scale) { return pointingHand(false, scale); }},
        {QStringLiteral("flip"), flipGlyph},
        {QStringLiteral("shuffle"), shuffleGlyph},
        {QStringLiteral("roll"), rollGlyph},
        {QStringLiteral("colour"), colourGlyph},
        {QStringLiteral("sound"), soundGlyph},
        {QStringLiteral("connect-dialog"), connectDialogPicture},
        {QStringLiteral("host-dialog"), hostDialogPicture},
    };
    return table;
}

} // namespace

QImage handshakeIcon() {
    QImage image = canvas(32, 32, 1, Qt::transparent);
    QPainter p(&image);
    // Hard edges: at 16 colours the blends of smoothed edges would only muddy the outlines.
    PainterSketch sketch(p, 1, 1);
    handshake(sketch);
    return image;
}

QImage handshakeIcon(int size) {
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const double scale = size / 32.0;
    p.scale(scale, scale);
    // Outlines one to three pixels wide: the small sizes keep their shapes apart, and the large
    // ones are not drawn with a marker.
    PainterSketch sketch(p, 1 / scale, 3 / scale);
    handshake(sketch);
    return image;
}

QByteArray handshakeSvg() {
    SvgSketch sketch;
    handshake(sketch);
    return sketch.document();
}

QImage glyph(const QString& name, int scale) {
    const auto it = painters().find(name);
    return it == painters().end() ? QImage() : it->second(scale);
}

QVector<QString> glyphNames() {
    QVector<QString> names;
    for (const auto& entry : painters())
        names.append(entry.first);
    return names;
}

} // namespace artgen
