#include "session/connect_dialog.h"

#include "resources/resources.h"

#include <QClipboard>
#include <QGuiApplication>

namespace pellory {

TDialog1::TDialog1(QWidget* owner)
    : TForm(owner, QStringLiteral("Connect To Remote Host"), 364, 157, true) {
    Bevel1 = new TBevel(this, TBevel::Style::Frame);
    place(Bevel1, 8, 8, 345, 89);

    Image1 = new TImage(this);
    Image1->setCenter(true);
    Image1->setPicture(resources::glyph(QStringLiteral("connect-dialog")));
    place(Image1, 24, 40, 49, 41);

    Label1 = makeLabel(this, QStringLiteral("Enter the IP Address of the remote host:"), 88, 24,
                       layoutFont(FontFace::Tahoma, 13));

    Edit1 = makeEdit(this, QString(), 88, 48, 233, 26, layoutFont(FontFace::Tahoma, 15, true));

    ConnectButton = makeButton(this, QStringLiteral("Connect"), 24, 112, 75, 25);
    ConnectButton->setDefault(true);
    ConnectButton->setEnabled(false);
    PasteButton = makeButton(this, QStringLiteral("Paste"), 144, 112, 81, 25);
    CancelBtn = makeButton(this, QStringLiteral("Cancel"), 264, 112, 75, 25);

    Bevel1->setObjectName(QStringLiteral("Bevel1"));
    Image1->setObjectName(QStringLiteral("Image1"));
    Label1->setObjectName(QStringLiteral("Label1"));
    Edit1->setObjectName(QStringLiteral("Edit1"));
    ConnectButton->setObjectName(QStringLiteral("ConnectButton"));
    PasteButton->setObjectName(QStringLiteral("PasteButton"));
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));

    // A screen reader names the field by its label, and reads the question with the dialog.
    Label1->setBuddy(Edit1);
    setAccessibleDescription(Label1->text());
    Image1->setAccessibleName(QStringLiteral("Remote computer"));

    setTabOrder(ConnectButton, CancelBtn);
    setTabOrder(CancelBtn, PasteButton);
    setTabOrder(PasteButton, Edit1);

    connect(Edit1, &QLineEdit::textChanged, this, [this] { Edit1Change(); });
    connect(PasteButton, &QPushButton::clicked, this, [this] { PasteButtonClick(); });
    connect(ConnectButton, &QPushButton::clicked, this, [this] { done(mrOk); });
    connect(CancelBtn, &QPushButton::clicked, this, [this] { done(mrCancel); });

    Edit1->setFocus();
}

void TDialog1::Edit1Change() {
    ConnectButton->setEnabled(true);
}

void TDialog1::PasteButtonClick() {
    // An empty clipboard leaves the field, and its selection, as they are.
    const QString text = QGuiApplication::clipboard()->text();
    if (!text.isEmpty()) {
        Edit1->insert(text);
    }
}

} // namespace pellory
