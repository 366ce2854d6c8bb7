// SPDX-License-Identifier: GPL-3.0-or-later
// The frame's events on Windows: the frame is the system's, and it changes with the window's
// position, size, style, theme or the screen's density.
#include "platform/widgets/frame_watch.h"

#include <QWidget>

#include <windows.h>

namespace pellory {

bool FrameWatch::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    if (eventType != "windows_generic_MSG" || !window_->testAttribute(Qt::WA_WState_Created))
        return false;
    const auto* msg = static_cast<const MSG*>(message);
    switch (msg->message) {
    case WM_WINDOWPOSCHANGED:
    case WM_NCCALCSIZE:
    case WM_STYLECHANGED:
    case WM_THEMECHANGED:
    case WM_DPICHANGED:
    case WM_SHOWWINDOW:
        break;
    default:
        return false;
    }
    // The window's handle without asking for it: winId() would create the window, and these
    // messages also come while the system creates it.
    const WId own = window_->internalWinId();
    if (own != 0 && msg->hwnd == reinterpret_cast<HWND>(own))
        queue();
    return false;
}

} // namespace pellory
