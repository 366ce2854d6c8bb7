// SPDX-License-Identifier: GPL-3.0-or-later
#include "art.h"
#include "canvas.h"
#include "suit_shapes.h"

#include <array>
#include <cmath>
#include <QFont>
#include <QPainter>
#include <QPainterPath>

namespace artgen {
namespace {

constexpr int cardWidth = 73;
constexpr int cardHeight = 97;

const QColor ink(24, 24, 24);
const QColor suitRed(204, 0, 0);
const QColor courtGrey(128, 128, 128);
const QColor courtLight(192, 192, 192);

QColor suitColour(int suit) {
    return isRedSuit(suit) ? suitRed : ink;
}

// Text as an outline scaled into `box`, so the corner indices have the same size whatever the
// metrics of the installed font.
QPainterPath fittedText(const QString& text, const QRectF& box) {
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setBold(true);
    font.setPixelSize(40);
    QPainterPath path;
    path.addText(0, 0, font, text);
    const QRectF bounds = path.boundingRect();
    QTransform t;
    t.translate(box.center().x(), box.center().y());
    t.scale(box.width() / bounds.width(), box.height() / bounds.height());
    t.translate(-bounds.center().x(), -bounds.center().y());
    return t.map(path);
}

QString rankText(int rank) {
    switch (rank) {
    case 1:
        return QStringLiteral("A");
    case 11:
        return QStringLiteral("J");
    case 12:
        return QStringLiteral("Q");
    case 13:
        return QStringLiteral("K");
    default:
        return QString::number(rank);
    }
}

void drawBlankCard(QPainter& p, const QRectF& outline) {
    p.setPen(QPen(ink, 1));
    p.setBrush(Qt::white);
    p.drawRoundedRect(outline, 4.5, 4.5);
}

// Rank above a small suit sign, in card coordinates of the top-left corner. The index keeps three
// pixels from the card's edges and a clear gap to the first pip column.
void drawIndex(QPainter& p, int suit, int rank) {
    const QString text = rankText(rank);
    if (text.size() == 2) {
        // Two digits set as two narrow glyphs rather than one squeezed word, so "10" stays inside
        // the same margin as the other ranks.
        p.fillPath(fittedText(text.left(1), QRectF(3, 3.5, 3.4, 9)), suitColour(suit));
        p.fillPath(fittedText(text.mid(1), QRectF(6.9, 3.5, 5.4, 9)), suitColour(suit));
    } else {
        const double width = rank == 1 || rank > 10 ? 7.5 : 6.5;
        p.fillPath(fittedText(text, QRectF(7 - width / 2, 3.5, width, 9)), suitColour(suit));
    }
    p.fillPath(suitPath(suit, QRectF(3, 15, 8, 8.5)), suitColour(suit));
}

// The index is drawn once and pasted twice, the second copy turned by half a turn into the
// bottom-right corner, so both corners are the same pixels at the same distance from the edge.
const QRect indexArea(1, 1, 12, 24);

void paintIndices(QPainter& p, int suit, int rank) {
    QImage index = canvas(indexArea.width(), indexArea.height(), scaleOf(p), Qt::transparent,
                          QImage::Format_ARGB32_Premultiplied);
    {
        QPainter ip(&index);
        ip.setRenderHint(QPainter::Antialiasing);
        ip.translate(-indexArea.topLeft());
        drawIndex(ip, suit, rank);
    }
    p.drawImage(indexArea.topLeft(), index);
    p.drawImage(QPoint(cardWidth - indexArea.right() - 1, cardHeight - indexArea.bottom() - 1),
                index.mirrored(true, true));
}

void drawPip(QPainter& p, int suit, QPointF centre, QSizeF size, bool turned) {
    p.save();
    p.translate(centre);
    if (turned)
        p.rotate(180);
    p.fillPath(suitPath(suit, QRectF(QPointF(-size.width() / 2, -size.height() / 2), size)),
               suitColour(suit));
    p.restore();
}

// Pip places as (column, row): column 0 left, 1 middle, 2 right; row 0 top .. 1 bottom.
struct Place {
    int column;
    double row;
};

std::vector<Place> pipPlaces(int rank) {
    const std::vector<Place> corners = {{0, 0}, {2, 0}, {0, 1}, {2, 1}};
    const std::vector<Place> sides = {{0, 0}, {2, 0}, {0, 0.5}, {2, 0.5}, {0, 1}, {2, 1}};
    std::vector<Place> places;
    switch (rank) {
    case 2:
        return {{1, 0}, {1, 1}};
    case 3:
        return {{1, 0}, {1, 0.5}, {1, 1}};
    case 4:
        return corners;
    case 5:
        places = corners;
        places.push_back({1, 0.5});
        return places;
    case 6:
        return sides;
    case 7:
        places = sides;
        places.push_back({1, 0.25});
        return places;
    case 8:
        places = sides;
        places.push_back({1, 0.25});
        places.push_back({1, 0.75});
        return places;
    case 9:
    case 10:
        for (int column : {0, 2})
            for (double row : {0.0, 1.0 / 3, 2.0 / 3, 1.0})
                places.push_back({column, row});
        if (rank == 9) {
            places.push_back({1, 0.5});
        } else {
            places.push_back({1, 1.0 / 6});
            places.push_back({1, 5.0 / 6});
        }
        return places;
    default:
        return {};
    }
}

// The pips sit on pixel centres (every place below is a whole number plus a half). One pip is drawn
// into a small image whose middle pixel is the pip's centre and pasted at each place, turned ones
// as that image turned, so every pip and its turned partner are the same pixels.
void drawPips(QPainter& p, int suit, int rank) {
    constexpr std::array<double, 3> columns = {22.5, 36.5, 50.5};
    constexpr double top = 18.5;
    constexpr double bottom = cardHeight - top;
    constexpr int reach = 7; // pixels on each side of the middle pixel
    const QSizeF size = suit == 4 ? QSizeF(11, 13) : QSizeF(12, 12.5);
    QImage pip = canvas(2 * reach + 1, 2 * reach + 1, scaleOf(p), Qt::transparent,
                        QImage::Format_ARGB32_Premultiplied);
    {
        QPainter pp(&pip);
        pp.setRenderHint(QPainter::Antialiasing);
        drawPip(pp, suit, QPointF(reach + 0.5, reach + 0.5), size, false);
    }
    const QImage turned = pip.mirrored(true, true);
    for (const Place& place : pipPlaces(rank)) {
        const QPointF centre(columns[static_cast<size_t>(place.column)],
                             top + (bottom - top) * place.row);
        const QPoint corner(static_cast<int>(std::floor(centre.x())) - reach,
                            static_cast<int>(std::floor(centre.y())) - reach);
        p.drawImage(corner, place.row > 0.5 ? turned : pip);
    }
}

// --- court figures ------------------------------------------------------------------------
// Each figure is drawn as its upper half into an image of the upper half of the frame's inside;
// the lower half is that image turned by 180 degrees, so the figure is exactly double-headed.
// The frame's border sits on whole pixels (columns 13 and 59, rows 10 and 86); its middle row 48
// carries the dividing line, and the figures are centred on column 36, the card's middle.

const QRectF courtFrame(13.5, 10.5, 46, 76);
const QRect courtHalf(14, 11, 45, 37);
constexpr double middle = 48;
constexpr double figureX = cardWidth / 2.0;

void drawFace(QPainter& p, QPointF c, bool beard) {
    p.setPen(QPen(ink, 0.8));
    p.setBrush(Qt::white);
    p.drawEllipse(c, 5.2, 6.2);
    p.setPen(Qt::NoPen);
    p.setBrush(ink);
    p.drawEllipse(QPointF(c.x() - 2.1, c.y() - 1.2), 0.8, 0.8);
    p.drawEllipse(QPointF(c.x() + 2.1, c.y() - 1.2), 0.8, 0.8);
    p.setPen(QPen(courtGrey, 0.8));
    p.drawLine(QPointF(c.x(), c.y() - 0.5), QPointF(c.x() - 0.6, c.y() + 1.6));
    if (!beard) {
        p.setPen(QPen(ink, 0.8));
        p.drawLine(QPointF(c.x() - 1.6, c.y() + 3.3), QPointF(c.x() + 1.6, c.y() + 3.3));
    }
}

void drawRobe(QPainter& p, double neckY, double width) {
    const double cx = figureX;
    QPainterPath robe;
    robe.moveTo(cx - 4, neckY);
    robe.lineTo(cx + 4, neckY);
    robe.lineTo(cx + width / 2, neckY + 6);
    // Past the half's lower edge, so the robe runs into the dividing line without an outline.
    robe.lineTo(cx + width / 2, middle + 2);
    robe.lineTo(cx - width / 2, middle + 2);
    robe.lineTo(cx - width / 2, neckY + 6);
    robe.closeSubpath();
    p.setPen(QPen(ink, 0.9));
    p.setBrush(courtGrey);
    p.drawPath(robe);
    // A light collar and a band of ornament across the chest.
    QPainterPath collar;
    collar.moveTo(cx - 7, neckY + 2);
    collar.lineTo(cx, neckY + 7);
    collar.lineTo(cx + 7, neckY + 2);
    collar.lineTo(cx + 4, neckY);
    collar.lineTo(cx - 4, neckY);
    collar.closeSubpath();
    p.setBrush(courtLight);
    p.drawPath(collar);
    p.setPen(QPen(ink, 0.8));
    for (double x = cx - width / 2 + 2.5; x < cx + width / 2 - 1; x += 4)
        p.drawLine(QPointF(x, neckY + 9), QPointF(x + 2, middle - 1));
}

void drawKing(QPainter& p) {
    const QPointF face(figureX, 27.5);
    drawRobe(p, 34, 30);
    // Sword held upright on the left.
    p.setPen(QPen(ink, 1.4));
    p.drawLine(QPointF(22.5, 23), QPointF(22.5, middle + 1));
    p.setPen(QPen(ink, 1.2));
    p.drawLine(QPointF(19.5, 41), QPointF(25.5, 41));
    drawFace(p, face, true);
    // Full beard and moustache.
    QPainterPath beard;
    beard.moveTo(face.x() - 5.2, face.y() + 0.5);
    beard.quadTo(face.x() - 5, face.y() + 10, face.x(), face.y() + 11);
    beard.quadTo(face.x() + 5, face.y() + 10, face.x() + 5.2, face.y() + 0.5);
    beard.quadTo(face.x(), face.y() + 5, face.x() - 5.2, face.y() + 0.5);
    p.setPen(QPen(ink, 0.7));
    p.setBrush(courtGrey);
    p.drawPath(beard);
    p.setBrush(ink);
    p.drawEllipse(QPointF(face.x() - 1.6, face.y() + 2.6), 1.8, 0.8);
    p.drawEllipse(QPointF(face.x() + 1.6, face.y() + 2.6), 1.8, 0.8);
    // Tall crown with three points, each topped by a cross.
    QPainterPath crown;
    const double base = face.y() - 5.5;
    crown.moveTo(face.x() - 6.5, base);
    crown.lineTo(face.x() - 6.5, base - 7);
    crown.lineTo(face.x() - 3.3, base - 3.5);
    crown.lineTo(face.x(), base - 8);
    crown.lineTo(face.x() + 3.3, base - 3.5);
    crown.lineTo(face.x() + 6.5, base - 7);
    crown.lineTo(face.x() + 6.5, base);
    crown.closeSubpath();
    p.setPen(QPen(ink, 0.8));
    p.setBrush(courtLight);
    p.drawPath(crown);
    p.setBrush(ink);
    p.drawRect(QRectF(face.x() - 6.5, base - 1.6, 13, 1.6));
    p.setPen(QPen(ink, 0.9));
    for (double dx : {-6.5, 0.0, 6.5}) {
        const double tip = base - (dx == 0 ? 8 : 7);
        p.drawLine(QPointF(face.x() + dx, tip), QPointF(face.x() + dx, tip - 2.6));
        p.drawLine(QPointF(face.x() + dx - 1.2, tip - 1.6),
                   QPointF(face.x() + dx + 1.2, tip - 1.6));
    }
}

void drawQueen(QPainter& p) {
    const QPointF face(figureX, 28);
    // Long hair falling to the shoulders, behind the face.
    QPainterPath hair;
    hair.moveTo(face.x() - 5, face.y() - 6);
    hair.quadTo(face.x() - 10, face.y() + 2, face.x() - 9, face.y() + 10);
    hair.lineTo(face.x() + 9, face.y() + 10);
    hair.quadTo(face.x() + 10, face.y() + 2, face.x() + 5, face.y() - 6);
    hair.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(ink);
    p.drawPath(hair);
    drawRobe(p, 35, 28);
    drawFace(p, face, false);
    // Lips rather than a line.
    p.setPen(Qt::NoPen);
    p.setBrush(courtGrey);
    p.drawEllipse(QPointF(face.x(), face.y() + 3.3), 1.5, 0.8);
    // Small rounded crown: a band with pearls on short points.
    const double base = face.y() - 5.5;
    QPainterPath crown;
    crown.moveTo(face.x() - 5.5, base);
    crown.lineTo(face.x() - 5.5, base - 3.5);
    crown.quadTo(face.x(), base - 1.5, face.x() + 5.5, base - 3.5);
    crown.lineTo(face.x() + 5.5, base);
    crown.closeSubpath();
    p.setPen(QPen(ink, 0.8));
    p.setBrush(courtLight);
    p.drawPath(crown);
    p.setPen(Qt::NoPen);
    p.setBrush(ink);
    for (double dx : {-5.5, -2.75, 0.0, 2.75, 5.5})
        p.drawEllipse(QPointF(face.x() + dx, base - (dx == 0 ? 4.8 : 4.3) + std::abs(dx) * 0.1),
                      1.1, 1.1);
    // A flower held on the right.
    const QPointF flower(51, 38);
    p.setPen(QPen(ink, 0.9));
    p.drawLine(flower, QPointF(47, middle + 1));
    p.setPen(QPen(ink, 0.6));
    p.setBrush(Qt::white);
    for (int i = 0; i < 5; ++i) {
        const double a = i * 72.0 * 3.14159265 / 180;
        p.drawEllipse(QPointF(flower.x() + 2.1 * std::sin(a), flower.y() - 2.1 * std::cos(a)), 1.4,
                      1.4);
    }
    p.setBrush(ink);
    p.drawEllipse(flower, 0.9, 0.9);
}

void drawJack(QPainter& p) {
    const QPointF face(figureX, 28.5);
    drawRobe(p, 35.5, 28);
    // Halberd on the right: a staff with an axe head.
    p.setPen(QPen(ink, 1.2));
    p.drawLine(QPointF(51.5, 13.5), QPointF(51.5, middle + 1));
    QPainterPath blade;
    blade.moveTo(51.5, 16);
    blade.quadTo(57, 17, 56.5, 21.5);
    blade.lineTo(51.5, 20);
    blade.closeSubpath();
    p.setPen(QPen(ink, 0.7));
    p.setBrush(courtGrey);
    p.drawPath(blade);
    // Short curled hair at the sides.
    p.setPen(QPen(ink, 0.7));
    p.setBrush(ink);
    for (double dy : {-1.0, 2.0}) {
        p.drawEllipse(QPointF(face.x() - 5.6, face.y() + dy), 1.6, 1.6);
        p.drawEllipse(QPointF(face.x() + 5.6, face.y() + dy), 1.6, 1.6);
    }
    drawFace(p, face, false);
    // A flat cap with a brim and a feather sweeping back.
    const double brim = face.y() - 5.3;
    QPainterPath cap;
    cap.moveTo(face.x() - 7.5, brim);
    cap.quadTo(face.x() - 6, brim - 6.5, face.x() + 1, brim - 6);
    cap.quadTo(face.x() + 7, brim - 5.5, face.x() + 7.5, brim);
    cap.closeSubpath();
    p.setPen(QPen(ink, 0.8));
    p.setBrush(courtGrey);
    p.drawPath(cap);
    p.setBrush(ink);
    p.drawRect(QRectF(face.x() - 7.5, brim - 1.4, 15, 1.6));
    QPainterPath feather;
    feather.moveTo(face.x() + 3, brim - 5);
    feather.quadTo(face.x() + 12, brim - 10, face.x() + 13, brim - 3);
    feather.quadTo(face.x() + 9, brim - 7, face.x() + 3, brim - 5);
    p.setPen(QPen(ink, 0.6));
    p.setBrush(Qt::white);
    p.drawPath(feather);
}

void drawCourt(QPainter& p, int suit, int rank) {
    QImage half = canvas(courtHalf.width(), courtHalf.height(), scaleOf(p), Qt::white);
    {
        QPainter hp(&half);
        hp.setRenderHint(QPainter::Antialiasing);
        hp.translate(-courtHalf.topLeft());
        if (rank == 13)
            drawKing(hp);
        else if (rank == 12)
            drawQueen(hp);
        else
            drawJack(hp);
        // The suit sign in the frame's corner, on a small white field so the figure stays clear.
        const QRectF corner(courtFrame.left() + 1.5, courtFrame.top() + 1.5, 8, 8.5);
        hp.setPen(Qt::NoPen);
        hp.setBrush(Qt::white);
        hp.drawRect(corner.adjusted(-1, -1, 1, 1));
        hp.fillPath(suitPath(suit, corner), suitColour(suit));
    }
    p.save();
    p.drawImage(courtHalf.topLeft(), half);
    p.drawImage(QPoint(cardWidth - courtHalf.right() - 1, cardHeight - courtHalf.bottom() - 1),
                half.mirrored(true, true));
    p.fillRect(QRect(courtHalf.left(), static_cast<int>(middle), courtHalf.width(), 1), ink);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(ink, 1));
    p.drawRect(courtFrame);
    p.restore();
}

} // namespace

QImage cardFace(int suit, int rank, int scale) {
    QImage image = canvas(cardWidth, cardHeight, scale, tableGreen);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    drawBlankCard(p, QRectF(0.5, 0.5, cardWidth - 1, cardHeight - 1));
    // The rasteriser does not round the four corners alike; the lower half of the blank card is
    // its upper half turned, so a face that turns with the card is the same pixels either way up.
    // Halves in the image's own pixels: at scale 2 the card's 194 rows split evenly.
    const int rows = image.height();
    p.drawImage(QPointF(0, static_cast<double>(rows - rows / 2) / scale),
                image.copy(0, 0, image.width(), rows / 2).mirrored(true, true));
    if (rank == 1) {
        const QSizeF size = suit == 1 ? QSizeF(36, 40) : QSizeF(20, 22);
        drawPip(p, suit, QPointF(cardWidth / 2.0, cardHeight / 2.0), size, false);
    } else if (rank <= 10) {
        drawPips(p, suit, rank);
    } else {
        drawCourt(p, suit, rank);
    }
    paintIndices(p, suit, rank);
    return image;
}

QImage cardBack(int edges, int scale) {
    const int offset = edges == 0 ? 0 : 2 * edges - 1;
    QImage image = canvas(cardWidth + offset, cardHeight, scale, tableGreen);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // The cards below the top one: only a thin dark edge of each shows, two pixels apart.
    for (int i = 0; i < edges; ++i) {
        p.setPen(QPen(ink, 1));
        p.setBrush(Qt::white);
        p.drawRoundedRect(QRectF(2 * i + 0.5, 0.5, cardWidth - 1, cardHeight - 1), 4.5, 4.5);
    }
    const double x0 = offset;
    drawBlankCard(p, QRectF(x0 + 0.5, 0.5, cardWidth - 1, cardHeight - 1));

    const QColor barBlue(32, 72, 200);
    const QColor markBlue(0, 0, 112);
    const QColor barGreen(0, 150, 64);
    const QColor shadowGreen(40, 176, 72);
    p.setPen(Qt::NoPen);
    p.setBrush(barBlue);
    p.drawRect(QRectF(x0 + 5, 8, cardWidth - 10, 22));
    p.setBrush(barGreen);
    p.drawRect(QRectF(x0 + 5, cardHeight - 30, cardWidth - 10, 22));
    // The word mark: dark blue letters over a green shadow a little down and to the right.
    const QRectF markBox(x0 + 9, 39, cardWidth - 18, 16);
    QFont font(QStringLiteral("DejaVu Serif"));
    font.setBold(true);
    font.setItalic(true);
    font.setPixelSize(40);
    QPainterPath mark;
    mark.addText(0, 0, font, QStringLiteral("Vorn"));
    const QRectF bounds = mark.boundingRect();
    QTransform t;
    t.translate(markBox.center().x(), markBox.center().y());
    t.scale(markBox.width() / bounds.width(), markBox.height() / bounds.height());
    t.translate(-bounds.center().x(), -bounds.center().y());
    mark = t.map(mark);
    p.fillPath(mark.translated(1.5, 1.5), shadowGreen);
    p.fillPath(mark, markBlue);
    return image;
}

} // namespace artgen
