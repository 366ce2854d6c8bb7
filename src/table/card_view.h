// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What the card rules may change on the table: the card game's own elements, and nothing of the
// dice. The window implements it with its controls; tests with a record of each element's state.

#include <cstddef>
#include <functional>

namespace pellory {

enum class CardElement {
    Deck,
    FaceUpCard,
    OwnPile,
    PartnerPile,
    OwnCard,
    PartnerCard,
    FlipButton,
    ShuffleButton,
};

inline constexpr std::size_t kCardElementCount = 8;

class CardView {
public:
    virtual ~CardView() = default;
    // Loads a catalogue bitmap into an image element.
    virtual void setPicture(CardElement element, int bitmap) = 0;
    virtual void setShown(CardElement element, bool shown) = 0;
    virtual void setEnabled(CardElement element, bool enabled) = 0;
    // Shows the table for the card game; whatever other game was on it is put away
    // (table_modes.h).
    virtual void bringUpCards() = 0;
    // Runs then once what the element shows now is on the screen; at once where nothing is
    // drawn.
    virtual void whenOnScreen(CardElement element, std::function<void()> then) {
        (void)element;
        then();
    }
};

} // namespace pellory
