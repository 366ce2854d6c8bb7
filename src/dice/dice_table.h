// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The dice table as the player meets it: setting it up and rolling, and the partner's rolls.

#include "platform/random_source.h"
#include "platform/sound/sound.h"
#include "session/peer_link.h"
#include "table/dice_view.h"

namespace pellory {

class DiceTable {
public:
    DiceTable(DiceView& view, PeerLink& peer, SoundPlayer& sound, RandomSource& random,
              SeedSource& seeds);

    void setUpDice();
    void roll();
    void setUpDiceTable();                                // also for "START_DICE"
    void showDice(const Text& first, const Text& second); // also for the partner's roll

private:
    DiceView& view_;
    PeerLink& peer_;
    SoundPlayer& sound_;
    RandomSource& random_;
    SeedSource& seeds_;
};

} // namespace pellory
