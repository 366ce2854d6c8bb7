// SPDX-License-Identifier: GPL-3.0-or-later
#include "art.h"
#include "canvas.h"

#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>
#include <vector>

namespace artgen {
namespace {

constexpr int side = 100;
constexpr int rim = 8;

// Pip centres on a 3 x 3 grid: -1 left/top, 0 middle, 1 right/bottom.
std::vector<QPoint> pipGrid(int value) {
    switch (value) {
    case 1:
        return {{0, 0}};
    case 2:
        return {{-1, -1}, {1, 1}};
    case 3:
        return {{-1, 1}, {0, 0}, {1, -1}};
    case 4:
        return {{-1, -1}, {1, -1}, {-1, 1}, {1, 1}};
    case 5:
        return {{-1, -1}, {1, -1}, {0, 0}, {-1, 1}, {1, 1}};
    default:
        return {{-1, -1}, {0, -1}, {1, -1}, {-1, 1}, {0, 1}, {1, 1}};
    }
}

} // namespace

QImage dieFace(int value, int scale) {
    QImage image = canvas(side, side, scale, QColor(200, 200, 200));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    // The bevel: light along the top and left, dark along the bottom and right, meeting on the
    // diagonals like a raised frame.
    const QPolygonF topLeft({QPointF(0, 0), QPointF(side, 0), QPointF(side - rim, rim),
                             QPointF(rim, rim), QPointF(rim, side - rim), QPointF(0, side)});
    const QPolygonF bottomRight({QPointF(side, side), QPointF(0, side), QPointF(rim, side - rim),
                                 QPointF(side - rim, side - rim), QPointF(side - rim, rim),
                                 QPointF(side, 0)});
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setBrush(QColor(240, 240, 240));
    p.drawPolygon(topLeft);
    p.setBrush(QColor(112, 112, 112));
    p.drawPolygon(bottomRight);
    // Inner steps of the bevel, so the rim reads as rounded rather than flat.
    p.save();
    alignHardPen(p);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(255, 255, 255), 1));
    p.drawLine(0, 0, side - 1, 0);
    p.drawLine(0, 0, 0, side - 1);
    p.setPen(QPen(QColor(64, 64, 64), 1));
    p.drawLine(0, side - 1, side - 1, side - 1);
    p.drawLine(side - 1, 0, side - 1, side - 1);
    p.setPen(QPen(QColor(150, 150, 150), 1));
    p.drawLine(rim, side - rim - 1, side - rim - 1, side - rim - 1);
    p.drawLine(side - rim - 1, rim, side - rim - 1, side - rim - 1);
    p.setPen(QPen(QColor(222, 222, 222), 1));
    p.drawLine(rim, rim, side - rim - 1, rim);
    p.drawLine(rim, rim, rim, side - rim - 1);
    p.restore();

    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(Qt::NoPen);
    constexpr double spacing = 25;
    constexpr double radius = 8.5;
    for (const QPoint& g : pipGrid(value)) {
        const QPointF c(side / 2.0 + g.x() * spacing, side / 2.0 + g.y() * spacing);
        // A pip is a hollow in the face: a faint light crescent below right, then black.
        p.setBrush(QColor(228, 228, 228));
        p.drawEllipse(c + QPointF(0.8, 0.8), radius + 0.6, radius + 0.6);
        QRadialGradient shade(c + QPointF(2, 2), radius * 1.3);
        shade.setColorAt(0, QColor(48, 48, 48));
        shade.setColorAt(1, QColor(0, 0, 0));
        p.setBrush(shade);
        p.drawEllipse(c, radius, radius);
    }
    return image;
}

} // namespace artgen
