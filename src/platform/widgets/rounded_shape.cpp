// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/widgets/rounded_shape.h"

#include <QPainter>

#include <algorithm>

namespace pellory {

RoundedShape::RoundedShape(QWidget* parent, QColor fill, QColor outline, int outlineWidth)
    : QWidget(parent), fill_(fill), outline_(outline), outlineWidth_(outlineWidth) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void RoundedShape::paintEvent(QPaintEvent*) {
    // The smooth outline is costly to draw, and the card or die on top of it repaints a part of
    // it at every turn: it is drawn once for each size and copied from then on.
    const qreal ratio = devicePixelRatioF();
    const QSize pixels = (QSizeF(size()) * ratio).toSize();
    if (drawn_.size() != pixels || drawn_.devicePixelRatio() != ratio) {
        drawn_ = QPixmap(pixels);
        drawn_.setDevicePixelRatio(ratio);
        drawn_.fill(Qt::transparent);
        drawShape(drawn_);
    }
    QPainter(this).drawPixmap(0, 0, drawn_);
}

void RoundedShape::drawShape(QPaintDevice& device) const {
    QPainter painter(&device);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(fill_);
    if (outlineWidth_ > 0) {
        painter.setPen(QPen(outline_, outlineWidth_));
    } else {
        painter.setPen(Qt::NoPen);
    }
    // The corners are quarter ellipses a quarter of the shorter side across.
    const double radius = std::min(width(), height()) / 8.0;
    const double inset = outlineWidth_ / 2.0;
    painter.drawRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset), radius, radius);
}

} // namespace pellory
