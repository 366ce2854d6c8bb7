// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The one-pixel lines that bevels and panels are drawn with.

#include <QColor>
#include <QPainter>
#include <QRect>

namespace pellory::bevel_lines {

inline const QColor shadow(128, 128, 128);
inline const QColor highlight(255, 255, 255);

// A one-pixel box: top and left edges in one colour, bottom and right in the other.
inline void drawBox(QPainter& painter, QRect box, QColor topLeft, QColor bottomRight) {
    painter.setPen(topLeft);
    painter.drawLine(box.topLeft(), box.topRight());
    painter.drawLine(box.topLeft(), box.bottomLeft());
    painter.setPen(bottomRight);
    painter.drawLine(box.topRight(), box.bottomRight());
    painter.drawLine(box.bottomLeft(), box.bottomRight());
}

} // namespace pellory::bevel_lines
