// The chat line: sending on Enter, the partner's lines, and the player's colour.

#include "app/ttest1.h"
#include "share/chat_text.h"

#include <QColorDialog>
#include <QPushButton>
#include <QScrollBar>
#include <QTextCursor>

namespace pellory {

namespace {

// Colours travel with red in the lowest byte.
QColor toQColor(std::int32_t colour) {
    // The cast to unsigned keeps the shifts well defined for a negative colour. Bits above the
    // lowest 24 are ignored: 0x0080FF gives red 255, green 128, blue 0.
    const auto bits = static_cast<std::uint32_t>(colour);
    return QColor(static_cast<int>(bits & 0xFF), static_cast<int>((bits >> 8) & 0xFF),
                  static_cast<int>((bits >> 16) & 0xFF));
}

std::int32_t fromQColor(const QColor& colour) {
    // The inverse of toQColor, with alpha dropped: red 255, green 128, blue 0 gives 0x0080FF.
    return colour.red() | (colour.green() << 8) | (colour.blue() << 16);
}

// Line breaks of the box as they travel: CR LF.
Text withCrLf(const QString& plain) {
    QString text = plain;
    // Both separators become LF first, so the last replacement turns every break into one CR LF.
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    text.replace(QChar::LineSeparator, QLatin1Char('\n'));
    text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return fromQt(text);
}

} // namespace

void TTest1::ShowText(int key) {
    if (key != 13)
        return;
    const Text text = ChatTextToSend(withCrLf(RichEdit1->toPlainText()));
    if (text.empty()) {
        RichEdit1->clear();
        return;
    }
    // The player's own line is shown whatever the role; SendToPeer sends nothing unless Role is
    // CLIENT or HOST.
    appendChatLine(ChatColour, text);
    RichEdit1->clear();
    SendToPeer(wire::encodeChat(ChatColour, text));
}

void TTest1::ShowPartnerLine(std::int32_t colour, const Text& line) {
    appendChatLine(colour, line);
}

void TTest1::appendChatLine(std::int32_t colour, const Text& line) {
    QString shown = toQt(line);
    // CR LF must go before the lone CR, or "a\r\nb" would get two breaks.
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QTextCursor cursor(Rich1->document());
    cursor.movePosition(QTextCursor::End);
    // An empty document already has one block, so the first line goes into it without a blank line
    // above.
    if (!Rich1->document()->isEmpty())
        cursor.insertBlock();
    QTextCharFormat format;
    format.setForeground(toQColor(colour));
    cursor.insertText(shown, format);
    Rich1->setTextColor(toQColor(colour));
    Rich1->verticalScrollBar()->setValue(Rich1->verticalScrollBar()->maximum());
}

void TTest1::setSelectionColour(QTextEdit* box, std::int32_t colour) {
    // A box that already has the colour is left untouched, so repeated calls change nothing.
    if (box->textColor() != toQColor(colour))
        box->setTextColor(toQColor(colour));
}

void TTest1::ColorButtonClick() {
    QColorDialog chooser(toQColor(ChatColour), this);
    chooser.setOption(QColorDialog::DontUseNativeDialog);
    // Custom colours cannot be defined here: the chooser offers the basic colours and its picker.
    for (QPushButton* button : chooser.findChildren<QPushButton*>()) {
        if (button->text().contains(QStringLiteral("Custom")))
            button->hide();
    }
    if (chooser.exec() == QDialog::Accepted)
        ChatColour = fromQColor(chooser.currentColor());
    // This runs after a cancel too: appendChatLine may have left Rich1 in the partner's colour.
    setSelectionColour(RichEdit1, ChatColour);
    setSelectionColour(Rich1, ChatColour);
}

void TTest1::RichEdit1Change() {
    setSelectionColour(RichEdit1, ChatColour);
}

} // namespace pellory
