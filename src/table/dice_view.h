// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What the dice rules may change on the table: the two dice and the roll button, and nothing of
// the cards. The window implements it with its controls; tests with a record of each element's
// state.

#include <cstddef>

namespace pellory {

enum class DiceElement {
    FirstDie,
    SecondDie,
    RollButton,
};

inline constexpr std::size_t kDiceElementCount = 3;

class DiceView {
public:
    virtual ~DiceView() = default;
    // Loads a catalogue bitmap into a die.
    virtual void setPicture(DiceElement element, int bitmap) = 0;
    virtual void setShown(DiceElement element, bool shown) = 0;
    virtual void setEnabled(DiceElement element, bool enabled) = 0;
    // Shows the table for the dice; whatever other game was on it is put away (table_modes.h).
    virtual void bringUpDice() = 0;
};

} // namespace pellory
