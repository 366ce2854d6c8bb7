// SPDX-License-Identifier: GPL-3.0-or-later
#include "menu_mnemonics.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>

namespace pellory {

// Acts both as the menus' style and as an application-wide event filter. The filter tracks whether
// Alt is down and repaints the menus when that changes; the repaint then asks styleHint(), which
// answers from the same flag.
MenuMnemonics::MenuMnemonics(QMenuBar* bar) : bar_(bar) {
    // The style lives with the bar; a style given to a widget is not owned by it.
    setParent(bar);
    adopt(bar);
    qApp->installEventFilter(this);
}

void MenuMnemonics::adopt(QWidget* menu) {
    menu->setStyle(this);
    for (QMenu* submenu : menu->findChildren<QMenu*>())
        submenu->setStyle(this);
}

int MenuMnemonics::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                             QStyleHintReturn* returnData) const {
    if (hint == SH_UnderlineShortcut)
        return altHeld_ ? 1 : 0;
    return QProxyStyle::styleHint(hint, option, widget, returnData);
}

bool MenuMnemonics::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type == QEvent::KeyPress || type == QEvent::KeyRelease) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Pressing Alt sets the flag, pressing F meanwhile keeps it, and only releasing Alt clears
        // it. The filter can see one key event several times, so it repaints on a change only.
        const bool held = type == QEvent::KeyPress ? (key->key() == Qt::Key_Alt || altHeld_)
                                                   : (key->key() == Qt::Key_Alt ? false : altHeld_);
        if (held != altHeld_) {
            altHeld_ = held;
            repaintMenus();
        }
    } else if (type == QEvent::WindowDeactivate && altHeld_ && watched == bar_->window()) {
        // Once another window is active, the release of Alt may not arrive here, and the
        // underlines would stay.
        altHeld_ = false;
        repaintMenus();
    }
    return QProxyStyle::eventFilter(watched, event);
}

void MenuMnemonics::repaintMenus() {
    bar_->update();
    for (QMenu* menu : bar_->findChildren<QMenu*>())
        menu->update();
}

} // namespace pellory
