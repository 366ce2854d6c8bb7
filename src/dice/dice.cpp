#include "dice.h"

#include "resources/catalogue.h"

namespace pellory {

namespace {

constexpr std::int32_t kFaces = 6;

bool IsDieValue(std::int32_t v) {
    return v >= 1 && v <= kFaces;
}

} // namespace

void setUpDiceTable(TableView& view, RandomSource& random, SeedSource& seeds) {
    random.seed(seeds.nextSeed());
    view.showTable();

    view.setShown(TableElement::FlipButton, false);
    view.setEnabled(TableElement::FlipButton, false);
    view.setShown(TableElement::ShuffleButton, false);
    view.setEnabled(TableElement::ShuffleButton, false);
    view.setShown(TableElement::Deck, false);
    view.setShown(TableElement::OwnPile, false);
    view.setShown(TableElement::PartnerPile, false);
    view.setEnabled(TableElement::Deck, false);
    view.setShown(TableElement::FaceUpCard, false);
    view.setShown(TableElement::OwnCard, false);
    view.setShown(TableElement::PartnerCard, false);

    view.setShown(TableElement::FirstDie, true);
    view.setShown(TableElement::SecondDie, true);
    view.setEnabled(TableElement::RollButton, true);
    view.setShown(TableElement::RollButton, true);

    view.setPicture(TableElement::FirstDie, catalogue::kDieFaceBase + 1);
    view.setPicture(TableElement::SecondDie, catalogue::kDieFaceBase + 1);
}

Text rollDie(RandomSource& random) {
    return toText(random.next() % kFaces + 1);
}

void showDice(TableView& view, SoundPlayer& sound, const Text& first, const Text& second) {
    // Each text is converted where it is used: a bad second die leaves the first one shown.
    const std::int32_t a = toInt(first);
    if (IsDieValue(a))
        view.setPicture(TableElement::FirstDie, catalogue::kDieFaceBase + a);
    const std::int32_t b = toInt(second);
    if (IsDieValue(b))
        view.setPicture(TableElement::SecondDie, catalogue::kDieFaceBase + b);
    sound.playEmbedded(catalogue::kDiceSound);
}

} // namespace pellory
