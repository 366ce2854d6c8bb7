// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A table that remembers what the rules did to it: the current picture, visibility and enabled
// state of every element, whether the table was shown, and every call in order, so a test can
// tell a value that was set from one that was merely left alone. It is the card view and the dice
// view at once, with the window's table modes between them, so a test sees the whole table the
// player sees.

#include "table/card_view.h"
#include "table/dice_view.h"
#include "table/table_modes.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <optional>
#include <ostream>
#include <string_view>
#include <vector>

namespace pellory::testing {

// Every element on the table, the cards' and the dice's, as the player sees them.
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

inline constexpr TableElement elementOf(CardElement element) {
    return static_cast<TableElement>(static_cast<int>(element));
}
inline constexpr TableElement elementOf(DiceElement element) {
    return static_cast<TableElement>(static_cast<int>(TableElement::FirstDie) +
                                     static_cast<int>(element));
}
static_assert(elementOf(CardElement::ShuffleButton) == TableElement::ShuffleButton);
static_assert(elementOf(DiceElement::RollButton) == TableElement::RollButton);

inline constexpr std::array<TableElement, 11> kAllTableElements = {
    TableElement::Deck,        TableElement::FaceUpCard,    TableElement::OwnPile,
    TableElement::PartnerPile, TableElement::OwnCard,       TableElement::PartnerCard,
    TableElement::FlipButton,  TableElement::ShuffleButton, TableElement::FirstDie,
    TableElement::SecondDie,   TableElement::RollButton,
};

inline std::string_view ElementName(TableElement element) {
    switch (element) {
    case TableElement::Deck:
        return "Deck";
    case TableElement::FaceUpCard:
        return "FaceUpCard";
    case TableElement::OwnPile:
        return "OwnPile";
    case TableElement::PartnerPile:
        return "PartnerPile";
    case TableElement::OwnCard:
        return "OwnCard";
    case TableElement::PartnerCard:
        return "PartnerCard";
    case TableElement::FlipButton:
        return "FlipButton";
    case TableElement::ShuffleButton:
        return "ShuffleButton";
    case TableElement::FirstDie:
        return "FirstDie";
    case TableElement::SecondDie:
        return "SecondDie";
    case TableElement::RollButton:
        return "RollButton";
    }
    return "?";
}

struct ElementState {
    std::optional<int> picture; // empty: no picture loaded yet
    bool shown = false;
    bool enabled = false;

    friend bool operator==(const ElementState&, const ElementState&) = default;
    friend std::ostream& operator<<(std::ostream& out, const ElementState& s) {
        out << "{picture ";
        if (s.picture)
            out << *s.picture;
        else
            out << "none";
        return out << (s.shown ? ", shown" : ", hidden")
                   << (s.enabled ? ", enabled}" : ", disabled}");
    }
};

class RecordingView : public CardView, public DiceView {
public:
    enum class CallKind { Picture, Shown, Enabled };
    struct Call {
        CallKind kind;
        TableElement element;
        int value; // the bitmap, or 0/1 for shown and enabled

        friend auto operator<=>(const Call&, const Call&) = default;
        friend std::ostream& operator<<(std::ostream& out, const Call& c) {
            static constexpr std::array<std::string_view, 3> kinds = {"picture", "shown",
                                                                      "enabled"};
            return out << ElementName(c.element) << '.' << kinds[static_cast<std::size_t>(c.kind)]
                       << '=' << c.value;
        }
    };

    // Every element starts hidden, disabled and without a picture, as on the window at start-up.
    RecordingView() = default;
    RecordingView(const RecordingView&) = delete;
    RecordingView& operator=(const RecordingView&) = delete;

    void setPicture(CardElement element, int bitmap) override {
        setPicture(elementOf(element), bitmap);
    }
    void setShown(CardElement element, bool shown) override { setShown(elementOf(element), shown); }
    void setEnabled(CardElement element, bool enabled) override {
        setEnabled(elementOf(element), enabled);
    }
    void bringUpCards() override { modes_.bringUpCards(); }
    void setPicture(DiceElement element, int bitmap) override {
        setPicture(elementOf(element), bitmap);
    }
    void setShown(DiceElement element, bool shown) override { setShown(elementOf(element), shown); }
    void setEnabled(DiceElement element, bool enabled) override {
        setEnabled(elementOf(element), enabled);
    }
    void bringUpDice() override { modes_.bringUpDice(); }

    void setPicture(TableElement element, int bitmap) {
        at(element).picture = bitmap;
        calls.push_back({CallKind::Picture, element, bitmap});
    }
    void setShown(TableElement element, bool shown) {
        at(element).shown = shown;
        calls.push_back({CallKind::Shown, element, shown ? 1 : 0});
    }
    void setEnabled(TableElement element, bool enabled) {
        at(element).enabled = enabled;
        calls.push_back({CallKind::Enabled, element, enabled ? 1 : 0});
    }

    ElementState& at(TableElement element) { return elements[static_cast<std::size_t>(element)]; }
    const ElementState& at(TableElement element) const {
        return elements[static_cast<std::size_t>(element)];
    }
    const ElementState& operator[](TableElement element) const { return at(element); }

    // Whether any call named this element since the record was last cleared.
    bool touched(TableElement element) const {
        for (const auto& call : calls) {
            if (call.element == element)
                return true;
        }
        return false;
    }

    // The calls since the record was last cleared, in a fixed order, for comparing a set of
    // effects regardless of the order in which they were made.
    std::vector<Call> sortedCalls() const {
        auto sorted = calls;
        std::sort(sorted.begin(), sorted.end());
        return sorted;
    }

    void clearCalls() {
        calls.clear();
        showTableCalls = 0;
    }

    std::array<ElementState, kAllTableElements.size()> elements{};
    std::vector<Call> calls;
    int showTableCalls = 0;

private:
    TableModes modes_{*this, *this, [this] { ++showTableCalls; }};
};

} // namespace pellory::testing
