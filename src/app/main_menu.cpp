// SPDX-License-Identifier: GPL-3.0-or-later
#include "main_menu.h"

#include "app/how_to_play_dialog.h"
#include "app/main_layout.h"
#include "app/menu_mnemonics.h"
#include "app/menu_shortcuts.h"
#include "platform/sound/sound.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

#include <utility>
#include <vector>

namespace pellory {

// Fills the menu bar from left to right and stores the menus, and the items other code needs, in
// the controls struct. Each item is made by one local helper that ties its trigger to a handler
// run through the guard, and hands items with a key to a shared shortcuts object together with the
// menus that lead to them. The mnemonic style comes last, because it adopts the menus that exist
// when it is made. The mute item is added by a separate function, which needs the View menu to be
// built already.
void buildMainMenu(QMainWindow* window, MainControls& k, const MenuHandlers& on,
                   const Guard& guard) {
    QMenuBar* bar = window->menuBar();
    auto* shortcuts = new MenuShortcuts(window, window);
    // The lambda holds its own copy of guard, and each connection copies it again, because items
    // are triggered long after this function and its reference parameters are gone.
    auto item = [window, shortcuts, guard](QMenu* menu, const QString& caption, QKeySequence key,
                                           std::function<void()> handler,
                                           std::vector<QMenu*> chain) {
        QAction* action = menu->addAction(caption);
        action->setShortcut(key);
        // With widget context Qt does not fire the key window-wide from an item that sits only in
        // a menu. The key still shows beside the caption, and acting on it is left to the
        // shortcuts object.
        action->setShortcutContext(Qt::WidgetShortcut);
        QObject::connect(action, &QAction::triggered, window,
                         [guard, handler = std::move(handler)] { guard(handler); });
        // Items without a key, such as Shuffle Cards and About, are reached through the menu only
        // and are not registered.
        if (!key.isEmpty())
            shortcuts->add(action, std::move(chain));
        return action;
    };

    k.fileMenu = bar->addMenu(QStringLiteral("&File"));
    k.connectAction = item(k.fileMenu, QStringLiteral("&Connect to Host..."),
                           QKeySequence(Qt::CTRL | Qt::Key_C), on.connectToHost, {k.fileMenu});
    k.hostAction = item(k.fileMenu, QStringLiteral("&Host a Game..."),
                        QKeySequence(Qt::CTRL | Qt::Key_H), on.host, {k.fileMenu});
    k.cancelAction = item(k.fileMenu, QStringLiteral("C&ancel"), QKeySequence(Qt::Key_Delete),
                          on.cancel, {k.fileMenu});
    k.disconnectAction = item(k.fileMenu, QStringLiteral("&Disconnect"),
                              QKeySequence(Qt::CTRL | Qt::Key_D), on.disconnect, {k.fileMenu});
    k.fileMenu->addSeparator();
    k.exitAction = item(k.fileMenu, QStringLiteral("E&xit (Vorn)"),
                        QKeySequence(Qt::CTRL | Qt::Key_X), on.quit, {k.fileMenu});
    // Ctrl+Q ends programs on this desktop; the menu keeps showing Ctrl+X, the first of the two.
    k.exitAction->setShortcuts(
        {QKeySequence(Qt::CTRL | Qt::Key_X), QKeySequence(Qt::CTRL | Qt::Key_Q)});

    k.gameMenu = bar->addMenu(QStringLiteral("&Game"));
    k.cardsMenu = k.gameMenu->addMenu(QStringLiteral("&Cards"));
    // The chain names the menus from the bar inward, so an item in the Cards submenu lists Game
    // first and then Cards.
    k.oneDeckAction = item(k.cardsMenu, QStringLiteral("&One Deck"), QKeySequence(Qt::Key_F1),
                           on.setUpOneDeck, {k.gameMenu, k.cardsMenu});
    k.splitDeckAction = item(k.cardsMenu, QStringLiteral("&Split Deck"), QKeySequence(Qt::Key_F2),
                             on.setUpSplitDeck, {k.gameMenu, k.cardsMenu});
    k.shuffleAction = item(k.cardsMenu, QStringLiteral("S&huffle Cards"), QKeySequence(),
                           on.shuffle, {k.gameMenu, k.cardsMenu});
    k.diceAction = item(k.gameMenu, QStringLiteral("&Dice"), QKeySequence(Qt::Key_F3), on.setUpDice,
                        {k.gameMenu});

    k.viewMenu = bar->addMenu(QStringLiteral("&View"));
    k.localAddressAction = item(k.viewMenu, QStringLiteral("&Show local IP Address..."),
                                QKeySequence(Qt::Key_F12), on.showLocalAddress, {k.viewMenu});

    k.helpMenu = bar->addMenu(QStringLiteral("&Help"));
    k.aboutAction =
        item(k.helpMenu, QStringLiteral("&About..."), QKeySequence(), on.showAbout, {k.helpMenu});
    // Below About, which stays the first item where players and scripts find it.
    QAction* howToPlay = item(k.helpMenu, QStringLiteral("&How to Play..."), QKeySequence(),
                              [window] {
                                  // The dialog lives on the stack: exec() blocks until it is
                                  // closed, so nothing is left to delete.
                                  HowToPlayDialog dialog(window);
                                  dialog.exec();
                              },
                              {k.helpMenu});
    // This item has no field in the controls struct; the object name is what it can be looked up
    // by.
    howToPlay->setObjectName(QStringLiteral("howToPlayAction"));
    // Alt+letter opens a menu and picks an item; the letters show only while Alt is held.
    new MenuMnemonics(bar);
}

QAction* addMuteItem(QMenu* viewMenu, MuteSwitch& mute, const Guard& guard) {
    // Remembered by the player between runs; muted, nothing is played and nothing else changes.
    QAction* item = viewMenu->addAction(QStringLiteral("Mute Sounds"));
    item->setCheckable(true);
    // Set before the signal is connected, so showing the remembered state does not call setMuted.
    // The connection keeps a reference to mute, which must therefore outlive the menu.
    item->setChecked(mute.muted());
    QObject::connect(item, &QAction::toggled, viewMenu,
                     [&mute, guard](bool on) { guard([&] { mute.setMuted(on); }); });
    return item;
}

} // namespace pellory
