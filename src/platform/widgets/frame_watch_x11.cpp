// SPDX-License-Identifier: GPL-3.0-or-later
// The frame's events under X11: the window manager's frame comes with a configure, reparent or
// property event of the window (_NET_FRAME_EXTENTS).
#include "platform/widgets/frame_watch.h"

#include <QWidget>

#include <xcb/xcb.h>

namespace pellory {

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
    if (subject == static_cast<xcb_window_t>(window_->winId()))
        queue();
    return false;
}

} // namespace pellory
