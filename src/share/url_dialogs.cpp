// SPDX-License-Identifier: GPL-3.0-or-later
#include "share/url_dialogs.h"

#include "platform/widgets/fonts.h"
#include "platform/widgets/labels.h"
#include "platform/widgets/layout.h"
#include "platform/widgets/modal_result.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QShowEvent>

namespace pellory {

namespace {

// One of the big blue letters stacked down a URL dialog's left edge, a nod to the web's "www".
QLabel* makeLetterW(QWidget* parent, int left, int top) {
    QLabel* letter = makeLabel(parent, QStringLiteral("W"), left, top,
                               layoutFont(FontFace::Impact, 41, true), Qt::blue);
    // Each box is taller than the 40-pixel step between letters: with tops at 16, 56 and 96, the
    // first box ends at 67, eleven pixels into the second. Top alignment keeps the visible spacing
    // equal to that step.
    letter->resize(35, 51);
    letter->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    return letter;
}

// A screen reader names the field by its label, and reads the label with the dialog.
void nameForScreenReaders(QWidget* dialog, QLabel* label, QLineEdit* field) {
    label->setBuddy(field);
    // The label's text is copied here once, so changing the label later would leave the old
    // description behind.
    dialog->setAccessibleDescription(label->text());
}

void focusAndSelectAll(QLineEdit* edit) {
    // Selecting comes last so that it has the final say over anything the field does to its
    // selection on gaining focus.
    edit->setFocus();
    edit->selectAll();
}

} // namespace

SendUrlDialog::SendUrlDialog(QWidget* owner)
    : FixedDialog(owner, QStringLiteral("Send URL to remote"), 479, 177, true) {
    frameBevel = new Bevel(this, Bevel::Style::Frame);
    place(frameBevel, 72, 8, 385, 113);

    promptLabel = makeSizedLabel(this, QStringLiteral("Enter the URL to send to remote user:"), 96,
                                 32, 218, 16, layoutFont(FontFace::Tahoma, 13));
    firstLetterW = makeLetterW(this, 16, 16);
    secondLetterW = makeLetterW(this, 16, 56);
    thirdLetterW = makeLetterW(this, 16, 96);

    addressEdit = makeEdit(this, QStringLiteral("http://"), 96, 56, 337, 26,
                           layoutFont(FontFace::Tahoma, 15, true));

    sendButton = makeButton(this, QStringLiteral("Send"), 96, 136, 75, 25);
    sendButton->setDefault(true);
    pasteButton = makeButton(this, QStringLiteral("Paste"), 216, 136, 75, 25);
    cancelButton = makeButton(this, QStringLiteral("Cancel"), 336, 136, 75, 25);

    // The object names repeat the member names, so findChild or a style sheet can pick out one
    // control.
    frameBevel->setObjectName(QStringLiteral("frameBevel"));
    promptLabel->setObjectName(QStringLiteral("promptLabel"));
    firstLetterW->setObjectName(QStringLiteral("firstLetterW"));
    secondLetterW->setObjectName(QStringLiteral("secondLetterW"));
    thirdLetterW->setObjectName(QStringLiteral("thirdLetterW"));
    addressEdit->setObjectName(QStringLiteral("addressEdit"));
    sendButton->setObjectName(QStringLiteral("sendButton"));
    pasteButton->setObjectName(QStringLiteral("pasteButton"));
    cancelButton->setObjectName(QStringLiteral("cancelButton"));

    nameForScreenReaders(this, promptLabel, addressEdit);

    // Each call places its second widget after its first, so the chain must be built in order. It
    // runs Send, Cancel, Paste, field, although Paste stands between the other two buttons on
    // screen.
    setTabOrder(sendButton, cancelButton);
    setTabOrder(cancelButton, pasteButton);
    setTabOrder(pasteButton, addressEdit);

    // done() closes the dialog with the code the caller compares; the address itself stays in
    // addressEdit for the caller to read afterwards. Paste ends without a code.
    connect(sendButton, &QPushButton::clicked, this, [this] { done(mrOk); });
    connect(pasteButton, &QPushButton::clicked, this, [this] { paste(); });
    connect(cancelButton, &QPushButton::clicked, this, [this] { done(mrCancel); });
}

void SendUrlDialog::paste() {
    // An empty clipboard leaves the field, and its selection, as they are.
    const QString text = QGuiApplication::clipboard()->text();
    // insert() deletes the selection even when given empty text, so without this test a clipboard
    // holding only a picture would wipe a selected address.
    if (!text.isEmpty()) {
        addressEdit->insert(text);
    }
}

void SendUrlDialog::showEvent(QShowEvent* event) {
    FixedDialog::showEvent(event);
    // A spontaneous show comes from the window system, as when a minimised window is restored.
    // Selecting again then would let the next key replace a half-typed address.
    if (!event->spontaneous()) {
        focusAndSelectAll(addressEdit);
    }
}

IncomingUrlDialog::IncomingUrlDialog(QWidget* owner)
    : FixedDialog(owner, QStringLiteral("Incoming URL"), 452, 165, true) {
    frameBevel = new Bevel(this, Bevel::Style::Frame);
    place(frameBevel, 72, 8, 369, 105);

    promptLabel =
        makeSizedLabel(this, QStringLiteral("Remote user has sent you the following URL:"), 96, 32,
                       257, 16, layoutFont(FontFace::Tahoma, 13));
    firstLetterW = makeLetterW(this, 16, 8);
    secondLetterW = makeLetterW(this, 16, 48);
    thirdLetterW = makeLetterW(this, 16, 88);

    addressEdit =
        makeEdit(this, QString(), 96, 56, 329, 26, layoutFont(FontFace::Tahoma, 15, true));

    // The partner chooses when this dialog appears, so no key of the player's opens the address
    // by chance: there is no default button, Enter chooses no button, and Launch is pressed by a
    // click, by Space once it has the focus, or by Alt+L.
    launchButton = makeButton(this, QStringLiteral("&Launch"), 104, 128, 75, 25);
    copyButton = makeButton(this, QStringLiteral("Copy"), 216, 128, 75, 25);
    closeButton = makeButton(this, QStringLiteral("Close"), 328, 128, 75, 25);
    // Push buttons in a dialog are auto-default unless told otherwise, and Enter would then press
    // one of them even with no default set.
    for (QPushButton* button : {launchButton, copyButton, closeButton})
        button->setAutoDefault(false);

    frameBevel->setObjectName(QStringLiteral("frameBevel"));
    promptLabel->setObjectName(QStringLiteral("promptLabel"));
    firstLetterW->setObjectName(QStringLiteral("firstLetterW"));
    secondLetterW->setObjectName(QStringLiteral("secondLetterW"));
    thirdLetterW->setObjectName(QStringLiteral("thirdLetterW"));
    addressEdit->setObjectName(QStringLiteral("addressEdit"));
    launchButton->setObjectName(QStringLiteral("launchButton"));
    copyButton->setObjectName(QStringLiteral("copyButton"));
    closeButton->setObjectName(QStringLiteral("closeButton"));

    nameForScreenReaders(this, promptLabel, addressEdit);

    // From the field, where the focus starts, Tab reaches Copy before it wraps round to Launch, so
    // Tab and Space copy rather than open.
    setTabOrder(launchButton, closeButton);
    setTabOrder(closeButton, addressEdit);
    setTabOrder(addressEdit, copyButton);

    // The dialog neither opens nor copies anything itself: the code tells the caller which was
    // chosen, and mrYes stands for Copy.
    connect(launchButton, &QPushButton::clicked, this, [this] { done(mrOk); });
    connect(copyButton, &QPushButton::clicked, this, [this] { done(mrYes); });
    connect(closeButton, &QPushButton::clicked, this, [this] { done(mrCancel); });
}

void IncomingUrlDialog::showEvent(QShowEvent* event) {
    FixedDialog::showEvent(event);
    // The selection covers the text present at this moment, so an address set after showing would
    // not be selected. Setting the focus picks the field within this window but does not activate
    // the window.
    if (!event->spontaneous()) {
        focusAndSelectAll(addressEdit);
    }
}

} // namespace pellory
