// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/widgets/picture_control.h"

#include "platform/widgets/picture_accessible.h"

#include <QAccessible>
#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QTimer>

#include <utility>

namespace pellory {

PictureControl::PictureControl(QWidget* parent) : QWidget(parent) {
    installPictureAccessible();
}

void PictureControl::setPicture(const QPixmap& picture, PictureAtRatio atRatio) {
    picture_ = picture;
    atRatio_ = std::move(atRatio);
    showCovering();
}

void PictureControl::setSpokenName(std::function<QString()> spoken) {
    spoken_ = std::move(spoken);
}

QString PictureControl::spokenName() const {
    return spoken_ ? spoken_() : QString();
}

void PictureControl::spokenNameChanged() {
    // Only a listening screen reader is told; otherwise this costs nothing.
    if (QAccessible::isActive()) {
        QAccessibleEvent event(this, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&event);
    }
}

void PictureControl::afterNextPaint(std::function<void()> then, int latestMs) {
    afterPaint_.push_back(std::move(then));
    if (!paintWait_) {
        paintWait_ = new QTimer(this);
        paintWait_->setSingleShot(true);
        connect(paintWait_, &QTimer::timeout, this, &PictureControl::runAfterPaint);
    }
    if (!paintWait_->isActive())
        paintWait_->start(latestMs);
    update();
}

void PictureControl::runAfterPaint() {
    if (paintWait_)
        paintWait_->stop();
    // Taken out first: what runs may ask for the next paint again.
    std::vector<std::function<void()>> waiting;
    waiting.swap(afterPaint_);
    for (auto& then : waiting)
        then();
}

void PictureControl::setStretch(bool stretch) {
    stretch_ = stretch;
    showCovering();
}

void PictureControl::setCenter(bool center) {
    center_ = center;
    showCovering();
}

void PictureControl::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    showCovering();
}

void PictureControl::showCovering() {
    // A picture without transparency hides everything below it: marked opaque, a new picture
    // repaints only itself, not the shapes, bevels and window under it (about half of a card
    // flip's cost otherwise). A card is a little narrower than its control, so the control is
    // cut to the picture (a mask); one that takes clicks keeps its whole area for them.
    // The same kind of picture as before (every die and card face is) changes nothing else.
    const Covering now{picture_.isNull() ? QSize() : picture_.deviceIndependentSize().toSize(),
                       size(),
                       picture_.hasAlphaChannel(),
                       stretch_,
                       center_,
                       bool(onClick),
                       isWindow()};
    if (now == covering_) {
        update();
        return;
    }
    covering_ = now;
    // A picture on its own, as a window, has nothing below it to spare.
    QRegion shape;
    bool opaque = !isWindow() && !picture_.isNull() && !picture_.hasAlphaChannel();
    if (opaque && !stretch_) {
        const QSize natural = picture_.deviceIndependentSize().toSize();
        if (center_)
            opaque = natural == size();
        else if (natural.width() < width() || natural.height() < height())
            shape = QRegion(QRect(QPoint(0, 0), natural.boundedTo(size())));
    }
    if (!shape.isEmpty() && onClick)
        opaque = false;
    if (!opaque || shape.isEmpty()) {
        if (!mask().isEmpty())
            clearMask();
    } else if (mask() != shape) {
        setMask(shape);
    }
    setAttribute(Qt::WA_OpaquePaintEvent, opaque);
    update();
}

void PictureControl::paintEvent(QPaintEvent*) {
    // Queued: the paint reaches the window system when this whole repaint is flushed, after
    // every widget in it has painted.
    if (!afterPaint_.empty())
        QMetaObject::invokeMethod(this, &PictureControl::runAfterPaint, Qt::QueuedConnection);
    if (picture_.isNull()) {
        return;
    }
    // Drawn at the resolution of the screen this control is on, which may not be the one the
    // picture was drawn for.
    const QPixmap shown = atRatio_ ? atRatio_(devicePixelRatioF()) : picture_;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (stretch_) {
        painter.drawPixmap(rect(), shown);
        return;
    }
    if (center_) {
        const QSize natural = shown.deviceIndependentSize().toSize();
        const QSize fitted = natural.boundedTo(size()) == natural
                                 ? natural
                                 : natural.scaled(size(), Qt::KeepAspectRatio);
        const QRect target(QPoint((width() - fitted.width()) / 2, (height() - fitted.height()) / 2),
                           fitted);
        painter.drawPixmap(target, shown);
        return;
    }
    // At its natural size: at a ratio the picture was drawn for, pixel for pixel.
    painter.drawPixmap(0, 0, shown);
}

void PictureControl::mousePressEvent(QMouseEvent* event) {
    // Taking the press makes the release come here too.
    event->setAccepted(event->button() == Qt::LeftButton);
}

void PictureControl::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint())) {
        return;
    }
    if (isVisible() && isEnabled() && onClick) {
        onClick();
    }
}

} // namespace pellory
