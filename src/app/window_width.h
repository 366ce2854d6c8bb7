#pragma once

// The main window's width as the player sees it: the outer width, frame included. A window
// manager frames the window only after it is first shown and may frame it anew later (another
// theme, say); the outer width is kept and the client area gives way. The window is centred on
// its screen when first shown, and again at its real outer size once the frame is known.

#include <QMargins>

#include <memory>

class QWidget;

namespace pellory {

class FrameWatch;

class WindowWidth {
public:
    WindowWidth(QWidget* window, int outer);
    ~WindowWidth();

    int outer() const;
    void setOuter(int outer);
    // From the window's show event.
    void shown();

private:
    void followFrame();
    QMargins frameMargins() const; // the frame the window manager draws; none while hidden
    void centreOnScreen();

    QWidget* window_;
    int outer_;           // the outer width last asked for
    int frame_ = 0;       // the frame's width (both sides) when outer_ was applied
    bool framed_ = false; // the window manager has told the frame
    bool centred_ = false;
    std::unique_ptr<FrameWatch> frameWatch_;
};

} // namespace pellory
