/*
 * Paints a one-line status strip by hand: setSimpleText stores the text and asks for a repaint,
 * and paintEvent draws whatever is stored by then.
 */
#include "status_bar.h"

#include "platform/widgets.h"

#include <QPainter>

namespace pellory {

TStatusBar::TStatusBar(QWidget* parent) : QWidget(parent) {
    setFont(layoutFont(FontFace::MsSansSerif, 12));
}

void TStatusBar::setSimpleText(const QString& text) {
    text_ = text;
    update();
}

QString TStatusBar::simpleText() const {
    return text_;
}

void TStatusBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().window());
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawLine(0, 0, width() - 1, 0);
    painter.setPen(Qt::black);
    // The text keeps 4 pixels clear at each side.
    painter.drawText(rect().adjusted(4, 1, -4, 0), Qt::AlignVCenter | Qt::AlignLeft, text_);
}

} // namespace pellory
