// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The helpers every drawing uses to work at any scale in its own 1x coordinates.

#include "art.h"

#include <QPainter>

namespace artgen {

// The scale of the picture p draws on.
int scaleOf(const QPainter& p);

// For hard-edged (not smoothed) one-pixel pens on whole coordinates: at scale 1 the rasteriser
// lays such a line on the pixels right of and below it; at larger scales a pen is centred on its
// line, so the painter moves by half a pixel to cover the same (larger) pixels. Use between
// save() and restore().
void alignHardPen(QPainter& p);

} // namespace artgen
