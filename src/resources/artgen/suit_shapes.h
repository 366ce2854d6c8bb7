// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The four suit signs as vector outlines, shared by the card faces and the glyphs.

#include <QPainterPath>
#include <QRectF>

namespace artgen {

// The outline of `suit` (1 spades, 2 hearts, 3 clubs, 4 diamonds) fitted into `box`.
QPainterPath suitPath(int suit, const QRectF& box);

inline bool isRedSuit(int suit) {
    return suit == 2 || suit == 4;
}

} // namespace artgen
