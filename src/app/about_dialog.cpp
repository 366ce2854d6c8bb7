#include "app/about_dialog.h"

#include "resources/catalogue.h"

namespace pellory {

namespace {

const QColor navy(0, 0, 128);

} // namespace

AboutDialog::AboutDialog(QWidget* owner)
    : FixedDialog(owner, QStringLiteral("About Pellory"), 298, 232, false) {
    panel = new Panel(this, true);
    place(panel, 8, 8, 281, 177);

    // The card back stands for the program.
    programIcon = new PictureControl(panel);
    programIcon->setStretch(true);
    programIcon->setPictureNumber(catalogue::kCardBack);
    place(programIcon, 200, 64, 73, 89);

    comments = makeLabel(panel, QStringLiteral("~ Pellory ~"), 8, 8,
                         layoutFont(FontFace::ComicSans, 29, true, true));
    place(comments, 8, 8, 249, 49);
    comments->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    comments->setWordWrap(true);

    const QFont sans = layoutFont(FontFace::MsSansSerif, 12);
    promptLabel = makeLabel(panel, QStringLiteral("Version:  2.11"), 80, 56, sans);
    secondLabel = makeLabel(panel, QStringLiteral("For two players and one table"), 24, 72, sans);

    const QFont comic = layoutFont(FontFace::ComicSans, 15);
    // Its silver ground was the dialog colour of the desktop the box was drawn on, so it did not
    // show there; on a lighter desktop a silver block looks like a selection, so the tagline sits
    // on the panel's own colour, as it looked.
    thirdLabel = makeSizedLabel(panel, QStringLiteral("Shuffle up and deal,"), 16, 104, 160, 20,
                                comic, navy);
    fourthLabel =
        makeSizedLabel(panel, QStringLiteral("miles apart."), 24, 120, 90, 20, comic, navy);

    okButton = makeButton(this, QStringLiteral("OK"), 103, 196, 75, 25);
    okButton->setDefault(true);

    panel->setObjectName(QStringLiteral("panel"));
    programIcon->setObjectName(QStringLiteral("programIcon"));
    comments->setObjectName(QStringLiteral("comments"));
    promptLabel->setObjectName(QStringLiteral("promptLabel"));
    secondLabel->setObjectName(QStringLiteral("secondLabel"));
    thirdLabel->setObjectName(QStringLiteral("thirdLabel"));
    fourthLabel->setObjectName(QStringLiteral("fourthLabel"));
    okButton->setObjectName(QStringLiteral("okButton"));

    programIcon->setAccessibleName(QStringLiteral("Card back"));
    setAccessibleDescription(thirdLabel->text() + QLatin1Char(' ') + fourthLabel->text());

    connect(okButton, &QPushButton::clicked, this, [this] { done(mrOk); });

    okButton->setFocus();
}

} // namespace pellory
