// SPDX-License-Identifier: GPL-3.0-or-later
#include "window_width.h"

#include "platform/widgets/frame_watch.h"

#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace pellory {

WindowWidth::WindowWidth(QWidget* window, int outer)
    : window_(window), outer_(outer),
      // The frame arrives after the first map: the outer width follows it.
      frameWatch_(std::make_unique<FrameWatch>(window, [this] { followFrame(); })) {}

WindowWidth::~WindowWidth() = default;

void WindowWidth::shown() {
    // Widths are outer widths, frame included; a frame already known counts from the start.
    apply();
    if (centred_)
        return;
    centred_ = true;
    centreOnScreen();
}

void WindowWidth::centreOnScreen() {
    if (QScreen* screen = window_->screen()) {
        const QRect area = screen->availableGeometry();
        const QMargins frame = frameMargins();
        const QSize outer(window_->width() + frame.left() + frame.right(),
                          window_->height() + frame.top() + frame.bottom());
        // A screen smaller than the window keeps its top left corner (menu, chat) in sight.
        moveFrameTo({std::max(area.left(), area.left() + (area.width() - outer.width()) / 2),
                     std::max(area.top(), area.top() + (area.height() - outer.height()) / 2)});
    }
}

void WindowWidth::keepOnScreen() {
    // The window widens to the right; where that runs past the screen's edge it moves left, as
    // far as the screen's left edge and no further (the chat column stays in sight first).
    if (!window_->isVisible())
        return;
    QScreen* screen = window_->screen();
    if (screen == nullptr)
        return;
    const QRect area = screen->availableGeometry();
    const QMargins frame = frameMargins();
    const QPoint place = framePosition();
    const int left = place.x();
    const int right = left + frame.left() + client_ + frame.right();
    int moved = left;
    if (right > area.x() + area.width())
        moved = area.x() + area.width() - (right - left);
    moved = std::max(moved, area.x());
    int top = place.y();
    const int bottom = top + frame.top() + window_->height() + frame.bottom();
    if (bottom > area.y() + area.height())
        top = area.y() + area.height() - (bottom - top);
    top = std::max(top, area.y()); // the title bar, and with it the menu, stays in sight
    if (moved != left || top != place.y())
        moveFrameTo({moved, top});
}

QPoint WindowWidth::framePosition() const {
    if (QWindow* handle = window_->windowHandle())
        return handle->framePosition();
    return window_->pos();
}

void WindowWidth::moveFrameTo(QPoint place) {
    // The client area is placed, from the frame asked for afresh: the widget's move() counts
    // from its own copy of the frame, and while that copy still says "none" (the frame told
    // without a move or resize since) a move to where the frame should be lands the client area
    // there instead, leaving the title bar above the screen, or is dropped as no move at all.
    const QMargins frame = frameMargins();
    window_->setGeometry(QRect(place + QPoint(frame.left(), frame.top()), window_->size()));
}

void WindowWidth::followFrame() {
    const QMargins frame = frameMargins();
    // The title bar may be told after the sides: a frame that grows only at the top moves the
    // window as much as one that widens.
    if (!window_->isVisible() || frame == seenFrame_)
        return;
    apply();
    if (!framed_) {
        framed_ = true;
        // Centred at its real outer size, as it was centred before the frame was known.
        centreOnScreen();
    } else {
        keepOnScreen();
    }
}

QMargins WindowWidth::frameMargins() const {
    // Asked of the native window each time: the widget's own copy of the frame (behind
    // frameGeometry) is renewed only when the widget moves or resizes, and a window manager may
    // frame the window without doing either.
    if (!window_->isVisible() || window_->windowHandle() == nullptr)
        return {};
    return window_->windowHandle()->frameMargins();
}

int WindowWidth::outer() const {
    const QMargins frame = frameMargins();
    return window_->width() + frame.left() + frame.right();
}

bool WindowWidth::held() const {
    if (window_->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen))
        return false;
    return client_ == 0 || window_->width() == client_;
}

void WindowWidth::setOuter(int outer, int leastClient) {
    outer_ = outer;
    leastClient_ = leastClient;
    apply();
    keepOnScreen();
}

void WindowWidth::apply() {
    const QMargins frame = frameMargins();
    seenFrame_ = frame;
    frame_ = frame.left() + frame.right();
    client_ = std::max(outer_ - frame_, leastClient_);
    window_->setFixedWidth(client_);
}

} // namespace pellory
