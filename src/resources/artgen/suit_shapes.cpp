// SPDX-License-Identifier: GPL-3.0-or-later
#include "suit_shapes.h"

#include <QTransform>

namespace artgen {
namespace {

// Each sign is drawn in a unit box from (-0.5, -0.5) to (0.5, 0.5), point up where it has one.

QPainterPath heart() {
    QPainterPath p;
    p.moveTo(0, -0.28);
    // The control points reach y -0.52, just outside the unit box, but the curve only bends
    // towards them: the lobes peak near y -0.44.
    p.cubicTo(-0.08, -0.5, -0.5, -0.52, -0.5, -0.17);
    p.cubicTo(-0.5, 0.08, -0.18, 0.26, 0, 0.5);
    p.cubicTo(0.18, 0.26, 0.5, 0.08, 0.5, -0.17);
    p.cubicTo(0.5, -0.52, 0.08, -0.5, 0, -0.28);
    p.closeSubpath();
    return p;
}

// Foot shared by the spade and the club. Its top edge at y 0.08 lies inside the spade's body and
// meets the lower edge of the club's filler rectangle, so neither sign shows a gap.
QPainterPath stem() {
    QPainterPath p;
    p.moveTo(-0.04, 0.08);
    p.quadTo(-0.04, 0.4, -0.22, 0.5);
    p.lineTo(0.22, 0.5);
    p.quadTo(0.04, 0.4, 0.04, 0.08);
    p.closeSubpath();
    return p;
}

QPainterPath spade() {
    QPainterPath p;
    p.moveTo(0, -0.5);
    p.cubicTo(-0.12, -0.3, -0.5, -0.1, -0.5, 0.13);
    p.cubicTo(-0.5, 0.38, -0.16, 0.42, -0.02, 0.22);
    p.lineTo(0.02, 0.22);
    p.cubicTo(0.16, 0.42, 0.5, 0.38, 0.5, 0.13);
    p.cubicTo(0.5, -0.1, 0.12, -0.3, 0, -0.5);
    p.closeSubpath();
    // With the default odd-even rule the overlap of body and stem would become a hole; winding
    // fill keeps it solid, and simplified() then merges both into one outline.
    p.setFillRule(Qt::WindingFill);
    p.addPath(stem());
    return p.simplified();
}

QPainterPath club() {
    QPainterPath p;
    p.setFillRule(Qt::WindingFill);
    const double r = 0.215;
    p.addEllipse(QPointF(0, -0.27), r, r);
    p.addEllipse(QPointF(-0.27, 0.09), r, r);
    p.addEllipse(QPointF(0.27, 0.09), r, r);
    // Fills the gap the three circles leave around the centre, down to y 0.08 where the stem
    // starts.
    p.addRect(QRectF(-0.12, -0.12, 0.24, 0.2));
    p.addPath(stem());
    return p.simplified();
}

QPainterPath diamond() {
    QPainterPath p;
    p.moveTo(0, -0.5);
    p.quadTo(0.18, -0.22, 0.4, 0);
    p.quadTo(0.18, 0.22, 0, 0.5);
    p.quadTo(-0.18, 0.22, -0.4, 0);
    p.quadTo(-0.18, -0.22, 0, -0.5);
    p.closeSubpath();
    return p;
}

} // namespace

// Numbers other than 1 to 3 all give the diamond.
QPainterPath suitPath(int suit, const QRectF& box) {
    QPainterPath unit;
    switch (suit) {
    case 1:
        unit = spade();
        break;
    case 2:
        unit = heart();
        break;
    case 3:
        unit = club();
        break;
    default:
        unit = diamond();
        break;
    }
    // Qt applies the last call first, so a point is scaled and then moved: for a box at (10, 20)
    // sized 40 x 60, the tip (0, -0.5) becomes (0, -30) and lands on (30, 20), the top edge.
    QTransform t;
    t.translate(box.center().x(), box.center().y());
    t.scale(box.width(), box.height());
    return t.map(unit);
}

} // namespace artgen
