// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/widgets/panel.h"

#include "platform/widgets/bevel_lines.h"

namespace pellory {

using namespace bevel_lines;

// Draws a bevelled container by hand: QFrame's own frame is switched off, so the boxes from
// paintEvent are its only border.
Panel::Panel(QWidget* parent, bool raisedInner) : QFrame(parent), raisedInner_(raisedInner) {
    setFrameStyle(QFrame::NoFrame);
}

void Panel::setCaption(const QString& caption) {
    caption_ = caption;
    update();
}

void Panel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    drawBox(painter, rect(), shadow, highlight);
    // One pixel further in, with the two colours swapped so this bevel faces the other way.
    if (raisedInner_) {
        drawBox(painter, rect().adjusted(1, 1, -1, -1), highlight, shadow);
    }
    if (!caption_.isEmpty()) {
        painter.setPen(palette().color(QPalette::WindowText));
        painter.drawText(rect(), Qt::AlignCenter, caption_);
    }
}

} // namespace pellory
