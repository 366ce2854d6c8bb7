// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Menu shortcuts that are taken before the focused control sees the key, whether or not their item
// is enabled, as the menus of the desktop this program comes from behave: Ctrl+C never copies from
// a chat box and Delete never edits the chat input. The item acts only when it and every menu above
// it are enabled. Qt alone would hand the key of a disabled item on to the focused control.

#include <QKeySequence>
#include <QObject>

#include <vector>

class QAction;
class QMenu;
class QWidget;

namespace pellory {

class MenuShortcuts : public QObject {
    Q_OBJECT
public:
    // Watches the keys typed anywhere in window (but not in its dialogs or open menus).
    MenuShortcuts(QWidget* window, QObject* parent);
    // An item of a menu, with the chain of menus it lies in, outermost first.
    void add(QAction* item, std::vector<QMenu*> menus);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Entry {
        QAction* item;
        std::vector<QMenu*> menus;
    };
    const Entry* match(QObject* watched, QEvent* event) const;
    bool usable(const Entry& entry) const;

    QWidget* window_;
    std::vector<Entry> entries_;
};

} // namespace pellory
