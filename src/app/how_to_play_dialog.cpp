// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/how_to_play_dialog.h"

#include "platform/widgets/fonts.h"
#include "platform/widgets/layout.h"
#include "platform/widgets/modal_result.h"

namespace pellory {

// Static, so the text can be had without a dialog. Neighbouring literals join into one, so only \n
// ends a line and the page wraps the rest to its width. Menu names, captions and port 123 are
// written out here and must be changed along with the controls and the default they describe.
QString HowToPlayDialog::text() {
    return QStringLiteral(
        "Pellory is a table for two players, each at a computer of their own.\n"
        "\n"
        "Hosting\n"
        "One player hosts: File > Host a Game..., or the Host button. Say Yes, and Pellory waits "
        "for the partner. View > Show local IP Address... shows the address to tell the partner.\n"
        "\n"
        "The port\n"
        "Both players must use the same port. It is 123 at first, and it can be changed in the "
        "Host and Connect dialogs; Pellory remembers the last one. If this computer does not let "
        "Pellory use port 123, Pellory offers a free port of 1024 or above: say Yes, and tell the "
        "partner that port.\n"
        "\n"
        "Connecting\n"
        "The other player chooses File > Connect to Host..., or the Connect button, types the "
        "host's address and the same port, and clicks Connect. File > Cancel stops waiting; "
        "File > Disconnect ends the game.\n"
        "\n"
        "The tables\n"
        "Game > Cards > One Deck: both players turn up cards from one deck.\n"
        "Game > Cards > Split Deck: each player has half of the deck.\n"
        "Flip Card turns up your next card; Shuffle shuffles the deck.\n"
        "Game > Dice: Roll Dice rolls two dice; both players see the same numbers.\n"
        "\n"
        "Chat\n"
        "Type in the line at the bottom and press Enter. The colour button changes the colour of "
        "your text.\n"
        "\n"
        "Sounds\n"
        "The sound button plays a wave file (.wav) to your partner. Only its name travels: "
        "your partner hears the file of that name from their own sounds folder, or from the "
        "sounds that come with Pellory (bell, knock, applause, fanfare). View > Open Sounds "
        "Folder opens your own folder; View > Mute Sounds keeps Pellory quiet.\n"
        "\n"
        "Web addresses\n"
        "Send URL sends a web address; your partner chooses whether to open it.\n");
}

// The places are fixed for a 420 by 360 area: the page ends at 8 + 404 = 412, leaving 8 on the
// right, and at 8 + 309 = 317, leaving 9 above the button at 326.
HowToPlayDialog::HowToPlayDialog(QWidget* owner)
    : FixedDialog(owner, QStringLiteral("How to Play"), 420, 360, true) {
    // The dialog is the parent and deletes the page and the button with itself; the members are
    // plain pointers.
    page = new QPlainTextEdit(this);
    page->setReadOnly(true);
    page->setPlainText(text());
    page->setFont(layoutFont(FontFace::Tahoma, 12));
    page->setAccessibleName(QStringLiteral("How to Play"));
    place(page, 8, 8, 404, 309);

    okButton = new QPushButton(QStringLiteral("OK"), this);
    place(okButton, 172, 326, 75, 25);
    // The focus starts on the page, so Enter needs a default button to reach.
    okButton->setDefault(true);

    page->setObjectName(QStringLiteral("page"));
    okButton->setObjectName(QStringLiteral("okButton"));

    connect(okButton, &QPushButton::clicked, this, [this] { done(mrOk); });
    // The page reads from its top; Tab moves to OK.
    page->setTabChangesFocus(true);
    // With the focus here, the arrow and page keys scroll the text at once.
    page->setFocus();
}

} // namespace pellory
