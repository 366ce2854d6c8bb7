#include "deck.h"

#include "resources/catalogue.h"

#include <algorithm>

namespace pellory {

namespace {

constexpr std::array<std::string_view, 4> kSuitNames = {"Spades", "Hearts", "Clubs", "Mines"};
constexpr std::int32_t kRanksPerSuit = 13;
constexpr std::int32_t kDeckSize = 52;

constexpr int kFullDeckPicture = catalogue::kDeckBase + 4;
constexpr int kHalfDeckPicture = catalogue::kDeckBase + 2;

// The one-deck stack grows thinner at these deal positions, and only at these.
struct StackStep {
    std::int32_t position;
    int picture;
};
constexpr std::array<StackStep, 4> kStackSteps = {{{15, catalogue::kDeckBase + 3},
                                                   {26, catalogue::kDeckBase + 2},
                                                   {40, catalogue::kDeckBase + 1},
                                                   {48, catalogue::kCardBack}}};

// The card that comes 52nd is shown but not stored; the 51st removes the flipper's own pile.
constexpr std::int32_t kLastStoredPosition = 51;

bool IsCardNumber(std::int32_t n) {
    return n >= 1 && n <= kDeckSize;
}

void HideAndDisable(TableView& view, TableElement element) {
    view.setShown(element, false);
    view.setEnabled(element, false);
}

} // namespace

void buildCardCatalogue(DeckState& state) {
    for (std::size_t suit = 0; suit < kSuitNames.size(); ++suit) {
        for (std::int32_t rank = 1; rank <= kRanksPerSuit; ++rank) {
            auto index = suit * kRanksPerSuit + static_cast<std::size_t>(rank - 1);
            state.catalogue[index] = CatalogueEntry{kSuitNames[suit], rank};
        }
    }
}

bool isCardDealt(const DeckState& state, std::int32_t n) {
    return std::find(state.dealtCards.begin(), state.dealtCards.end(), n) != state.dealtCards.end();
}

Text pickUndealtCard(const DeckState& state, RandomSource& random) {
    // No bound on the draws: at most 51 slots are ever filled, so one number is always free.
    std::int32_t n = 0;
    do {
        n = random.next() % kDeckSize + 1;
    } while (isCardDealt(state, n));
    return toText(n);
}

void recordDealtCard(DeckState& state, TableView& view, std::int32_t n) {
    auto& slots = state.dealtCards;
    const auto filled = std::count_if(slots.begin(), slots.end(), [](auto s) { return s != 0; });
    const auto k = static_cast<std::int32_t>(filled) + 1;

    if (state.mode == 1) {
        for (const auto& step : kStackSteps) {
            if (step.position == k)
                view.setPicture(TableElement::Deck, step.picture);
        }
    }

    if (k <= kLastStoredPosition) {
        // A partner's numbers are stored whatever they are; the slot is searched for rather than
        // computed from k so that no content of the record can lead outside it.
        auto empty = std::find(slots.begin(), slots.end(), 0);
        if (empty != slots.end())
            *empty = n;
    } else {
        HideAndDisable(view, TableElement::Deck);
        HideAndDisable(view, TableElement::OwnPile);
        HideAndDisable(view, TableElement::PartnerPile);
        view.setEnabled(TableElement::FlipButton, false);
    }

    if (state.mode == 2 && k == kLastStoredPosition) {
        if (state.flipOwner == 1)
            HideAndDisable(view, TableElement::OwnPile);
        else if (state.flipOwner == 2)
            HideAndDisable(view, TableElement::PartnerPile);
    }
}

void resetDeck(DeckState& state, TableView& view) {
    state.dealtCards.fill(0);

    const bool oneDeck = state.mode == 1;
    if (oneDeck)
        view.setPicture(TableElement::Deck, kFullDeckPicture);
    view.setShown(TableElement::Deck, oneDeck);
    view.setEnabled(TableElement::Deck, oneDeck);
    view.setShown(TableElement::FaceUpCard, false);
    for (auto pile : {TableElement::OwnPile, TableElement::PartnerPile}) {
        if (!oneDeck)
            view.setPicture(pile, kHalfDeckPicture);
        view.setShown(pile, !oneDeck);
        view.setEnabled(pile, !oneDeck);
    }
    view.setShown(TableElement::OwnCard, false);
    view.setShown(TableElement::PartnerCard, false);
    view.setEnabled(TableElement::FlipButton, true);
}

void showCard(DeckState& state, TableView& view, SoundPlayer& sound, const Text& cardText) {
    const std::int32_t n = toInt(cardText);
    sound.playEmbedded(catalogue::kCardSound);

    auto showFace = [&](TableElement place) {
        view.setShown(place, true);
        if (IsCardNumber(n))
            view.setPicture(place, catalogue::kCardFaceBase + n);
    };

    if (state.mode == 1) {
        showFace(TableElement::FaceUpCard);
    } else if (state.mode == 2) {
        // The split deck takes turns through the flip button alone.
        if (state.flipOwner == 1) {
            view.setEnabled(TableElement::FlipButton, false);
            showFace(TableElement::OwnCard);
        } else if (state.flipOwner == 2) {
            view.setEnabled(TableElement::FlipButton, true);
            showFace(TableElement::PartnerCard);
        }
    }

    recordDealtCard(state, view, n);
}

void setUpCardTable(DeckState& state, TableView& view, RandomSource& random, SeedSource& seeds) {
    random.seed(seeds.nextSeed());
    buildCardCatalogue(state);
    view.showTable();
    view.setShown(TableElement::FirstDie, false);
    view.setShown(TableElement::SecondDie, false);
    view.setEnabled(TableElement::RollButton, false);
    view.setShown(TableElement::RollButton, false);
    resetDeck(state, view);
    view.setShown(TableElement::FlipButton, true);
    view.setEnabled(TableElement::FlipButton, true);
    view.setShown(TableElement::ShuffleButton, true);
    view.setEnabled(TableElement::ShuffleButton, true);
}

} // namespace pellory
