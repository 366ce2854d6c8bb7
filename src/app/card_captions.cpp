// SPDX-License-Identifier: GPL-3.0-or-later
#include "card_captions.h"

#include "platform/widgets/fonts.h"
#include "platform/widgets/layout.h"

#include <QEvent>
#include <QLabel>

namespace pellory {

namespace {

QLabel* caption(QWidget* client, int left, int top, int width, int height, Qt::Alignment align) {
    auto* label = new QLabel(client);
    place(label, left, top, width, height);
    label->setAlignment(align);
    label->setFont(layoutFont(FontFace::ComicSans, 12, true));
    // Light words on the green felt, which shows through around them.
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, QColor(0xF0, 0xF0, 0xD0));
    label->setPalette(palette);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    label->hide();
    return label;
}

} // namespace

CardCaptions::CardCaptions(QWidget* client, const CardTable& table, QWidget* flipButton,
                           QWidget* ownPile, QWidget* partnerPile)
    : QObject(client), table_(table), flipButton_(flipButton), ownPile_(ownPile),
      partnerPile_(partnerPile),
      // Beside the pile each names, on the felt's free corners; the turn below the partner's
      // pile, where the split deck leaves room; the count under the one deck.
      own_(caption(client, 600, 116, 76, 18, Qt::AlignHCenter | Qt::AlignBottom)),
      partner_(caption(client, 392, 147, 76, 18, Qt::AlignHCenter | Qt::AlignTop)),
      turn_(caption(client, 368, 196, 124, 44, Qt::AlignCenter)),
      left_(caption(client, 404, 196, 121, 18, Qt::AlignHCenter | Qt::AlignTop)) {
    own_->setText(QStringLiteral("You"));
    partner_->setText(QStringLiteral("Partner"));
    turn_->setWordWrap(true);
    // The window puts the table away and brings it back through the flip button among others;
    // a pile goes at the end of the deal.
    for (QWidget* watched : {flipButton_, ownPile_, partnerPile_})
        watched->installEventFilter(this);
}

QString CardCaptions::turnText(SplitTurn turn) {
    switch (turn) {
    case SplitTurn::Own:
        return QStringLiteral("Your turn");
    case SplitTurn::Partners:
        return QStringLiteral("Partner's turn");
    case SplitTurn::Over:
        return QStringLiteral("No cards left");
    case SplitTurn::Either:
        break;
    }
    return QStringLiteral("Either of you may flip");
}

QString CardCaptions::cardsLeftText(int left) {
    if (left == 0)
        return QStringLiteral("No cards left");
    if (left == 1)
        return QStringLiteral("1 card left");
    return QStringLiteral("%1 cards left").arg(left);
}

void CardCaptions::update() {
    const auto shown = [](const QWidget* widget) {
        return widget->isVisibleTo(widget->parentWidget());
    };
    const bool cards = shown(flipButton_);
    const CardMode mode = table_.state().mode;
    const bool split = cards && mode == CardMode::SplitDeck;
    const bool one = cards && mode == CardMode::OneDeck;
    turn_->setText(turnText(table_.turn()));
    left_->setText(cardsLeftText(table_.cardsLeft()));
    own_->setVisible(split && shown(ownPile_));
    partner_->setVisible(split && shown(partnerPile_));
    turn_->setVisible(split);
    left_->setVisible(one);
    // Above the cards and piles, which are made before and would cover an edge of them.
    for (QLabel* label : {own_, partner_, turn_, left_})
        label->raise();
}

bool CardCaptions::eventFilter(QObject* watched, QEvent* event) {
    if ((watched == flipButton_ || watched == ownPile_ || watched == partnerPile_) &&
        (event->type() == QEvent::ShowToParent || event->type() == QEvent::HideToParent))
        update();
    return QObject::eventFilter(watched, event);
}

} // namespace pellory
