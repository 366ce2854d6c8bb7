// SPDX-License-Identifier: GPL-3.0-or-later
#include "main_layout.h"

#include "app/status_line.h"
#include "platform/widgets/bevel.h"
#include "platform/widgets/fonts.h"
#include "platform/widgets/glyph_button.h"
#include "platform/widgets/layout.h"
#include "platform/widgets/panel.h"
#include "platform/widgets/picture_control.h"
#include "platform/widgets/rounded_shape.h"
#include "platform/widgets/tool_button.h"
#include "resources/resources.h"
#include "share/chat_input.h"

#include <QAction>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>

namespace pellory {

namespace {

// What a screen reader says for each control whose caption does not say it, and a description
// where a glyph is the only label.
void nameControls(MainControls& k) {
    // An empty description means none. It must not be null, since the loop below reads its first
    // character.
    struct Naming {
        QWidget* control;
        const char* name;
        const char* description;
    };
    // Filled from k at each call, so the controls listed must have been made by then. Flip Card,
    // Roll Dice, Shuffle and Send URL are left out because their captions already name them.
    const Naming namings[] = {
        {k.connectButton, "Connect", "Connect to a host's game (Ctrl+C)"},
        {k.hostButton, "Host", "Host a game on this computer (Ctrl+H)"},
        {k.cancelButton, "Cancel", "Stop connecting or hosting (Delete)"},
        {k.disconnectButton, "Disconnect", "End the session (Ctrl+D)"},
        {k.colourButton, "Text color", "Change the text color"},
        {k.soundButton, "Play a sound", "Play a sound file"},
        {k.chatHistory, "Chat history", "The lines you and your partner wrote"},
        {k.chatInput, "Chat input", "Type a line and press Enter to send it"},
        {k.deck, "Deck", "Turns up the next card"},
        {k.ownPile, "Your pile", ""},
        {k.partnerPile, "Partner's pile", ""},
        {k.faceUpCard, "Face-up card", ""},
        {k.ownCard, "Your card", ""},
        {k.partnerCard, "Partner's card", ""},
        {k.firstDie, "Dice", ""},
        {k.secondDie, "Second die", ""},
    };
    for (const Naming& naming : namings) {
        naming.control->setAccessibleName(QString::fromLatin1(naming.name));
        if (*naming.description)
            naming.control->setAccessibleDescription(QString::fromLatin1(naming.description));
    }
}

} // namespace

// Makes the widgets as children of c, which deletes them; k only points to them. Siblings made
// later lie on top, so the order here is also the stacking order: bevels and felt first, then
// pictures and buttons. The menu actions in k are not made here. All places are fixed pixels in an
// area 739 wide and 346 + 19 = 365 high.
void buildMainLayout(QWidget* c, MainControls& k) {
    k.clientBevel = new Bevel(c);
    place(k.clientBevel, 0, 0, 739, 346);
    k.toolbarBevel = new Bevel(c);
    place(k.toolbarBevel, 0, 0, 306, 26);
    k.chatToolsBevel = new Bevel(c);
    place(k.chatToolsBevel, 8, 232, 297, 41);
    k.tableBorder = new RoundedShape(c, QColor(0x80, 0x80, 0x80), Qt::black, 2);
    place(k.tableBorder, 352, 24, 361, 233);
    // Made after the border, so it covers it but for a rim of 8 pixels on each side: 360 - 352 on
    // the left, 713 - 705 on the right.
    k.tableFelt = new RoundedShape(c, QColor(0x00, 0x80, 0x00), QColor(0xC0, 0xC0, 0xC0), 1);
    place(k.tableFelt, 360, 32, 345, 217);

    // Pictures start disabled, and Qt sends no mouse clicks to a disabled widget. The table of
    // control states only shows or hides them, so a picture that is to be clicked must be enabled
    // elsewhere.
    auto image = [c](int left, int top, int width, int height) {
        auto* picture = new PictureControl(c);
        place(picture, left, top, width, height);
        picture->setEnabled(false);
        return picture;
    };
    // The dice and the cards share the felt, and the cards, made later, would cover the dice. The
    // pair runs from 408 to 657, centred on the felt's 360 to 705.
    k.secondDie = image(552, 96, 105, 105);
    k.firstDie = image(408, 96, 105, 105);
    k.deck = image(424, 96, 81, 97);
    k.deck->setCursor(Qt::UpArrowCursor);
    // The one deck's pictures overlap those of the split deck: this card spans 560 to 636 and
    // ownCard 496 to 572, so only one deal's pictures fit on the felt at a time.
    k.faceUpCard = image(560, 96, 76, 97);
    k.partnerPile = image(392, 48, 76, 97);
    k.ownPile = image(600, 136, 76, 97);
    k.ownCard = image(496, 144, 76, 97);
    k.partnerCard = image(496, 40, 76, 97);
    // The dice images start enabled; only their visibility ever changes.
    k.firstDie->setEnabled(true);
    k.secondDie->setEnabled(true);

    k.tableButtonsBevel = new Bevel(c);
    place(k.tableButtonsBevel, 380, 270, 311, 46);

    k.soundButton = new ToolButton(c, resources::glyph(QStringLiteral("sound")),
                                   QStringLiteral("Play a sound file"));
    place(k.soundButton, 235, 240, 61, 25);
    k.colourButton = new ToolButton(c, resources::glyph(QStringLiteral("colour")),
                                    QStringLiteral("Change the text color"));
    place(k.colourButton, 16, 240, 55, 25);
    // The four buttons are 25 wide but stand 24 apart, so neighbours overlap by one pixel.
    k.connectButton =
        new ToolButton(c, resources::glyph(QStringLiteral("connect")), QStringLiteral("Connect"));
    place(k.connectButton, 0, 0, 25, 25);
    k.hostButton =
        new ToolButton(c, resources::glyph(QStringLiteral("host")), QStringLiteral("Host"));
    place(k.hostButton, 24, 0, 25, 25);
    k.cancelButton =
        new ToolButton(c, resources::glyph(QStringLiteral("cancel")), QStringLiteral("Cancel"));
    place(k.cancelButton, 48, 0, 25, 25);
    k.disconnectButton = new ToolButton(c, resources::glyph(QStringLiteral("disconnect")),
                                        QStringLiteral("Disconnect"));
    place(k.disconnectButton, 72, 0, 25, 25);

    // A plain text view lays out only the lines it shows, so a long line appended to a long
    // history costs the layout of that line alone; each line still keeps its own colour.
    k.chatHistory = new QPlainTextEdit(c);
    place(k.chatHistory, 8, 35, 297, 182);
    k.chatHistory->setReadOnly(true);
    // Nothing in it is undone: an undo history would keep every line the bounds let go.
    k.chatHistory->setUndoRedoEnabled(false);
    k.chatHistory->setFont(layoutFont(FontFace::ComicSans, 13, true));
    k.chatHistory->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Must follow setReadOnly(), which sets the interaction flags itself and would drop selection
    // by keyboard.
    k.chatHistory->setTextInteractionFlags(Qt::TextSelectableByMouse |
                                           Qt::TextSelectableByKeyboard);
    // Read-only: the lines can be selected and copied, but a blinking caret would say "type here".
    k.chatHistory->setCursorWidth(0);
    // The text is drawn in the viewport, a child widget, so the pointer's shape is set there and
    // not on the frame.
    k.chatHistory->viewport()->setCursor(Qt::IBeamCursor);

    k.rolePanel = new Panel(c);
    place(k.rolePanel, 95, 0, 111, 24);

    k.chatInput = new ChatInput(c);
    place(k.chatInput, 8, 285, 297, 50);
    k.chatInput->setFont(layoutFont(FontFace::ComicSans, 15, true));
    k.chatInput->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    k.statusLine = new StatusLine(c);
    place(k.statusLine, 0, 346, 739, 19);
    // A click can focus the line, but Tab passes it by.
    k.statusLine->setFocusPolicy(Qt::ClickFocus);

    k.tableToggle = new GlyphButton(c, QStringLiteral("Show Table "),
                                    resources::glyph(QStringLiteral("hand-right")), true);
    place(k.tableToggle, 204, 0, 102, 25);
    k.tableToggle->setToolTip(QStringLiteral("View game table"));

    k.flipButton =
        new GlyphButton(c, QStringLiteral("Flip Card"), resources::glyph(QStringLiteral("flip")));
    place(k.flipButton, 395, 280, 106, 26);
    k.flipButton->setFont(layoutFont(FontFace::ComicSans, 12));
    k.rollButton =
        new GlyphButton(c, QStringLiteral("Roll Dice"), resources::glyph(QStringLiteral("roll")));
    // Crosses both card buttons: it spans 475 to 601, Flip Card 395 to 501 and Shuffle 570 to 676.
    // It can only be shown cleanly while those two are hidden.
    place(k.rollButton, 475, 280, 126, 26);
    k.shuffleButton =
        new GlyphButton(c, QStringLiteral("Shuffle"), resources::glyph(QStringLiteral("shuffle")));
    place(k.shuffleButton, 570, 280, 106, 26);
    k.leftHandButton =
        new GlyphButton(c, QString(), resources::glyph(QStringLiteral("hand-right")));
    place(k.leftHandButton, 320, 280, 36, 31);
    // Neither hand button has an entry in Control, so no transition shows or hides them; code that
    // needs one must do it itself.
    k.leftHandButton->hide();
    k.rightHandButton =
        new GlyphButton(c, QString(), resources::glyph(QStringLiteral("hand-left")));
    place(k.rightHandButton, 315, 240, 36, 31);
    k.rightHandButton->hide();

    k.sendUrlButton = new QPushButton(QStringLiteral("Send URL"), c);
    place(k.sendUrlButton, 90, 240, 126, 25);
    k.sendUrlButton->setFont(layoutFont(FontFace::MsSansSerif, 12, false, true));
    // Works on a copy of the button's palette so that its other colours stay. setColor() without a
    // group covers the disabled state too.
    QPalette linkPalette = k.sendUrlButton->palette();
    linkPalette.setColor(QPalette::ButtonText, Qt::blue);
    k.sendUrlButton->setPalette(linkPalette);
    k.sendUrlButton->setToolTip(QStringLiteral("Send a URL to the remote user"));

    // The tool row's flat buttons take no focus: each has a menu item and a shortcut. The colour
    // and sound buttons have neither, so the keyboard reaches them by Tab, in their row's order.
    for (QWidget* flat :
         {static_cast<QWidget*>(k.connectButton), static_cast<QWidget*>(k.hostButton),
          static_cast<QWidget*>(k.cancelButton), static_cast<QWidget*>(k.disconnectButton)})
        flat->setFocusPolicy(Qt::NoFocus);
    k.colourButton->setFocusPolicy(Qt::StrongFocus);
    k.soundButton->setFocusPolicy(Qt::StrongFocus);
    // Has to come after the last control is made, because it uses the pointers unchecked.
    nameControls(k);
    // Each call puts its second widget right after its first, so the chain must be built from
    // front to back; a new control goes in between by changing both neighbouring calls. Hidden or
    // disabled widgets are skipped, so Tab reaches Roll Dice only while it is shown.
    QWidget::setTabOrder(k.chatHistory, k.colourButton);
    QWidget::setTabOrder(k.colourButton, k.sendUrlButton);
    QWidget::setTabOrder(k.sendUrlButton, k.soundButton);
    QWidget::setTabOrder(k.soundButton, k.tableToggle);
    QWidget::setTabOrder(k.tableToggle, k.chatInput);
    QWidget::setTabOrder(k.chatInput, k.flipButton);
    QWidget::setTabOrder(k.flipButton, k.rollButton);
    QWidget::setTabOrder(k.rollButton, k.shuffleButton);
}

// Needs buildMainLayout() to have run and the actions and the cards menu to be set, as the menu is
// dereferenced here. The pointers are copied, so a control replaced in k afterwards is not
// noticed.
std::vector<ControlBinding> controlBindings(const MainControls& k) {
    using C = Control;
    // One entry for each of the 22 controls, or the ControlStates constructor throws; a new
    // Control needs its line here and a higher kControlCount. The cards menu is bound by its own
    // menu action, which greys out the whole submenu when disabled.
    return {
        {C::Connect, {k.connectAction}, {k.connectButton}},
        {C::Host, {k.hostAction}, {k.hostButton}},
        {C::Cancel, {k.cancelAction}, {k.cancelButton}},
        {C::Disconnect, {k.disconnectAction}, {k.disconnectButton}},
        {C::CardsMenu, {k.cardsMenu->menuAction()}, {}},
        {C::DiceItem, {k.diceAction}, {}},
        {C::ChatInput, {}, {k.chatInput}},
        {C::ChatHistory, {}, {k.chatHistory}},
        {C::ColourButton, {}, {k.colourButton}},
        {C::SendUrlButton, {}, {k.sendUrlButton}},
        {C::SoundButton, {}, {k.soundButton}},
        {C::FlipButton, {}, {k.flipButton}},
        {C::ShuffleButton, {}, {k.shuffleButton}},
        {C::RollButton, {}, {k.rollButton}},
        {C::Deck, {}, {k.deck}},
        {C::OwnPile, {}, {k.ownPile}},
        {C::PartnerPile, {}, {k.partnerPile}},
        {C::FaceUpCard, {}, {k.faceUpCard}},
        {C::OwnCard, {}, {k.ownCard}},
        {C::PartnerCard, {}, {k.partnerCard}},
        {C::FirstDie, {}, {k.firstDie}},
        {C::SecondDie, {}, {k.secondDie}},
    };
}

} // namespace pellory
