// SPDX-License-Identifier: GPL-3.0-or-later
#include "dice_table.h"

#include "dice/dice.h"
#include "wire/messages.h"

namespace pellory {

// Runs the dice table together with the partner: a local set-up or roll goes out over the peer
// link and is then shown here. setUpDiceTable and showDice send nothing, so using them for a
// partner's message echoes nothing back. The references must outlive the table.
DiceTable::DiceTable(DiceView& view, PeerLink& peer, SoundPlayer& sound, RandomSource& random,
                     SeedSource& seeds)
    : view_(view), peer_(peer), sound_(sound), random_(random), seeds_(seeds) {}

void DiceTable::setUpDice() {
    peer_.send(Text(wire::kStartDice));
    setUpDiceTable();
}

void DiceTable::setUpDiceTable() {
    pellory::setUpDiceTable(view_, random_, seeds_);
}

void DiceTable::roll() {
    const Text first = rollDie(random_);
    const Text second = rollDie(random_);
    peer_.send(wire::encodeDice(first, second));
    showDice(first, second);
}

void DiceTable::showDice(const Text& first, const Text& second) {
    pellory::showDice(view_, sound_, first, second);
}

} // namespace pellory
