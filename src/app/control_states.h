// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What each step of the session sets on the window's controls, as one table, and the window's
// controls it sets. Each transition sets fixed values without looking at the previous ones; a
// control it does not name keeps its value.

#include "session/connection_states.h"

#include <array>
#include <cstddef>
#include <vector>

class QAction;
class QWidget;

namespace pellory {

// A session control stands for its flat button and its menu item together: the two always carry
// the same value.
enum class Control {
    Connect,
    Host,
    Cancel,
    Disconnect,
    CardsMenu,
    DiceItem,
    ChatInput,
    ChatHistory,
    ColourButton,
    SendUrlButton,
    SoundButton,
    FlipButton,
    ShuffleButton,
    RollButton,
    Deck,
    OwnPile,
    PartnerPile,
    FaceUpCard,
    OwnCard,
    PartnerCard,
    FirstDie,
    SecondDie,
};

inline constexpr std::size_t kControlCount = 22;

enum class Property { Enabled, Shown };

struct Setting {
    Control control;
    Property property;
    bool value;
};

// The settings of one transition, in table order.
std::vector<Setting> settingsOf(Transition transition);

// What one control is on the window: its menu items and its widgets.
struct ControlBinding {
    Control control;
    std::vector<QAction*> actions;
    std::vector<QWidget*> widgets;
};

class ControlStates {
public:
    // Fails with std::invalid_argument unless each control is bound exactly once.
    explicit ControlStates(const std::vector<ControlBinding>& bindings);

    // Sets what the transition sets: each control's menu items first, then its widgets.
    void apply(Transition transition) const;

private:
    std::array<ControlBinding, kControlCount> bindings_;
};

} // namespace pellory
