// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/widgets/fixed_dialog.h"

#include "platform/widgets/fonts.h"
#include "platform/widgets/modal_result.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMoveEvent>
#include <QScreen>
#include <QShowEvent>
#include <QTimer>
#include <QWindow>

#include <algorithm>

namespace pellory {

FixedDialog::FixedDialog(QWidget* owner, const QString& caption, int clientWidth, int clientHeight,
                         bool escapeCloses)
    : QDialog(owner), escapeCloses_(escapeCloses) {
    // A dialog frame: caption and close box, no help button, not resizable.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    setWindowTitle(caption);
    setFont(layoutFont(FontFace::MsSansSerif, 12));
    setFixedSize(clientWidth, clientHeight);
}

void FixedDialog::reject() {
    done(mrCancel);
}

void FixedDialog::keyPressEvent(QKeyEvent* event) {
    if (!escapeCloses_ && event->matches(QKeySequence::Cancel)) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void FixedDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (event->spontaneous()) {
        return;
    }
    placedAgain_ = 0;
    shown_.start();
    centreOverOwner();
}

void FixedDialog::moveEvent(QMoveEvent* event) {
    QDialog::moveEvent(event);
    // Some X11 window managers (weston's) put a new window where they like, whatever it asked
    // for: soon after it is shown, a dialog that lands elsewhere is placed again, twice at most,
    // so it never fights a window manager that keeps it where it is. Wayland places windows
    // itself and tells the program nothing.
    constexpr qint64 kSettleMs = 2000;
    if (QGuiApplication::platformName() != QStringLiteral("xcb") || !shown_.isValid() ||
        shown_.elapsed() > kSettleMs || placedAgain_ >= 2)
        return;
    if ((frameGeometry().topLeft() - wantedFrame_).manhattanLength() <= 2)
        return;
    ++placedAgain_;
    QTimer::singleShot(0, this, [this] {
        if (isVisible())
            centreOverOwner();
    });
}

void FixedDialog::centreOverOwner() {
    // Over the window it belongs to, where the player is looking; on the screen's middle when
    // there is none. Inside the screen's available area either way.
    const QScreen* screen = this->screen();
    const QWidget* over = parentWidget() ? parentWidget()->window() : nullptr;
    if (over != nullptr && over->isVisible())
        screen = over->screen();
    if (screen == nullptr)
        return;
    const QRect available = screen->availableGeometry();
    const QPoint centre =
        over != nullptr && over->isVisible() ? over->frameGeometry().center() : available.center();
    // The dialog's own frame, once the window manager has framed it; before that its owner's is
    // the best guess (one window manager frames both alike).
    QMargins margins;
    if (windowHandle() != nullptr && !windowHandle()->frameMargins().isNull())
        margins = windowHandle()->frameMargins();
    else if (over != nullptr && over->isVisible() && over->windowHandle() != nullptr)
        margins = over->windowHandle()->frameMargins();
    const int frameWidth = width() + margins.left() + margins.right();
    const int frameHeight = height() + margins.top() + margins.bottom();
    QPoint topLeft = centre - QPoint(frameWidth / 2, frameHeight / 2);
    topLeft.setX(std::clamp(topLeft.x(), available.left(),
                            std::max(available.left(), available.right() + 1 - frameWidth)));
    topLeft.setY(std::clamp(topLeft.y(), available.top(),
                            std::max(available.top(), available.bottom() + 1 - frameHeight)));
    wantedFrame_ = topLeft;
    // Placed by its client area: a frame position asked for before the window manager framed
    // the dialog lands on the client instead (openbox), a title bar too high.
    setGeometry(QRect(topLeft + QPoint(margins.left(), margins.top()), size()));
}

} // namespace pellory
