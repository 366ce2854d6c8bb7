#include "session/ip_info_dialog.h"

#include <QShowEvent>

namespace pellory {

TIP_About1::TIP_About1(QWidget* owner)
    : TForm(owner, QStringLiteral("Local IP Info"), 298, 132, false) {
    OKButton = makeButton(this, QStringLiteral("Close"), 159, 96, 74, 25);
    // Both buttons were marked default; Enter takes the first, so only Close carries it here.
    OKButton->setDefault(true);
    CopyButton = makeButton(this, QStringLiteral("Copy"), 55, 96, 74, 25);

    Panel1 = new TPanel(this, true);
    Panel1->setCaption(QStringLiteral("Panel1"));
    place(Panel1, 8, 8, 281, 73);
    Label1 = makeLabel(Panel1, QStringLiteral("Your Locall IP address is:"), 16, 8,
                       layoutFont(FontFace::Tahoma, 12));
    Edit1 = makeEdit(Panel1, QStringLiteral("Edit1"), 32, 32, 209, 26,
                     layoutFont(FontFace::Tahoma, 15, true));
    Edit1->setReadOnly(true);

    OKButton->setObjectName(QStringLiteral("OKButton"));
    CopyButton->setObjectName(QStringLiteral("CopyButton"));
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Label1->setObjectName(QStringLiteral("Label1"));
    Edit1->setObjectName(QStringLiteral("Edit1"));

    // A screen reader names the address by its label.
    Label1->setBuddy(Edit1);
    Edit1->setAccessibleName(QStringLiteral("Your local IP address"));

    setTabOrder(OKButton, CopyButton);
    setTabOrder(CopyButton, Edit1);

    connect(OKButton, &QPushButton::clicked, this, [this] { done(mrOk); });
    connect(CopyButton, &QPushButton::clicked, this, [this] { done(mrYes); });
}

void TIP_About1::showEvent(QShowEvent* event) {
    TForm::showEvent(event);
    if (!event->spontaneous()) {
        // The address is filled in after construction; select it as it will be shown.
        Edit1->setFocus();
        Edit1->selectAll();
    }
}

} // namespace pellory
