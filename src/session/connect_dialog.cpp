// SPDX-License-Identifier: GPL-3.0-or-later
#include "session/connect_dialog.h"

#include "platform/widgets/fonts.h"
#include "platform/widgets/labels.h"
#include "platform/widgets/layout.h"
#include "platform/widgets/modal_result.h"
#include "resources/resources.h"
#include "session/host_dialog.h"

#include <QClipboard>
#include <QGuiApplication>

namespace pellory {

// Builds the Connect dialog and holds what the user enters for the caller to read. The constructor
// creates the controls at fixed positions, then names them, sets the keyboard order and wires the
// signals. A typed or pasted address raises textChanged, which leads to enableConnect(); Connect
// and Cancel close the dialog through done(). The port field comes from makePortBox(), which the
// Host dialog uses too, so both have the same range and starting value.
ConnectDialog::ConnectDialog(QWidget* owner)
    : FixedDialog(owner, QStringLiteral("Connect To Remote Host"), 364, 157, true) {
    frameBevel = new Bevel(this, Bevel::Style::Frame);
    place(frameBevel, 8, 8, 345, 89);

    picture = new PictureControl(this);
    picture->setCenter(true);
    picture->setPicture(resources::glyph(QStringLiteral("connect-dialog")));
    place(picture, 24, 40, 49, 41);

    promptLabel = makeLabel(this, QStringLiteral("Enter the IP Address of the remote host:"), 88,
                            24, layoutFont(FontFace::Tahoma, 13));

    addressEdit =
        makeEdit(this, QString(), 88, 48, 233, 26, layoutFont(FontFace::Tahoma, 15, true));

    // The port the host listens on, under the address: both players use the same one.
    const QFont small = layoutFont(FontFace::Tahoma, 11);
    portLabel = makeLabel(this, QStringLiteral("Port"), 88, 79, small);
    portBox = makePortBox(this, 114, 75, 44, 20, small);
    // Without its frame the field fits the room under the address with the text whole.
    portBox->setFrame(false);
    portLabel->setBuddy(portBox);

    connectButton = makeButton(this, QStringLiteral("Connect"), 24, 112, 75, 25);
    connectButton->setDefault(true);
    // Disabled until the address first changes. The field is created empty and textChanged is
    // connected further down, so building the dialog leaves the button off, while a caller that
    // fills in an address afterwards turns it on.
    connectButton->setEnabled(false);
    pasteButton = makeButton(this, QStringLiteral("Paste"), 144, 112, 81, 25);
    cancelButton = makeButton(this, QStringLiteral("Cancel"), 264, 112, 75, 25);

    frameBevel->setObjectName(QStringLiteral("frameBevel"));
    picture->setObjectName(QStringLiteral("picture"));
    promptLabel->setObjectName(QStringLiteral("promptLabel"));
    addressEdit->setObjectName(QStringLiteral("addressEdit"));
    connectButton->setObjectName(QStringLiteral("connectButton"));
    pasteButton->setObjectName(QStringLiteral("pasteButton"));
    cancelButton->setObjectName(QStringLiteral("cancelButton"));
    portLabel->setObjectName(QStringLiteral("portLabel"));
    portBox->setObjectName(QStringLiteral("portBox"));

    // A screen reader names the field by its label, and reads the question with the dialog.
    promptLabel->setBuddy(addressEdit);
    setAccessibleDescription(promptLabel->text());
    picture->setAccessibleName(QStringLiteral("Remote computer"));

    // Tab goes Connect, Cancel, Paste, address, port. Without these calls Qt would follow the
    // order of creation.
    setTabOrder(connectButton, cancelButton);
    setTabOrder(cancelButton, pasteButton);
    setTabOrder(pasteButton, addressEdit);
    setTabOrder(addressEdit, portBox);

    connect(addressEdit, &QLineEdit::textChanged, this, [this] { enableConnect(); });
    connect(pasteButton, &QPushButton::clicked, this, [this] { paste(); });
    connect(connectButton, &QPushButton::clicked, this, [this] { done(mrOk); });
    connect(cancelButton, &QPushButton::clicked, this, [this] { done(mrCancel); });

    // Typing can begin at once, although the address comes fourth in the tab order.
    addressEdit->setFocus();
}

void ConnectDialog::enableConnect() {
    connectButton->setEnabled(true);
}

void ConnectDialog::setPort(std::uint16_t port) {
    // QSpinBox clamps to its range, so a port of 0 becomes 1.
    portBox->setValue(port);
}

std::uint16_t ConnectDialog::port() const {
    return static_cast<std::uint16_t>(portBox->value());
}

void ConnectDialog::paste() {
    // An empty clipboard leaves the field, and its selection, as they are.
    const QString text = QGuiApplication::clipboard()->text();
    if (!text.isEmpty()) {
        // insert() raises textChanged when the text changes, so pasting enables Connect just as
        // typing does.
        addressEdit->insert(text);
    }
}

} // namespace pellory
