// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/widgets/bevel.h"

#include "platform/widgets/bevel_lines.h"

namespace pellory {

using namespace bevel_lines;

Bevel::Bevel(QWidget* parent, Style style) : QWidget(parent), style_(style) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void Bevel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRect box = rect();
    switch (style_) {
    case Style::Lowered:
        drawBox(painter, box, shadow, highlight);
        break;
    case Style::Raised:
        drawBox(painter, box, highlight, shadow);
        break;
    case Style::Frame:
        // A groove: a shadow box with a highlight box one pixel down and right.
        painter.setPen(highlight);
        painter.drawRect(box.adjusted(1, 1, -1, -1));
        painter.setPen(shadow);
        painter.drawRect(box.adjusted(0, 0, -2, -2));
        break;
    }
}

} // namespace pellory
