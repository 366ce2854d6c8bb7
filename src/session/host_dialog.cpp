#include "session/host_dialog.h"

#include "platform/widgets/fonts.h"
#include "platform/widgets/labels.h"
#include "platform/widgets/layout.h"
#include "platform/widgets/modal_result.h"
#include "resources/resources.h"

namespace pellory {

HostDialog::HostDialog(QWidget* owner)
    : FixedDialog(owner, QStringLiteral("Host a Game"), 315, 135, true) {
    frameBevel = new Bevel(this, Bevel::Style::Frame);
    place(frameBevel, 8, 8, 297, 73);

    picture = new PictureControl(this);
    picture->setCenter(true);
    picture->setPicture(resources::glyph(QStringLiteral("host-dialog")));
    place(picture, 32, 32, 33, 33);

    const QFont tahoma = layoutFont(FontFace::Tahoma, 13);
    questionFirstLine =
        makeLabel(this, QStringLiteral("Are you sure you want to host"), 96, 24, tahoma);
    questionSecondLine =
        makeLabel(this, QStringLiteral("a new session on your computer?"), 96, 48, tahoma);

    okButton = makeButton(this, QStringLiteral("Yes"), 56, 96, 75, 25);
    okButton->setDefault(true);
    cancelButton = makeButton(this, QStringLiteral("No"), 168, 96, 75, 25);

    frameBevel->setObjectName(QStringLiteral("frameBevel"));
    picture->setObjectName(QStringLiteral("picture"));
    questionFirstLine->setObjectName(QStringLiteral("questionFirstLine"));
    questionSecondLine->setObjectName(QStringLiteral("questionSecondLine"));
    okButton->setObjectName(QStringLiteral("okButton"));
    cancelButton->setObjectName(QStringLiteral("cancelButton"));

    // The question, as a screen reader reads it with the dialog.
    setAccessibleDescription(questionFirstLine->text() + QLatin1Char(' ') +
                             questionSecondLine->text());
    picture->setAccessibleName(QStringLiteral("Satellite dish"));

    setTabOrder(okButton, cancelButton);

    connect(okButton, &QPushButton::clicked, this, [this] { done(mrOk); });
    connect(cancelButton, &QPushButton::clicked, this, [this] { done(mrCancel); });

    okButton->setFocus();
}

} // namespace pellory
