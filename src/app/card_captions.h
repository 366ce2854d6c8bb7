// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Words on the card table: whose pile is whose and whose turn it is in the split deck, and how
// many cards the one deck still holds. They are the window's own, shown only while the card
// table is, and nothing of them goes to the partner.

#include "cards/card_table.h"

#include <QObject>
#include <QString>

class QLabel;
class QWidget;

namespace pellory {

class CardCaptions final : public QObject {
public:
    // client: the window's client area. table: whose deal the words tell. flipButton: the card
    // table is up while it is shown. ownPile, partnerPile: each pile's name goes with it.
    CardCaptions(QWidget* client, const CardTable& table, QWidget* flipButton, QWidget* ownPile,
                 QWidget* partnerPile);

    // Brings the words in line with the deal and with what the table shows.
    void update();

    QLabel* ownPileCaption() const { return own_; }
    QLabel* partnerPileCaption() const { return partner_; }
    QLabel* turnCaption() const { return turn_; }
    QLabel* cardsLeftCaption() const { return left_; }

    static QString turnText(SplitTurn turn);
    static QString cardsLeftText(int left);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    const CardTable& table_;
    QWidget* flipButton_;
    QWidget* ownPile_;
    QWidget* partnerPile_;
    QLabel* own_;
    QLabel* partner_;
    QLabel* turn_;
    QLabel* left_;
};

} // namespace pellory
