#pragma once

// What the game rules may change on the table. The window implements it with its controls;
// tests implement it with a record of each element's state.

#include <cstddef>

namespace pellory {

enum class TableElement {
    Deck,
    FaceUpCard,
    OwnPile,
    PartnerPile,
    OwnCard,
    PartnerCard,
    FlipButton,
    ShuffleButton,
    FirstDie,
    SecondDie,
    RollButton,
};

inline constexpr std::size_t kTableElementCount = 11;

class TableView {
public:
    virtual ~TableView() = default;
    // Loads a catalogue bitmap into an image element.
    virtual void setPicture(TableElement element, int bitmap) = 0;
    virtual void setShown(TableElement element, bool shown) = 0;
    virtual void setEnabled(TableElement element, bool enabled) = 0;
    // Width 747 and tableToggle in its table-shown state ("Hide Table ").
    virtual void showTable() = 0;
};

} // namespace pellory
