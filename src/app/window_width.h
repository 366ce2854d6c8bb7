// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The main window's width as the player sees it: the outer width, frame included. The frame is
// known only after the window is first shown (a window manager's frame under X11, the frame Qt
// draws itself under Wayland) and may change later (another theme, say); the outer width is
// kept and the client area gives way, but never below what its controls need: a frame told
// larger than it is (a compositor counting its shadow) must not cut them off. The window is
// centred on its screen when first shown, again at its real outer size once the frame is known,
// and kept inside the screen's available area when it widens.

#include <QMargins>
#include <QPoint>

#include <memory>

class QWidget;

namespace pellory {

class FrameWatch;

class WindowWidth {
public:
    WindowWidth(QWidget* window, int outer);
    ~WindowWidth();

    int outer() const;
    // leastClient: the client width the controls then shown need, whatever the frame.
    void setOuter(int outer, int leastClient = 0);
    // The outer width last asked for.
    int asked() const { return outer_; }
    // The window is still at the width last asked for: neither maximised nor resized since.
    bool held() const;
    // From the window's show event.
    void shown();

private:
    void followFrame();
    void apply();
    QMargins frameMargins() const; // the frame around the window; none while hidden
    void centreOnScreen();
    void keepOnScreen();
    QPoint framePosition() const; // the frame's top left corner
    void moveFrameTo(QPoint place);

    QWidget* window_;
    int outer_;           // the outer width last asked for
    int leastClient_ = 0; // the client width never gone below
    int frame_ = 0;       // the frame's width (both sides) when outer_ was applied
    int client_ = 0;      // the client width applied
    QMargins seenFrame_;  // the whole frame last followed: its top may come after its sides
    bool framed_ = false; // the frame has been told
    bool centred_ = false;
    std::unique_ptr<FrameWatch> frameWatch_;
};

} // namespace pellory
