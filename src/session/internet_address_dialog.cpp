// SPDX-License-Identifier: GPL-3.0-or-later
#include "session/internet_address_dialog.h"

#include "platform/widgets/fonts.h"
#include "platform/widgets/labels.h"
#include "platform/widgets/layout.h"
#include "platform/widgets/modal_result.h"
#include "router/forwarding_text.h"
#include "router/router_text.h"

#include <QFontMetrics>
#include <QLabel>
#include <QShowEvent>
#include <QTextLayout>

namespace pellory {

namespace {
// Shows a forwarding state as an address, a headline and details, and fits a router's message of
// unknown length into a window of fixed size. setState() cleans the message, shortens it with
// elidedToLines(), has router::describe() build the texts, and measures the details with
// linesOf(), trying fewer lines until they fit. The constructor runs setState() once with an empty
// state, and the owner calls it again whenever the state changes. Copy just closes the dialog with
// its own result; the caller then takes copiedText() to the clipboard.
constexpr int kWidth = 420;
constexpr int kHeight = 262;
constexpr int kRouterTextLines = 3;
} // namespace

namespace {

// Counts the lines that text takes at this width by laying it out without drawing. It wraps by the
// same rule as elidedToLines(), at words where possible and inside a word that is too long.
int linesOf(const QString& text, const QFont& font, int width) {
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    int lines = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // The width decides where this line ends, and so where the next createLine() begins.
        line.setLineWidth(width);
        ++lines;
    }
    layout.endLayout();
    return lines;
}

} // namespace

// Lays the text out line by line and joins the pieces without line breaks, leaving the wrapping to
// the label. With lines at 3 and a text that needs five, the first two pieces are taken whole and
// the third is everything left, cut to the width. A text that fits comes back unchanged, and lines
// at 0 gives an empty string.
QString elidedToLines(const QString& text, const QFont& font, int width, int lines) {
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    QString out;
    for (int n = 0; n < lines; ++n) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        const QString part = text.mid(line.textStart(), line.textLength());
        // True just on the last permitted line with text still left over, so a text that ends
        // exactly there gets no ellipsis.
        if (n == lines - 1 && line.textStart() + line.textLength() < text.size()) {
            // The last line that fits takes the rest, cut with an ellipsis.
            out += QFontMetrics(font).elidedText(text.mid(line.textStart()), Qt::ElideRight, width);
            break;
        }
        out += part;
    }
    layout.endLayout();
    return out;
}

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
    // Fills the controls through the same path as later updates, so the dialog is consistent even
    // before its owner sets a state.
    setState({});
}

void InternetAddressDialog::setState(const router::ForwardingState& given) {
    // The router's words are its own and of any length: three lines of them at most, fewer
    // where the dialog's own words would not fit beside them.
    router::ForwardingState state = given;
    // Control characters are removed before measuring, so the text that is measured is the text
    // that is shown.
    const QString reason = QString::fromStdString(router::withoutControls(given.reason));
    router::ForwardingText text;
    // Each pass shortens the original reason, not the result of the previous pass, so ellipses do
    // not pile up.
    for (int lines = kRouterTextLines; lines >= 1; --lines) {
        state.reason =
            elidedToLines(reason, details->font(), details->width(), lines).toStdString();
        text = router::describe(state);
        // Stops at the first version that fits. At a line spacing of 15, a label 90 high holds six
        // lines; seven would need 105, so the reason loses a line and is tried again. With no
        // reason there is nothing to shorten, and one line is accepted even if it does not fit.
        if (reason.isEmpty() || lines == 1 ||
            linesOf(QString::fromStdString(text.details), details->font(), details->width()) *
                    QFontMetrics(details->font()).lineSpacing() <=
                details->height())
            break;
    }
    const QString address = QString::fromStdString(text.address);
    // setText() drops the selection, so an update with the same address leaves alone what the user
    // has selected.
    if (addressEdit->text() != address) {
        addressEdit->setText(address);
        // Before the dialog is shown, showEvent() does the selecting.
        if (isVisible())
            addressEdit->selectAll();
    }
    promptLabel->setText(QString::fromStdString(text.label));
    // The label's width follows its text, which changes with the state.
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
    // Spontaneous show events come from the window system, such as on restoring a minimised
    // window; skipping them keeps the user's focus and selection.
    if (!event->spontaneous()) {
        addressEdit->setFocus();
        addressEdit->selectAll();
    }
}

} // namespace pellory
