// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The card game and the dice share one table, one game at a time. Bringing one up shows the table
// and puts the other game away; this is the one place that knows both. A view's bring-up calls
// here.

#include "table/card_view.h"
#include "table/dice_view.h"

#include <functional>

namespace pellory {

class TableModes {
public:
    // showTable: widens the window to show the table (and turns its toggle to match).
    TableModes(CardView& cards, DiceView& dice, std::function<void()> showTable);

    void bringUpCards(); // the table shown, the dice put away
    void bringUpDice();  // the table shown, the cards put away

private:
    CardView& cards_;
    DiceView& dice_;
    std::function<void()> showTable_;
};

} // namespace pellory
