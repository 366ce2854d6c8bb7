// SPDX-License-Identifier: GPL-3.0-or-later
#include "dice.h"

#include "resources/catalogue.h"

namespace pellory {

namespace {

// Draws dice values and puts them on the dice view. Setting up seeds the generator that later
// rolls draw from, so it comes before the first roll; showing takes the values as text and never
// draws any itself.
constexpr std::int32_t kFaces = 6;

bool IsDieValue(std::int32_t v) {
    return v >= 1 && v <= kFaces;
}

} // namespace

void setUpDiceTable(DiceView& view, RandomSource& random, SeedSource& seeds) {
    random.seed(seeds.nextSeed());
    view.bringUpDice();

    view.setShown(DiceElement::FirstDie, true);
    view.setShown(DiceElement::SecondDie, true);
    view.setEnabled(DiceElement::RollButton, true);
    view.setShown(DiceElement::RollButton, true);

    view.setPicture(DiceElement::FirstDie, catalogue::kDieFaceBase + 1);
    view.setPicture(DiceElement::SecondDie, catalogue::kDieFaceBase + 1);
}

Text rollDie(RandomSource& random) {
    // The remainder of a non-negative draw is 0 to 5, so a draw of 17 gives 5 + 1 = 6.
    return toText(random.next() % kFaces + 1);
}

void showDice(DiceView& view, SoundPlayer& sound, const Text& first, const Text& second) {
    // Each text is converted where it is used: a bad second die leaves the first one shown.
    const std::int32_t a = toInt(first);
    // A number outside 1 to 6 has no face picture: the die keeps its earlier one, and the sound
    // still plays.
    if (IsDieValue(a))
        view.setPicture(DiceElement::FirstDie, catalogue::kDieFaceBase + a);
    const std::int32_t b = toInt(second);
    if (IsDieValue(b))
        view.setPicture(DiceElement::SecondDie, catalogue::kDieFaceBase + b);
    sound.playEmbedded(catalogue::kDiceSound);
}

} // namespace pellory
