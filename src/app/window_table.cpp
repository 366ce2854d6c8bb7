#include "window_table.h"

#include "cards/deck.h"
#include "dice/dice.h"
#include "platform/widgets.h"
#include "resources/catalogue.h"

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
    // A picture is all a face-up card or a die has: what it shows is what a screen reader says.
    auto speak = [this](TableElement element, std::function<QString()> spoken) {
        if (auto* picture = qobject_cast<PictureControl*>(widget(element)))
            picture->setSpokenName(std::move(spoken));
    };
    for (TableElement card :
         {TableElement::FaceUpCard, TableElement::OwnCard, TableElement::PartnerCard})
        speak(card, [this, card] { return faceUpCardName(card); });
    auto die = [this](TableElement element) {
        return pictures_[static_cast<std::size_t>(element)] - catalogue::kDieFaceBase;
    };
    auto face = [](int value) { return value >= 1 && value <= 6; };
    speak(TableElement::FirstDie, [die, face] {
        const int first = die(TableElement::FirstDie), second = die(TableElement::SecondDie);
        return face(first) && face(second)
                   ? QStringLiteral("Dice: %1 and %2").arg(first).arg(second)
                   : QString();
    });
    speak(TableElement::SecondDie, [die, face] {
        const int second = die(TableElement::SecondDie);
        return face(second) ? QStringLiteral("Second die: %1").arg(second) : QString();
    });
}

QWidget* WindowTable::widget(TableElement element) const {
    return controls_[static_cast<std::size_t>(element)];
}

void WindowTable::setPicture(TableElement element, int bitmap) {
    auto* picture = qobject_cast<PictureControl*>(widget(element));
    if (!picture)
        return;
    picture->setPictureNumber(bitmap);
    pictures_[static_cast<std::size_t>(element)] = bitmap;
    if (element == TableElement::SecondDie) // the first die speaks for the whole roll
        qobject_cast<PictureControl*>(widget(TableElement::FirstDie))->spokenNameChanged();
    picture->spokenNameChanged();
}

QString WindowTable::faceUpCardName(TableElement element) const {
    const int card = pictures_[static_cast<std::size_t>(element)] - catalogue::kCardFaceBase;
    if (card < 1 || card > 52)
        return {};
    Text name = cardName_ ? cardName_(card) : Text();
    if (name.empty())
        name = "card " + std::to_string(card);
    const char* whose = element == TableElement::OwnCard       ? "Your card: "
                        : element == TableElement::PartnerCard ? "Partner's card: "
                                                               : "Face-up card: ";
    return toQt(whose + name);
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
