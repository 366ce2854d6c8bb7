#include "session/internet_address_dialog.h"

#include "platform/widgets/fonts.h"
#include "platform/widgets/labels.h"
#include "platform/widgets/layout.h"
#include "platform/widgets/modal_result.h"
#include "router/forwarding_text.h"

#include <QLabel>
#include <QShowEvent>

namespace pellory {

namespace {
constexpr int kWidth = 420;
constexpr int kHeight = 262;
} // namespace

InternetAddressDialog::InternetAddressDialog(QWidget* owner)
    : FixedDialog(owner, QStringLiteral("Internet Address"), kWidth, kHeight, false) {
    okButton = makeButton(this, QStringLiteral("Close"), 222, 226, 74, 25);
    okButton->setDefault(true);
    copyButton = makeButton(this, QStringLiteral("Copy"), 124, 226, 74, 25);

    panel = new Panel(this, true);
    place(panel, 8, 8, kWidth - 16, 73);
    promptLabel = makeLabel(panel, QStringLiteral("Tell your partner this address:"), 16, 8,
                            layoutFont(FontFace::Tahoma, 12));
    addressEdit = makeEdit(panel, QString(), 32, 32, kWidth - 16 - 64, 26,
                           layoutFont(FontFace::Tahoma, 15, true));
    addressEdit->setReadOnly(true);
    addressEdit->setPlaceholderText(QStringLiteral("(none to give)"));

    headline = new QLabel(this);
    headline->setFont(layoutFont(FontFace::Tahoma, 13, true));
    headline->setWordWrap(true);
    // The router's reason is its own text: never read as markup.
    headline->setTextFormat(Qt::PlainText);
    place(headline, 10, 90, kWidth - 20, 36);
    details = new QLabel(this);
    details->setFont(layoutFont(FontFace::Tahoma, 12));
    details->setWordWrap(true);
    details->setTextFormat(Qt::PlainText);
    details->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    details->setTextInteractionFlags(Qt::TextSelectableByMouse);
    place(details, 10, 128, kWidth - 20, 90);

    okButton->setObjectName(QStringLiteral("okButton"));
    copyButton->setObjectName(QStringLiteral("copyButton"));
    panel->setObjectName(QStringLiteral("panel"));
    promptLabel->setObjectName(QStringLiteral("promptLabel"));
    addressEdit->setObjectName(QStringLiteral("addressEdit"));
    headline->setObjectName(QStringLiteral("headline"));
    details->setObjectName(QStringLiteral("details"));

    setTabOrder(okButton, copyButton);
    setTabOrder(copyButton, addressEdit);

    connect(okButton, &QPushButton::clicked, this, [this] { done(mrOk); });
    connect(copyButton, &QPushButton::clicked, this, [this] { done(mrYes); });
    setState({});
}

void InternetAddressDialog::setState(const router::ForwardingState& state) {
    const router::ForwardingText text = router::describe(state);
    const QString address = QString::fromStdString(text.address);
    if (addressEdit->text() != address) {
        addressEdit->setText(address);
        if (isVisible())
            addressEdit->selectAll();
    }
    promptLabel->setText(QString::fromStdString(text.label));
    promptLabel->adjustSize();
    copyButton->setEnabled(text.copyable);
    headline->setText(QString::fromStdString(text.headline));
    details->setText(QString::fromStdString(text.details));
}

QString InternetAddressDialog::copiedText() const {
    const QString selected = addressEdit->selectedText();
    return selected.isEmpty() ? addressEdit->text() : selected;
}

void InternetAddressDialog::showEvent(QShowEvent* event) {
    FixedDialog::showEvent(event);
    if (!event->spontaneous()) {
        addressEdit->setFocus();
        addressEdit->selectAll();
    }
}

} // namespace pellory
