// SPDX-License-Identifier: GPL-3.0-or-later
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

void HideAndDisable(CardView& view, CardElement element) {
    view.setShown(element, false);
    view.setEnabled(element, false);
}

} // namespace

CardMode cardModeOfWire(std::int32_t deck) {
    switch (deck) {
    case 1:
        return CardMode::OneDeck;
    case 2:
        return CardMode::SplitDeck;
    }
    return CardMode::None;
}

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

void recordDealtCard(DeckState& state, CardView& view, std::int32_t n) {
    auto& slots = state.dealtCards;
    const auto filled = std::count_if(slots.begin(), slots.end(), [](auto s) { return s != 0; });
    const auto k = static_cast<std::int32_t>(filled) + 1;

    if (state.mode == CardMode::OneDeck) {
        for (const auto& step : kStackSteps) {
            if (step.position == k)
                view.setPicture(CardElement::Deck, step.picture);
        }
    }

    if (k <= kLastStoredPosition) {
        // A partner's numbers are stored whatever they are; the slot is searched for rather than
        // computed from k so that no content of the record can lead outside it.
        auto empty = std::find(slots.begin(), slots.end(), 0);
        if (empty != slots.end())
            *empty = n;
    } else {
        HideAndDisable(view, CardElement::Deck);
        HideAndDisable(view, CardElement::OwnPile);
        HideAndDisable(view, CardElement::PartnerPile);
        view.setEnabled(CardElement::FlipButton, false);
    }

    if (state.mode == CardMode::SplitDeck && k == kLastStoredPosition) {
        if (state.flipOwner == FlipOwner::Local)
            HideAndDisable(view, CardElement::OwnPile);
        else if (state.flipOwner == FlipOwner::Partner)
            HideAndDisable(view, CardElement::PartnerPile);
    }
}

void resetDeck(DeckState& state, CardView& view) {
    state.dealtCards.fill(0);

    const bool oneDeck = state.mode == CardMode::OneDeck;
    if (oneDeck)
        view.setPicture(CardElement::Deck, kFullDeckPicture);
    view.setShown(CardElement::Deck, oneDeck);
    view.setEnabled(CardElement::Deck, oneDeck);
    view.setShown(CardElement::FaceUpCard, false);
    for (auto pile : {CardElement::OwnPile, CardElement::PartnerPile}) {
        if (!oneDeck)
            view.setPicture(pile, kHalfDeckPicture);
        view.setShown(pile, !oneDeck);
        view.setEnabled(pile, !oneDeck);
    }
    view.setShown(CardElement::OwnCard, false);
    view.setShown(CardElement::PartnerCard, false);
    view.setEnabled(CardElement::FlipButton, true);
}

void showCard(DeckState& state, CardView& view, SoundPlayer& sound, const Text& cardText) {
    const std::int32_t n = toInt(cardText);
    // The card's sound starts once the card is on the screen: starting the audio output first
    // would hold the picture back, and the player sees the flip before hearing it either way.
    bool sounded = false;
    auto showFace = [&](CardElement place) {
        view.setShown(place, true);
        if (IsCardNumber(n))
            view.setPicture(place, catalogue::kCardFaceBase + n);
        view.whenOnScreen(place,
                          [player = &sound] { player->playEmbedded(catalogue::kCardSound); });
        sounded = true;
    };

    if (state.mode == CardMode::OneDeck) {
        showFace(CardElement::FaceUpCard);
    } else if (state.mode == CardMode::SplitDeck) {
        // The split deck takes turns through the flip button alone.
        if (state.flipOwner == FlipOwner::Local) {
            view.setEnabled(CardElement::FlipButton, false);
            showFace(CardElement::OwnCard);
        } else if (state.flipOwner == FlipOwner::Partner) {
            view.setEnabled(CardElement::FlipButton, true);
            showFace(CardElement::PartnerCard);
        }
    }

    if (!sounded) // no card place to wait for: a split deck whose flipper is unknown
        sound.playEmbedded(catalogue::kCardSound);
    recordDealtCard(state, view, n);
}

void setUpCardTable(DeckState& state, CardView& view, RandomSource& random, SeedSource& seeds) {
    random.seed(seeds.nextSeed());
    buildCardCatalogue(state);
    view.bringUpCards();
    resetDeck(state, view);
    view.setShown(CardElement::FlipButton, true);
    view.setEnabled(CardElement::FlipButton, true);
    view.setShown(CardElement::ShuffleButton, true);
    view.setEnabled(CardElement::ShuffleButton, true);
}

} // namespace pellory
