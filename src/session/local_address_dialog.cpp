// SPDX-License-Identifier: GPL-3.0-or-later
#include "session/local_address_dialog.h"

#include "platform/widgets/fonts.h"
#include "platform/widgets/labels.h"
#include "platform/widgets/layout.h"
#include "platform/widgets/modal_result.h"

#include <QShowEvent>

namespace pellory {

LocalAddressDialog::LocalAddressDialog(QWidget* owner)
    : FixedDialog(owner, QStringLiteral("Local IP Info"), 298, 132, false) {
    okButton = makeButton(this, QStringLiteral("Close"), 159, 96, 74, 25);
    // Both buttons were marked default; Enter takes the first, so only Close carries it here.
    okButton->setDefault(true);
    copyButton = makeButton(this, QStringLiteral("Copy"), 55, 96, 74, 25);

    panel = new Panel(this, true);
    panel->setCaption(QStringLiteral("Panel1"));
    place(panel, 8, 8, 281, 73);
    promptLabel = makeLabel(panel, QStringLiteral("Your Locall IP address is:"), 16, 8,
                            layoutFont(FontFace::Tahoma, 12));
    addressEdit = makeEdit(panel, QStringLiteral("Edit1"), 32, 32, 209, 26,
                           layoutFont(FontFace::Tahoma, 15, true));
    addressEdit->setReadOnly(true);

    okButton->setObjectName(QStringLiteral("okButton"));
    copyButton->setObjectName(QStringLiteral("copyButton"));
    panel->setObjectName(QStringLiteral("panel"));
    promptLabel->setObjectName(QStringLiteral("promptLabel"));
    addressEdit->setObjectName(QStringLiteral("addressEdit"));

    // A screen reader names the address by its label.
    promptLabel->setBuddy(addressEdit);
    addressEdit->setAccessibleName(QStringLiteral("Your local IP address"));

    setTabOrder(okButton, copyButton);
    setTabOrder(copyButton, addressEdit);

    connect(okButton, &QPushButton::clicked, this, [this] { done(mrOk); });
    connect(copyButton, &QPushButton::clicked, this, [this] { done(mrYes); });
}

void LocalAddressDialog::showEvent(QShowEvent* event) {
    FixedDialog::showEvent(event);
    if (!event->spontaneous()) {
        // The address is filled in after construction; select it as it will be shown.
        addressEdit->setFocus();
        addressEdit->selectAll();
    }
}

} // namespace pellory
