// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The main window's menu bar: File, Game, View and Help, their shortcuts (taken before the focused
// control sees them) and their Alt+letter mnemonics.

#include <functional>

class QAction;
class QMainWindow;
class QMenu;

namespace pellory {

struct MainControls;
class MuteSwitch;

// Runs a handler through the window's error guard.
using Guard = std::function<void(const std::function<void()>&)>;

// What each item does.
struct MenuHandlers {
    std::function<void()> connectToHost;
    std::function<void()> host;
    std::function<void()> cancel;
    std::function<void()> disconnect;
    std::function<void()> quit;
    std::function<void()> setUpOneDeck;
    std::function<void()> setUpSplitDeck;
    std::function<void()> shuffle;
    std::function<void()> setUpDice;
    std::function<void()> showLocalAddress;
    std::function<void()> showAbout;
};

// Builds the menus on window's menu bar into controls' menu fields; every item runs through guard.
void buildMainMenu(QMainWindow* window, MainControls& controls, const MenuHandlers& handlers,
                   const Guard& guard);

// View > Mute Sounds, checked as mute remembers it; toggling it mutes or unmutes.
QAction* addMuteItem(QMenu* viewMenu, MuteSwitch& mute, const Guard& guard);

} // namespace pellory
