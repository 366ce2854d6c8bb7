#include "window_table.h"

#include "cards/deck.h"
#include "dice/dice.h"
#include "platform/widgets.h"

#include <stdexcept>
#include <utility>

namespace pellory {

WindowTable::WindowTable(std::array<QWidget*, kTableElementCount> controls,
                         std::function<void()> showTable, std::function<Text(int card)> cardName)
    : controls_(controls), showTable_(std::move(showTable)), cardName_(std::move(cardName)) {
    for (QWidget* control : controls_) {
        if (!control)
            throw std::invalid_argument("WindowTable: every table element needs its control");
    }
}

QWidget* WindowTable::widget(TableElement element) const {
    return controls_[static_cast<std::size_t>(element)];
}

void WindowTable::setPicture(TableElement element, int bitmap) {
    if (auto* picture = qobject_cast<TImage*>(widget(element)))
        picture->setPictureNumber(bitmap);
    // A picture is all a face-up card or a die has: its accessible name says what it shows.
    switch (element) {
    case TableElement::CardUp:
    case TableElement::CardUp1:
    case TableElement::CardUp2:
        nameFaceUpCard(element, bitmap);
        break;
    case TableElement::Dicey1:
        firstDie_ = bitmap - kDieFaceBase;
        nameDice();
        break;
    case TableElement::Dicey2:
        secondDie_ = bitmap - kDieFaceBase;
        nameDice();
        break;
    default:
        break;
    }
}

void WindowTable::nameFaceUpCard(TableElement element, int bitmap) {
    const int card = bitmap - kCardFaceBase;
    Text name = card >= 1 && card <= 52 && cardName_ ? cardName_(card) : Text();
    if (name.empty())
        name = "card " + std::to_string(card);
    const char* whose = element == TableElement::CardUp1   ? "Your card: "
                        : element == TableElement::CardUp2 ? "Partner's card: "
                                                           : "Face-up card: ";
    widget(element)->setAccessibleName(toQt(whose + name));
}

void WindowTable::nameDice() {
    // The first die speaks for the roll; the second adds its own face.
    widget(TableElement::Dicey1)
        ->setAccessibleName(QStringLiteral("Dice: %1 and %2").arg(firstDie_).arg(secondDie_));
    widget(TableElement::Dicey2)
        ->setAccessibleName(QStringLiteral("Second die: %1").arg(secondDie_));
}

void WindowTable::setShown(TableElement element, bool shown) {
    widget(element)->setVisible(shown);
}

void WindowTable::setEnabled(TableElement element, bool enabled) {
    widget(element)->setEnabled(enabled);
}

void WindowTable::showTable() {
    showTable_();
}

} // namespace pellory
