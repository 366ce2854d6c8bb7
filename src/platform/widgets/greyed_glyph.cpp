// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/widgets/greyed_glyph.h"

#include <QImage>

namespace pellory {

QPixmap greyedGlyph(const QPixmap& glyph) {
    if (glyph.isNull()) {
        return glyph;
    }
    QImage image = glyph.toImage().convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            // A light grey of the pixel's brightness: the shape stays readable, the colour goes.
            const int grey = 96 + qGray(line[x]) * 5 / 8;
            line[x] = qRgba(grey, grey, grey, qAlpha(line[x]));
        }
    }
    QPixmap greyed = QPixmap::fromImage(image);
    greyed.setDevicePixelRatio(glyph.devicePixelRatio());
    return greyed;
}

} // namespace pellory
