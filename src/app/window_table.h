// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The game table as the card and dice rules see it: the window's table controls by element, and
// which game is on the table (table_modes.h).

#include "platform/text.h"
#include "table/card_view.h"
#include "table/dice_view.h"
#include "table/table_modes.h"

#include <QPixmap>

#include <array>
#include <functional>

class QString;
class QWidget;

namespace pellory {

class WindowTable final : public CardView, public DiceView {
public:
    // cards, dice: the widget of each element, in the order of CardElement and DiceElement.
    // showTable widens the window and turns the sizer to its table-shown state. cardName: what
    // card n (1..52) is called aloud, so that a face-up card says which card it is.
    WindowTable(std::array<QWidget*, kCardElementCount> cards,
                std::array<QWidget*, kDiceElementCount> dice, std::function<void()> showTable,
                std::function<Text(int card)> cardName);

    void setPicture(CardElement element, int bitmap) override;
    void setShown(CardElement element, bool shown) override;
    void setEnabled(CardElement element, bool enabled) override;
    void bringUpCards() override;
    void whenOnScreen(CardElement element, std::function<void()> then) override;

    void setPicture(DiceElement element, int bitmap) override;
    void setShown(DiceElement element, bool shown) override;
    void setEnabled(DiceElement element, bool enabled) override;
    void bringUpDice() override;

    QWidget* widget(CardElement element) const;
    QWidget* widget(DiceElement element) const;
    // The catalogue bitmap an image element shows, 0 before it is given one.
    int pictureNumber(CardElement element) const;
    int pictureNumber(DiceElement element) const;

private:
    // Loads the picture; true when the widget is a picture.
    bool loadPicture(QWidget* widget, int bitmap);
    bool loadPicture(QWidget* widget, int bitmap, const QPixmap& picture);
    const QPixmap& dieFace(int bitmap);
    QString faceUpCardName(CardElement element) const;

    std::array<QWidget*, kCardElementCount> cards_;
    std::array<QWidget*, kDiceElementCount> dice_;
    std::function<Text(int card)> cardName_;
    std::array<int, kCardElementCount> cardPictures_{}; // the bitmap each image shows
    std::array<int, kDiceElementCount> dicePictures_{};
    // The six die faces, each found by number on its first roll and kept: a roll then formats
    // no cache key and looks nothing up.
    std::array<QPixmap, 6> dieFaces_;
    // What waits for an element's next paint: the latest call, and how often it was asked.
    struct OnScreen {
        int owed = 0;
        std::function<void()> then;
    };
    std::array<OnScreen, kCardElementCount> onScreen_;
    TableModes modes_;
};

} // namespace pellory
