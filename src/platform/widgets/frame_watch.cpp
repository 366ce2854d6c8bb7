#include "platform/widgets/frame_watch.h"

#include <QCoreApplication>
#include <QWidget>

#include <xcb/xcb.h>

namespace pellory {

FrameWatch::FrameWatch(QWidget* window, std::function<void()> changed)
    : QObject(window), window_(window), changed_(std::move(changed)) {
    QCoreApplication::instance()->installNativeEventFilter(this);
}

FrameWatch::~FrameWatch() {
    if (QCoreApplication* application = QCoreApplication::instance())
        application->removeNativeEventFilter(this);
}

bool FrameWatch::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    if (eventType != "xcb_generic_event_t" || !window_->testAttribute(Qt::WA_WState_Created))
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    xcb_window_t subject = XCB_WINDOW_NONE;
    switch (event->response_type & 0x7F) {
    case XCB_CONFIGURE_NOTIFY:
        subject = reinterpret_cast<const xcb_configure_notify_event_t*>(event)->window;
        break;
    case XCB_PROPERTY_NOTIFY:
        subject = reinterpret_cast<const xcb_property_notify_event_t*>(event)->window;
        break;
    case XCB_REPARENT_NOTIFY:
        subject = reinterpret_cast<const xcb_reparent_notify_event_t*>(event)->window;
        break;
    default:
        return false;
    }
    if (subject != static_cast<xcb_window_t>(window_->winId()) || queued_)
        return false;
    // Qt reads the frame anew only after it has handled the event itself, so look afterwards.
    queued_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            queued_ = false;
            changed_();
        },
        Qt::QueuedConnection);
    return false;
}

} // namespace pellory
