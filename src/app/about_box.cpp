#include "app/about_box.h"

namespace pellory {

namespace {

const QColor navy(0, 0, 128);

} // namespace

TAboutBox::TAboutBox(QWidget* owner)
    : TForm(owner, QStringLiteral("About Pellory"), 298, 232, false) {
    Panel1 = new TPanel(this, true);
    place(Panel1, 8, 8, 281, 177);

    // The card back stands for the program.
    ProgramIcon = new TImage(Panel1);
    ProgramIcon->setStretch(true);
    ProgramIcon->setPictureNumber(1052);
    place(ProgramIcon, 200, 64, 73, 89);

    Comments = makeLabel(Panel1, QStringLiteral("~ Pellory ~"), 8, 8,
                         layoutFont(FontFace::ComicSans, 29, true, true));
    place(Comments, 8, 8, 249, 49);
    Comments->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    Comments->setWordWrap(true);

    const QFont sans = layoutFont(FontFace::MsSansSerif, 12);
    Label1 = makeLabel(Panel1, QStringLiteral("Version:  2.11"), 80, 56, sans);
    Label2 = makeLabel(Panel1, QStringLiteral("For two players and one table"), 24, 72, sans);

    const QFont comic = layoutFont(FontFace::ComicSans, 15);
    // Its silver ground was the dialog colour of the desktop the box was drawn on, so it did not
    // show there; on a lighter desktop a silver block looks like a selection, so the tagline sits
    // on the panel's own colour, as it looked.
    Label3 = makeSizedLabel(Panel1, QStringLiteral("Shuffle up and deal,"), 16, 104, 160, 20, comic,
                            navy);
    Label4 = makeSizedLabel(Panel1, QStringLiteral("miles apart."), 24, 120, 90, 20, comic, navy);

    // The licence, below the tagline and left of the card.
    auto* licence =
        makeLabel(Panel1, QStringLiteral("Free software: GPL-3.0-or-later"), 8, 152, sans);
    licence->setObjectName(QStringLiteral("LicenceLabel"));

    OKButton = makeButton(this, QStringLiteral("OK"), 103, 196, 75, 25);
    OKButton->setDefault(true);

    Panel1->setObjectName(QStringLiteral("Panel1"));
    ProgramIcon->setObjectName(QStringLiteral("ProgramIcon"));
    Comments->setObjectName(QStringLiteral("Comments"));
    Label1->setObjectName(QStringLiteral("Label1"));
    Label2->setObjectName(QStringLiteral("Label2"));
    Label3->setObjectName(QStringLiteral("Label3"));
    Label4->setObjectName(QStringLiteral("Label4"));
    OKButton->setObjectName(QStringLiteral("OKButton"));

    ProgramIcon->setAccessibleName(QStringLiteral("Card back"));
    setAccessibleDescription(Label3->text() + QLatin1Char(' ') + Label4->text());

    connect(OKButton, &QPushButton::clicked, this, [this] { done(mrOk); });

    OKButton->setFocus();
}

} // namespace pellory
