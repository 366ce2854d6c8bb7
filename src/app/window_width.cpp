#include "window_width.h"

#include "platform/widgets/frame_watch.h"

#include <QScreen>
#include <QWidget>
#include <QWindow>

namespace pellory {

WindowWidth::WindowWidth(QWidget* window, int outer)
    : window_(window), outer_(outer),
      // The frame arrives after the first map: the outer width follows it.
      frameWatch_(std::make_unique<FrameWatch>(window, [this] { followFrame(); })) {}

WindowWidth::~WindowWidth() = default;

void WindowWidth::shown() {
    // Widths are outer widths, frame included; a frame already known counts from the start.
    setOuter(outer_);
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
        window_->move(area.left() + (area.width() - outer.width()) / 2,
                      area.top() + (area.height() - outer.height()) / 2);
    }
}

void WindowWidth::followFrame() {
    const QMargins frame = frameMargins();
    if (!window_->isVisible() || frame.left() + frame.right() == frame_)
        return;
    setOuter(outer_);
    if (!framed_) {
        framed_ = true;
        // Centred at its real outer size, as it was centred before the frame was known.
        centreOnScreen();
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

void WindowWidth::setOuter(int outer) {
    outer_ = outer;
    const QMargins frame = frameMargins();
    frame_ = frame.left() + frame.right();
    window_->setFixedWidth(outer - frame_);
}

} // namespace pellory
