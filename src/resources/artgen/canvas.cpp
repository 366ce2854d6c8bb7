// SPDX-License-Identifier: GPL-3.0-or-later
#include "canvas.h"

#include <QPaintDevice>

namespace artgen {

// At scale 2 a 73 x 97 picture gets 146 x 194 pixels, while painters keep using 73 x 97.
QImage canvas(int width, int height, int scale, QColor fill, QImage::Format format) {
    QImage image(width * scale, height * scale, format);
    image.setDevicePixelRatio(scale);
    image.fill(fill);
    return image;
}

int scaleOf(const QPainter& p) {
    return qRound(p.device()->devicePixelRatioF());
}

void alignHardPen(QPainter& p) {
    // At scale 2 this moves by one device pixel.
    if (scaleOf(p) > 1)
        p.translate(0.5, 0.5);
}

} // namespace artgen
