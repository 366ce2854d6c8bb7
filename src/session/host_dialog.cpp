#include "session/host_dialog.h"

#include "resources/resources.h"

namespace pellory {

TDialogH::TDialogH(QWidget* owner) : TForm(owner, QStringLiteral("Host a Game"), 315, 135, true) {
    Bevel1 = new TBevel(this, TBevel::Style::Frame);
    place(Bevel1, 8, 8, 297, 73);

    Image1 = new TImage(this);
    Image1->setCenter(true);
    Image1->setPicture(resources::glyph(QStringLiteral("host-dialog")));
    place(Image1, 32, 32, 33, 33);

    const QFont tahoma = layoutFont(FontFace::Tahoma, 13);
    Label1 = makeLabel(this, QStringLiteral("Are you sure you want to host"), 96, 24, tahoma);
    Label2 = makeLabel(this, QStringLiteral("a new session on your computer?"), 96, 48, tahoma);

    OKBtn = makeButton(this, QStringLiteral("Yes"), 56, 96, 75, 25);
    OKBtn->setDefault(true);
    CancelBtn = makeButton(this, QStringLiteral("No"), 168, 96, 75, 25);

    Bevel1->setObjectName(QStringLiteral("Bevel1"));
    Image1->setObjectName(QStringLiteral("Image1"));
    Label1->setObjectName(QStringLiteral("Label1"));
    Label2->setObjectName(QStringLiteral("Label2"));
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));

    // The question, as a screen reader reads it with the dialog.
    setAccessibleDescription(Label1->text() + QLatin1Char(' ') + Label2->text());
    Image1->setAccessibleName(QStringLiteral("Satellite dish"));

    setTabOrder(OKBtn, CancelBtn);

    connect(OKBtn, &QPushButton::clicked, this, [this] { done(mrOk); });
    connect(CancelBtn, &QPushButton::clicked, this, [this] { done(mrCancel); });

    OKBtn->setFocus();
}

} // namespace pellory
