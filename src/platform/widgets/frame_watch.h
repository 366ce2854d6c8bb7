#pragma once

// Tells a top-level window when its window manager may have framed it anew. The frame's size
// (and so the window's outer size) is known only once the window manager has framed the window,
// which happens after the window is shown and raises no Qt event of its own; under X11 it comes
// with a configure or property event of the window (_NET_FRAME_EXTENTS).

#include <QAbstractNativeEventFilter>
#include <QObject>

#include <functional>

class QWidget;

namespace pellory {

class FrameWatch : public QObject, public QAbstractNativeEventFilter {
public:
    // Calls changed, through the event loop, after each such event of window's native window;
    // the call comes once Qt itself has taken note of the event. Lives as long as window.
    FrameWatch(QWidget* window, std::function<void()> changed);
    ~FrameWatch() override;

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    QWidget* window_;
    std::function<void()> changed_;
    bool queued_ = false;
};

} // namespace pellory
