// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The dice table and the roll.

#include "platform/random_source.h"
#include "platform/sound/sound.h"
#include "platform/text.h"
#include "table/dice_view.h"

namespace pellory {

// Seeds the generator, brings the dice table up, shows both dice at face 1 and the Roll Dice
// button.
void setUpDiceTable(DiceView& view, RandomSource& random, SeedSource& seeds);

// "1" to "6".
Text rollDie(RandomSource& random);

// Shows two die texts; each is converted (its error ends the handling) and shown when in 1..6.
// The dice sound plays once both conversions succeeded.
void showDice(DiceView& view, SoundPlayer& sound, const Text& first, const Text& second);

} // namespace pellory
