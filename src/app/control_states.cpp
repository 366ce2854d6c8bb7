// SPDX-License-Identifier: GPL-3.0-or-later
#include "control_states.h"

#include <QAction>
#include <QWidget>

#include <stdexcept>
#include <string_view>

namespace pellory {

namespace {

// Controls that share a row get the same value at each transition. The string needs one character
// for each transition, eight in all, because the lookup by column is not range-checked.
struct Row {
    std::vector<Control> controls;
    Property property;
    // One character per transition, in the order of the Transition enum:
    // '1' on (enabled or shown), '0' off, '-' left as it is.
    std::string_view values;
};

// A control may stand in two rows when both properties matter: Flip Card and Shuffle have one for
// Shown and one for Enabled. The rows "0------0" only hide their controls, at start and at
// disconnect; showing them is left to other code.
const std::array<Row, 12>& table() {
    using C = Control;
    using P = Property;
    //                                                         start, connecting, hosting,
    //                                                         host accepts, client connected,
    //                                                         host connected, cancel, disconnect
    static const std::array<Row, 12> rows = {{
        {{C::Connect}, P::Enabled, "100-0011"},
        {{C::Host}, P::Enabled, "100-0011"},
        {{C::Cancel}, P::Enabled, "011-0000"},
        {{C::Disconnect}, P::Enabled, "000-1100"},
        {{C::CardsMenu, C::DiceItem}, P::Enabled, "0---11-0"},
        {{C::ChatInput, C::ChatHistory}, P::Enabled, "0---11-0"},
        {{C::ColourButton, C::SendUrlButton, C::SoundButton}, P::Shown, "0---11-0"},
        {{C::FlipButton, C::ShuffleButton}, P::Shown, "0------0"},
        {{C::FlipButton, C::ShuffleButton}, P::Enabled, "1--1----"},
        {{C::RollButton}, P::Shown, "0------0"},
        {{C::Deck, C::OwnPile, C::PartnerPile, C::FaceUpCard, C::OwnCard, C::PartnerCard},
         P::Shown,
         "0------0"},
        {{C::FirstDie, C::SecondDie}, P::Shown, "0------0"},
    }};
    return rows;
}

} // namespace

// Reads one column from top to bottom. For the cancel step, column 6, this gives four settings:
// Connect and Host on, Cancel and Disconnect off; the other rows hold '-' there and add nothing.
std::vector<Setting> settingsOf(Transition transition) {
    const auto column = static_cast<std::size_t>(transition);
    std::vector<Setting> settings;
    for (const Row& row : table()) {
        char value = row.values[column];
        if (value == '-')
            continue;
        for (Control control : row.controls)
            settings.push_back({control, row.property, value == '1'});
    }
    return settings;
}

// Files each binding under its control's number, so the list may come in any order. The actions
// and widgets stay plain pointers that are not owned here and must live as long as apply() is
// used.
ControlStates::ControlStates(const std::vector<ControlBinding>& bindings) {
    std::array<bool, kControlCount> bound{};
    for (const ControlBinding& binding : bindings) {
        const auto index = static_cast<std::size_t>(binding.control);
        // The range test has to come first, as it keeps bound[index] inside the array.
        if (index >= kControlCount || bound[index])
            throw std::invalid_argument("ControlStates: a control bound twice or unknown");
        bound[index] = true;
        bindings_[index] = binding;
    }
    // Catches controls that were left out. An entry with no actions or no widgets still counts as
    // bound.
    for (bool b : bound) {
        if (!b)
            throw std::invalid_argument("ControlStates: every control needs its widgets");
    }
}

// Pointers are used without a null check, so a binding must list real objects only.
void ControlStates::apply(Transition transition) const {
    for (const Setting& setting : settingsOf(transition)) {
        const ControlBinding& binding = bindings_[static_cast<std::size_t>(setting.control)];
        const bool enabled = setting.property == Property::Enabled;
        for (QAction* action : binding.actions) {
            if (enabled)
                action->setEnabled(setting.value);
            else
                action->setVisible(setting.value);
        }
        for (QWidget* widget : binding.widgets) {
            if (enabled)
                widget->setEnabled(setting.value);
            else
                widget->setVisible(setting.value);
        }
    }
}

} // namespace pellory
