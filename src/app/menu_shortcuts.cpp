// SPDX-License-Identifier: GPL-3.0-or-later
#include "menu_shortcuts.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QWidget>

namespace pellory {

MenuShortcuts::MenuShortcuts(QWidget* window, QObject* parent) : QObject(parent), window_(window) {
    qApp->installEventFilter(this);
}

void MenuShortcuts::add(QAction* item, std::vector<QMenu*> menus) {
    entries_.push_back({item, std::move(menus)});
}

const MenuShortcuts::Entry* MenuShortcuts::match(QObject* watched, QEvent* event) const {
    if (event->type() != QEvent::ShortcutOverride && event->type() != QEvent::KeyPress)
        return nullptr;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || widget->window() != window_)
        return nullptr;
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == 0 || key->key() == Qt::Key_unknown)
        return nullptr;
    const QKeyCombination combination(key->modifiers() & ~Qt::KeypadModifier,
                                      static_cast<Qt::Key>(key->key()));
    const QKeySequence typed(combination);
    for (const Entry& entry : entries_) {
        // An item may have a second key, as Exit has Ctrl+Q beside Ctrl+X.
        if (entry.item->shortcuts().contains(typed))
            return &entry;
    }
    return nullptr;
}

bool MenuShortcuts::usable(const Entry& entry) const {
    if (!entry.item->isEnabled())
        return false;
    for (QMenu* menu : entry.menus) {
        if (!menu->menuAction()->isEnabled())
            return false;
    }
    return true;
}

bool MenuShortcuts::eventFilter(QObject* watched, QEvent* event) {
    const Entry* entry = match(watched, event);
    if (!entry)
        return QObject::eventFilter(watched, event);
    if (event->type() == QEvent::ShortcutOverride) {
        // Claiming the override keeps Qt's own shortcut handling out; the key press then comes
        // here and is acted on once.
        event->accept();
        return true;
    }
    if (usable(*entry))
        entry->item->trigger();
    return true;
}

} // namespace pellory
