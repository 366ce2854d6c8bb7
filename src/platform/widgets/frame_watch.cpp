// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/widgets/frame_watch.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>
#include <QWindow>

namespace pellory {

FrameWatch::FrameWatch(QWidget* window, std::function<void()> changed)
    : QObject(window), window_(window), changed_(std::move(changed)) {
    QCoreApplication::instance()->installNativeEventFilter(this);
    window_->installEventFilter(this);
}

FrameWatch::~FrameWatch() {
    if (QCoreApplication* application = QCoreApplication::instance())
        application->removeNativeEventFilter(this);
}

void FrameWatch::queue() {
    if (queued_)
        return;
    // Qt reads the frame anew only after it has handled the event itself, so look afterwards.
    queued_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            queued_ = false;
            changed_();
        },
        Qt::QueuedConnection);
}

bool FrameWatch::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::Show:
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Expose:
    case QEvent::WinIdChange:
        break;
    default:
        return false;
    }
    if (watched == window_ && window_->windowHandle() && native_ != window_->windowHandle()) {
        // Exposure is told to the native window alone; the widget never sees it.
        native_ = window_->windowHandle();
        native_->installEventFilter(this);
    }
    queue();
    return false;
}

} // namespace pellory
