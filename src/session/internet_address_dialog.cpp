#include "session/internet_address_dialog.h"

#include "platform/modal_result.h"
#include "router/forwarding_text.h"
#include "router/router_text.h"

#include <QFontMetrics>
#include <QLabel>
#include <QShowEvent>
#include <QTextLayout>

namespace pellory {

namespace {
constexpr int kWidth = 420;
constexpr int kHeight = 262;
constexpr int kRouterTextLines = 3;
} // namespace

namespace {

int linesOf(const QString& text, const QFont& font, int width) {
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    int lines = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        ++lines;
    }
    layout.endLayout();
    return lines;
}

} // namespace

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

TInternetAddressDialog::TInternetAddressDialog(QWidget* owner)
    : TForm(owner, QStringLiteral("Internet Address"), kWidth, kHeight, false) {
    OKButton = makeButton(this, QStringLiteral("Close"), 222, 226, 74, 25);
    OKButton->setDefault(true);
    CopyButton = makeButton(this, QStringLiteral("Copy"), 124, 226, 74, 25);

    Panel1 = new TPanel(this, true);
    place(Panel1, 8, 8, kWidth - 16, 73);
    Label1 = makeLabel(Panel1, QStringLiteral("Tell your partner this address:"), 16, 8,
                       layoutFont(FontFace::Tahoma, 12));
    Edit1 = makeEdit(Panel1, QString(), 32, 32, kWidth - 16 - 64, 26,
                     layoutFont(FontFace::Tahoma, 15, true));
    Edit1->setReadOnly(true);
    Edit1->setPlaceholderText(QStringLiteral("(none to give)"));

    Headline = new QLabel(this);
    Headline->setFont(layoutFont(FontFace::Tahoma, 13, true));
    Headline->setWordWrap(true);
    // The router's reason is its own text: never read as markup.
    Headline->setTextFormat(Qt::PlainText);
    place(Headline, 10, 90, kWidth - 20, 36);
    Details = new QLabel(this);
    Details->setFont(layoutFont(FontFace::Tahoma, 12));
    Details->setWordWrap(true);
    Details->setTextFormat(Qt::PlainText);
    Details->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Details->setTextInteractionFlags(Qt::TextSelectableByMouse);
    place(Details, 10, 128, kWidth - 20, 90);

    OKButton->setObjectName(QStringLiteral("OKButton"));
    CopyButton->setObjectName(QStringLiteral("CopyButton"));
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Label1->setObjectName(QStringLiteral("Label1"));
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Headline->setObjectName(QStringLiteral("Headline"));
    Details->setObjectName(QStringLiteral("Details"));

    setTabOrder(OKButton, CopyButton);
    setTabOrder(CopyButton, Edit1);

    connect(OKButton, &QPushButton::clicked, this, [this] { done(mrOk); });
    connect(CopyButton, &QPushButton::clicked, this, [this] { done(mrYes); });
    setState({});
}

void TInternetAddressDialog::setState(const router::ForwardingState& given) {
    // The router's words are its own and of any length: three lines of them at most, fewer
    // where the dialog's own words would not fit beside them.
    router::ForwardingState state = given;
    const QString reason = QString::fromStdString(router::withoutControls(given.reason));
    router::ForwardingText text;
    for (int lines = kRouterTextLines; lines >= 1; --lines) {
        state.reason =
            elidedToLines(reason, Details->font(), Details->width(), lines).toStdString();
        text = router::describe(state);
        if (reason.isEmpty() || lines == 1 ||
            linesOf(QString::fromStdString(text.details), Details->font(), Details->width()) *
                    QFontMetrics(Details->font()).lineSpacing() <=
                Details->height())
            break;
    }
    const QString address = QString::fromStdString(text.address);
    if (Edit1->text() != address) {
        Edit1->setText(address);
        if (isVisible())
            Edit1->selectAll();
    }
    Label1->setText(QString::fromStdString(text.label));
    Label1->adjustSize();
    CopyButton->setEnabled(text.copyable);
    Headline->setText(QString::fromStdString(text.headline));
    Details->setText(QString::fromStdString(text.details));
}

QString TInternetAddressDialog::copiedText() const {
    const QString selected = Edit1->selectedText();
    return selected.isEmpty() ? Edit1->text() : selected;
}

void TInternetAddressDialog::showEvent(QShowEvent* event) {
    TForm::showEvent(event);
    if (!event->spontaneous()) {
        Edit1->setFocus();
        Edit1->selectAll();
    }
}

} // namespace pellory
