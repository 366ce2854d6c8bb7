// SPDX-License-Identifier: GPL-3.0-or-later
#include "window_table.h"

#include "cards/deck.h"
#include "dice/dice.h"
#include "platform/widgets/picture_control.h"
#include "resources/catalogue.h"
#include "resources/resources.h"

#include <stdexcept>
#include <utility>

namespace pellory {

namespace {

// Puts card and dice pictures on the window's widgets and lets those pictures speak their names. A
// picture change loads the pixmap first, and only when the widget is a PictureControl is the
// bitmap number recorded and the control told that its spoken name changed. The callbacks set in
// the constructor read the recorded numbers back when asked, so a number has to be stored before
// the control is told. Which game is on the table is left to modes_, which is given this object as
// both of its views.
template <class Element> std::size_t indexOf(Element element) {
    return static_cast<std::size_t>(element);
}

} // namespace

// modes_ is the last member declared, so the arrays behind this object are constructed before it
// receives the reference. A null widget is refused with std::invalid_argument because setShown and
// setEnabled use the result of widget() unchecked.
WindowTable::WindowTable(std::array<QWidget*, kCardElementCount> cards,
                         std::array<QWidget*, kDiceElementCount> dice,
                         std::function<void()> showTable, std::function<Text(int card)> cardName)
    : cards_(cards), dice_(dice), cardName_(std::move(cardName)),
      modes_(*this, *this, std::move(showTable)) {
    for (QWidget* control : cards_) {
        if (!control)
            throw std::invalid_argument("WindowTable: every table element needs its control");
    }
    for (QWidget* control : dice_) {
        if (!control)
            throw std::invalid_argument("WindowTable: every table element needs its control");
    }
    // A picture is all a face-up card or a die has: what it shows is what a screen reader says.
    auto speak = [](QWidget* widget, std::function<QString()> spoken) {
        if (auto* picture = qobject_cast<PictureControl*>(widget))
            picture->setSpokenName(std::move(spoken));
    };
    // Each callback captures the element, not a name, so it is set once and follows later picture
    // changes.
    for (CardElement card :
         {CardElement::FaceUpCard, CardElement::OwnCard, CardElement::PartnerCard})
        speak(widget(card), [this, card] { return faceUpCardName(card); });
    // The value is the distance from kDieFaceBase, so kDieFaceBase + 4 gives 4; face() turns away
    // a result outside 1 to 6.
    auto die = [this](DiceElement element) {
        return dicePictures_[indexOf(element)] - catalogue::kDieFaceBase;
    };
    auto face = [](int value) { return value >= 1 && value <= 6; };
    speak(widget(DiceElement::FirstDie), [die, face] {
        // Both dice must show a face before the roll is spoken: 3 and 5 give "Dice: 3 and 5",
        // while one die without a face gives the empty string.
        const int first = die(DiceElement::FirstDie), second = die(DiceElement::SecondDie);
        return face(first) && face(second)
                   ? QStringLiteral("Dice: %1 and %2").arg(first).arg(second)
                   : QString();
    });
    speak(widget(DiceElement::SecondDie), [die, face] {
        const int second = die(DiceElement::SecondDie);
        return face(second) ? QStringLiteral("Second die: %1").arg(second) : QString();
    });
}

QWidget* WindowTable::widget(CardElement element) const {
    return cards_[indexOf(element)];
}

QWidget* WindowTable::widget(DiceElement element) const {
    return dice_[indexOf(element)];
}

bool WindowTable::loadPicture(QWidget* widget, int bitmap) {
    return loadPicture(widget, bitmap, resources::bitmap(bitmap));
}

bool WindowTable::loadPicture(QWidget* widget, int bitmap, const QPixmap& picture) {
    auto* control = qobject_cast<PictureControl*>(widget);
    if (!control)
        return false;
    // Drawn again for the screen the control is on when that is not the one it was loaded for.
    // The picture in hand serves every screen of its own scale: a repaint looks nothing up.
    control->setPicture(picture, [bitmap, picture](qreal ratio) {
        return resources::scaleFor(ratio) == picture.devicePixelRatio()
                   ? picture
                   : resources::bitmap(bitmap, ratio);
    });
    return true;
}

// The bitmap must lie in kDieFaceBase + 1 to kDieFaceBase + 6, which map to slots 0 to 5; nothing
// is checked here, so callers test the range first, as setPicture does.
const QPixmap& WindowTable::dieFace(int bitmap) {
    QPixmap& face = dieFaces_[static_cast<std::size_t>(bitmap - catalogue::kDieFaceBase - 1)];
    if (face.isNull())
        face = resources::bitmap(bitmap);
    return face;
}

void WindowTable::setPicture(CardElement element, int bitmap) {
    if (!loadPicture(widget(element), bitmap))
        return;
    // Reached only after a successful load, so the recorded number stays that of the picture last
    // put on the control.
    cardPictures_[indexOf(element)] = bitmap;
    qobject_cast<PictureControl*>(widget(element))->spokenNameChanged();
}

void WindowTable::setPicture(DiceElement element, int bitmap) {
    const bool isFace = bitmap > catalogue::kDieFaceBase && bitmap <= catalogue::kDieFaceBase + 6;
    if (!(isFace ? loadPicture(widget(element), bitmap, dieFace(bitmap))
                 : loadPicture(widget(element), bitmap)))
        return;
    dicePictures_[indexOf(element)] = bitmap;
    if (element == DiceElement::SecondDie) // the first die speaks for the whole roll
        qobject_cast<PictureControl*>(widget(DiceElement::FirstDie))->spokenNameChanged();
    qobject_cast<PictureControl*>(widget(element))->spokenNameChanged();
}

int WindowTable::pictureNumber(CardElement element) const {
    return cardPictures_[indexOf(element)];
}

int WindowTable::pictureNumber(DiceElement element) const {
    return dicePictures_[indexOf(element)];
}

QString WindowTable::faceUpCardName(CardElement element) const {
    const int card = cardPictures_[indexOf(element)] - catalogue::kCardFaceBase;
    // A number outside the 52 faces, including the initial 0, gives an empty name. Card 17 without
    // a name from cardName_ is still spoken, as "Your card: card 17" for the own card.
    if (card < 1 || card > 52)
        return {};
    Text name = cardName_ ? cardName_(card) : Text();
    if (name.empty())
        name = "card " + std::to_string(card);
    const char* whose = element == CardElement::OwnCard       ? "Your card: "
                        : element == CardElement::PartnerCard ? "Partner's card: "
                                                              : "Face-up card: ";
    return toQt(whose + name);
}

void WindowTable::setShown(CardElement element, bool shown) {
    widget(element)->setVisible(shown);
}

void WindowTable::setEnabled(CardElement element, bool enabled) {
    widget(element)->setEnabled(enabled);
}

void WindowTable::setShown(DiceElement element, bool shown) {
    widget(element)->setVisible(shown);
}

void WindowTable::setEnabled(DiceElement element, bool enabled) {
    widget(element)->setEnabled(enabled);
}

void WindowTable::whenOnScreen(CardElement element, std::function<void()> then) {
    // A paint of a shown window comes within a frame or two; a window that is not being drawn
    // (minimised, covered on some desktops) must not keep the sound back for long.
    constexpr int kLatestMs = 50;
    auto* picture = qobject_cast<PictureControl*>(widget(element));
    // A hidden control has no paint to wait for, so the call runs at once.
    if (!picture || !picture->isVisible()) {
        then();
        return;
    }
    // A flood of cards before one paint keeps one call waiting, not one per card.
    OnScreen& waiting = onScreen_[indexOf(element)];
    // The newest call replaces the waiting one, and only the first registers with the picture.
    // Three requests before a paint leave owed at 3, and the third call then runs three times.
    waiting.then = std::move(then);
    if (waiting.owed++ > 0)
        return;
    picture->afterNextPaint(
        [this, element] {
            OnScreen& due = onScreen_[indexOf(element)];
            // The count and the call are taken out before anything runs, so a call that asks for
            // the same element again finds owed at 0 and registers a new wait.
            const int owed = std::exchange(due.owed, 0);
            const std::function<void()> then = std::move(due.then);
            for (int i = 0; i < owed; ++i)
                then();
        },
        kLatestMs);
}

void WindowTable::bringUpCards() {
    modes_.bringUpCards();
}

void WindowTable::bringUpDice() {
    modes_.bringUpDice();
}

} // namespace pellory
