// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The main window's controls at their fixed places, back to front, with what a screen reader
// says for each and the order Tab visits them; and which of them each session control stands for.

#include "app/control_states.h"

#include <vector>

class QAction;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QWidget;

namespace pellory {

class Bevel;
class RoundedShape;
class PictureControl;
class ToolButton;
class GlyphButton;
class Panel;
class StatusLine;
class ChatInput;

inline constexpr int kClientWidth = 739;
inline constexpr int kClientHeight = 365;

// The window's controls and menu items, back to front, under the names the layout gives them.
struct MainControls {
    Bevel* clientBevel = nullptr;
    Bevel* toolbarBevel = nullptr;
    Bevel* chatToolsBevel = nullptr;
    RoundedShape* tableBorder = nullptr;
    RoundedShape* tableFelt = nullptr;
    PictureControl* secondDie = nullptr;
    PictureControl* firstDie = nullptr;
    PictureControl* deck = nullptr;
    PictureControl* faceUpCard = nullptr;
    PictureControl* partnerPile = nullptr;
    PictureControl* ownPile = nullptr;
    PictureControl* ownCard = nullptr;
    PictureControl* partnerCard = nullptr;
    Bevel* tableButtonsBevel = nullptr;
    ToolButton* soundButton = nullptr;
    ToolButton* colourButton = nullptr;
    ToolButton* connectButton = nullptr;
    ToolButton* hostButton = nullptr;
    ToolButton* cancelButton = nullptr;
    ToolButton* disconnectButton = nullptr;
    QPlainTextEdit* chatHistory = nullptr;
    Panel* rolePanel = nullptr;
    ChatInput* chatInput = nullptr;
    StatusLine* statusLine = nullptr;
    GlyphButton* tableToggle = nullptr;
    GlyphButton* flipButton = nullptr;
    GlyphButton* rollButton = nullptr;
    GlyphButton* shuffleButton = nullptr;
    GlyphButton* leftHandButton = nullptr;
    GlyphButton* rightHandButton = nullptr;
    QPushButton* sendUrlButton = nullptr;

    QMenu* fileMenu = nullptr;
    QAction* connectAction = nullptr;
    QAction* hostAction = nullptr;
    QAction* cancelAction = nullptr;
    QAction* disconnectAction = nullptr;
    QAction* exitAction = nullptr;
    QMenu* gameMenu = nullptr;
    QMenu* cardsMenu = nullptr;
    QAction* oneDeckAction = nullptr;
    QAction* splitDeckAction = nullptr;
    QAction* shuffleAction = nullptr;
    QAction* diceAction = nullptr;
    QMenu* viewMenu = nullptr;
    QAction* localAddressAction = nullptr;
    QAction* muteAction = nullptr;
    QMenu* helpMenu = nullptr;
    QAction* aboutAction = nullptr;
};

// Builds every control on client, which is kClientWidth by kClientHeight. The menu items are the
// menu's (main_menu.h).
void buildMainLayout(QWidget* client, MainControls& controls);

// The widgets and menu items each session control stands for; the menu must be built.
std::vector<ControlBinding> controlBindings(const MainControls& controls);

} // namespace pellory
