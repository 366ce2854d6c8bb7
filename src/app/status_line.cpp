// SPDX-License-Identifier: GPL-3.0-or-later
#include "status_line.h"

#include "platform/widgets/fonts.h"

#include <QAccessibleWidget>
#include <QPainter>

namespace pellory {

namespace {

// To a screen reader the bar is a status bar whose name is the text it shows.
QAccessibleInterface* statusBarAccessible(const QString& key, QObject* object) {
    if (key == QLatin1String("pellory::StatusLine") && object->isWidgetType())
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::StatusBar);
    return nullptr;
}

} // namespace

StatusLine::StatusLine(QWidget* parent) : QWidget(parent) {
    static const bool installed = [] {
        QAccessible::installFactory(statusBarAccessible);
        return true;
    }();
    (void)installed;
    setFont(layoutFont(FontFace::MsSansSerif, 12));
}

void StatusLine::setSimpleText(const QString& text) {
    text_ = text;
    // Changing the name tells a screen reader that the status changed.
    setAccessibleName(text);
    update();
}

QString StatusLine::simpleText() const {
    return text_;
}

void StatusLine::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().window());
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawLine(0, 0, width() - 1, 0);
    // The theme's text colour, so the status stays readable on a dark desktop.
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(rect().adjusted(4, 1, -4, 0), Qt::AlignVCenter | Qt::AlignLeft, text_);
}

} // namespace pellory
