// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Tells a top-level window when its frame may have changed. The frame's size (and so the
// window's outer size) is known only once the window has been framed, which happens after the
// window is shown and raises no Qt event of its own: under X11 the window manager's frame comes
// with a configure or property event of the window (_NET_FRAME_EXTENTS); under Wayland the
// frame Qt draws itself is sized when the window is first exposed; on Windows the system's frame
// changes with the window's position messages.

#include <QAbstractNativeEventFilter>
#include <QObject>

#include <functional>

class QWidget;
class QWindow;

namespace pellory {

class FrameWatch : public QObject, public QAbstractNativeEventFilter {
public:
    // Calls changed, through the event loop, after each such event of window's native window;
    // the call comes once Qt itself has taken note of the event. Lives as long as window.
    FrameWatch(QWidget* window, std::function<void()> changed);
    ~FrameWatch() override;

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void queue();

    QWidget* window_;
    QWindow* native_ = nullptr; // the native window watched for exposure, once there is one
    std::function<void()> changed_;
    bool queued_ = false;
};

} // namespace pellory
