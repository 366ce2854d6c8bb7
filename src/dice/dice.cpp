#include "dice.h"

namespace pellory {

namespace {

constexpr std::int32_t kFaces = 6;

bool IsDieValue(std::int32_t v) {
    return v >= 1 && v <= kFaces;
}

} // namespace

void SetUpDiceTable(TableView& view, RandomSource& random, SeedSource& seeds) {
    random.seed(seeds.nextSeed());
    view.showTable();

    view.setShown(TableElement::FlipButton, false);
    view.setEnabled(TableElement::FlipButton, false);
    view.setShown(TableElement::ShuffleButton, false);
    view.setEnabled(TableElement::ShuffleButton, false);
    view.setShown(TableElement::Deck, false);
    view.setShown(TableElement::Deck1, false);
    view.setShown(TableElement::Deck2, false);
    view.setEnabled(TableElement::Deck, false);
    view.setShown(TableElement::CardUp, false);
    view.setShown(TableElement::CardUp1, false);
    view.setShown(TableElement::CardUp2, false);

    view.setShown(TableElement::Dicey1, true);
    view.setShown(TableElement::Dicey2, true);
    view.setEnabled(TableElement::RollButton, true);
    view.setShown(TableElement::RollButton, true);

    view.setPicture(TableElement::Dicey1, kDieFaceBase + 1);
    view.setPicture(TableElement::Dicey2, kDieFaceBase + 1);
}

Text RollDie(RandomSource& random) {
    return toText(random.next() % kFaces + 1);
}

void ShowDice(TableView& view, SoundPlayer& sound, const Text& first, const Text& second) {
    // Each text is converted where it is used: a bad second die leaves the first one shown.
    const std::int32_t a = toInt(first);
    if (IsDieValue(a))
        view.setPicture(TableElement::Dicey1, kDieFaceBase + a);
    const std::int32_t b = toInt(second);
    if (IsDieValue(b))
        view.setPicture(TableElement::Dicey2, kDieFaceBase + b);
    sound.playEmbedded(kDiceSound);
}

} // namespace pellory
