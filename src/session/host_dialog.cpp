// SPDX-License-Identifier: GPL-3.0-or-later
#include "session/host_dialog.h"

#include "platform/widgets/fonts.h"
#include "platform/widgets/labels.h"
#include "platform/widgets/layout.h"
#include "platform/widgets/modal_result.h"
#include "resources/resources.h"

namespace pellory {

// Builds the Host dialog, a yes or no question with a port field beside the answers, and supplies
// the port field that the Connect dialog also uses. The constructor places the controls, names
// them, sets the keyboard order and connects both buttons to done(). The port passes through the
// spin box alone: setPort() fills it before the dialog is shown, and port() reads it back once the
// dialog has closed.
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
    // Enter answers Yes, which also has the focus when the dialog opens.
    okButton->setDefault(true);
    cancelButton = makeButton(this, QStringLiteral("No"), 168, 96, 75, 25);

    // The port to host on, beside the answer, so the players can agree on one here.
    const QFont small = layoutFont(FontFace::Tahoma, 11);
    portLabel = makeLabel(this, QStringLiteral("Port"), 249, 101, small);
    portBox = makePortBox(this, 272, 96, 36, 25, small);
    portLabel->setBuddy(portBox);

    frameBevel->setObjectName(QStringLiteral("frameBevel"));
    picture->setObjectName(QStringLiteral("picture"));
    questionFirstLine->setObjectName(QStringLiteral("questionFirstLine"));
    questionSecondLine->setObjectName(QStringLiteral("questionSecondLine"));
    okButton->setObjectName(QStringLiteral("okButton"));
    cancelButton->setObjectName(QStringLiteral("cancelButton"));
    portLabel->setObjectName(QStringLiteral("portLabel"));
    portBox->setObjectName(QStringLiteral("portBox"));

    // The question, as a screen reader reads it with the dialog.
    setAccessibleDescription(questionFirstLine->text() + QLatin1Char(' ') +
                             questionSecondLine->text());
    picture->setAccessibleName(QStringLiteral("Satellite dish"));

    // The port comes last, after both answers, so reaching it from Yes takes two presses of Tab.
    setTabOrder(okButton, cancelButton);
    setTabOrder(cancelButton, portBox);

    connect(okButton, &QPushButton::clicked, this, [this] { done(mrOk); });
    connect(cancelButton, &QPushButton::clicked, this, [this] { done(mrCancel); });

    okButton->setFocus();
}

QSpinBox* makePortBox(QWidget* parent, int left, int top, int width, int height,
                      const QFont& font) {
    // The parent owns the box and deletes it; the caller just keeps the pointer.
    auto* box = new QSpinBox(parent);
    // The range has to come before the value: a new QSpinBox ends at 99, so setting 123 first
    // would leave 99.
    box->setRange(1, 65535);
    box->setValue(123);
    // With no arrows the narrow field keeps its width for the digits; the keyboard still steps the
    // value.
    box->setButtonSymbols(QAbstractSpinBox::NoButtons);
    box->setAlignment(Qt::AlignRight);
    box->setFont(font);
    box->setAccessibleName(QStringLiteral("Port"));
    place(box, left, top, width, height);
    return box;
}

void HostDialog::setPort(std::uint16_t port) {
    // A value below the range is raised to its start, so 0 shows as 1.
    portBox->setValue(port);
}

std::uint16_t HostDialog::port() const {
    // QSpinBox holds an int, but the range set in makePortBox() keeps it within 16 bits.
    return static_cast<std::uint16_t>(portBox->value());
}

} // namespace pellory
