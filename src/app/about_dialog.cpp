// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/about_dialog.h"

#include "platform/widgets/fonts.h"
#include "platform/widgets/labels.h"
#include "platform/widgets/layout.h"
#include "platform/widgets/modal_result.h"
#include "resources/catalogue.h"
#include "resources/resources.h"

namespace pellory {

namespace {

const QColor navy(0, 0, 128);

} // namespace

AboutDialog::AboutDialog(QWidget* owner)
    : FixedDialog(owner, QStringLiteral("About Pellory"), 298, 232, true) {
    panel = new Panel(this, true);
    place(panel, 8, 8, 281, 177);

    // The card back stands for the program.
    programIcon = new PictureControl(panel);
    programIcon->setStretch(true);
    programIcon->setPicture(resources::bitmap(catalogue::kCardBack), [](qreal ratio) {
        return resources::bitmap(catalogue::kCardBack, ratio);
    });
    place(programIcon, 200, 64, 73, 89);

    comments = makeLabel(panel, QStringLiteral("~ Pellory ~"), 8, 8,
                         layoutFont(FontFace::ComicSans, 29, true, true));
    place(comments, 8, 8, 249, 49);
    comments->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    comments->setWordWrap(true);

    const QFont sans = layoutFont(FontFace::MsSansSerif, 12);
    versionLabel = makeLabel(panel, QStringLiteral("Version:  2.11"), 80, 56, sans);
    taglineLabel = makeLabel(panel, QStringLiteral("For two players and one table"), 24, 72, sans);

    const QFont comic = layoutFont(FontFace::ComicSans, 15);
    // Its silver ground was the dialog colour of the desktop the box was drawn on, so it did not
    // show there; on a lighter desktop a silver block looks like a selection, so the tagline sits
    // on the panel's own colour, as it looked.
    mottoFirstLine = makeSizedLabel(panel, QStringLiteral("Shuffle up and deal,"), 16, 104, 160, 20,
                                    comic, navy);
    mottoSecondLine =
        makeSizedLabel(panel, QStringLiteral("miles apart."), 24, 120, 90, 20, comic, navy);

    // The licence, below the tagline and left of the card.
    auto* licence =
        makeLabel(panel, QStringLiteral("Free software: GPL-3.0-or-later"), 8, 152, sans);
    licence->setObjectName(QStringLiteral("licenceLabel"));

    okButton = makeButton(this, QStringLiteral("OK"), 103, 196, 75, 25);
    okButton->setDefault(true);

    panel->setObjectName(QStringLiteral("panel"));
    programIcon->setObjectName(QStringLiteral("programIcon"));
    comments->setObjectName(QStringLiteral("comments"));
    versionLabel->setObjectName(QStringLiteral("versionLabel"));
    taglineLabel->setObjectName(QStringLiteral("taglineLabel"));
    mottoFirstLine->setObjectName(QStringLiteral("mottoFirstLine"));
    mottoSecondLine->setObjectName(QStringLiteral("mottoSecondLine"));
    okButton->setObjectName(QStringLiteral("okButton"));

    programIcon->setAccessibleName(QStringLiteral("Card back"));
    setAccessibleDescription(mottoFirstLine->text() + QLatin1Char(' ') + mottoSecondLine->text());

    connect(okButton, &QPushButton::clicked, this, [this] { done(mrOk); });

    okButton->setFocus();
}

} // namespace pellory
