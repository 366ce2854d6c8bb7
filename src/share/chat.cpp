#include "chat.h"

#include "session/protocol.h"
#include "share/chat_input.h"
#include "share/chat_text.h"

#include <QColorDialog>
#include <QPushButton>
#include <QScrollBar>
#include <QTextCursor>

namespace pellory {

namespace {

// Colours travel with red in the lowest byte.
QColor toQColor(std::int32_t colour) {
    const auto bits = static_cast<std::uint32_t>(colour);
    return QColor(static_cast<int>(bits & 0xFF), static_cast<int>((bits >> 8) & 0xFF),
                  static_cast<int>((bits >> 16) & 0xFF));
}

std::int32_t fromQColor(const QColor& colour) {
    return colour.red() | (colour.green() << 8) | (colour.blue() << 16);
}

// Line breaks of the box as they travel: CR LF.
Text withCrLf(const QString& plain) {
    QString text = plain;
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    text.replace(QChar::LineSeparator, QLatin1Char('\n'));
    text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return fromQt(text);
}

void setSelectionColour(QTextEdit* box, std::int32_t colour) {
    if (box->textColor() != toQColor(colour))
        box->setTextColor(toQColor(colour));
}

} // namespace

Chat::Chat(QWidget* owner, QTextEdit* history, TChatInput* input, PeerLink& peer)
    : owner_(owner), history_(history), input_(input), peer_(peer) {}

void Chat::ShowText(int key) {
    if (key != 13)
        return;
    const Text text = ChatTextToSend(withCrLf(input_->toPlainText()));
    if (text.empty()) {
        input_->clear();
        return;
    }
    appendChatLine(chatColour_, text);
    input_->clear();
    peer_.SendToPeer(wire::encodeChat(chatColour_, text));
}

void Chat::ShowPartnerLine(std::int32_t colour, const Text& line) {
    appendChatLine(colour, line);
}

void Chat::appendChatLine(std::int32_t colour, const Text& line) {
    QString shown = toQt(line);
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QTextCursor cursor(history_->document());
    cursor.movePosition(QTextCursor::End);
    if (!history_->document()->isEmpty())
        cursor.insertBlock();
    QTextCharFormat format;
    format.setForeground(toQColor(colour));
    cursor.insertText(shown, format);
    history_->setTextColor(toQColor(colour));
    history_->verticalScrollBar()->setValue(history_->verticalScrollBar()->maximum());
}

void Chat::ColorButtonClick() {
    QColorDialog chooser(toQColor(chatColour_), owner_);
    chooser.setOption(QColorDialog::DontUseNativeDialog);
    // Custom colours cannot be defined here: the chooser offers the basic colours and its picker.
    for (QPushButton* button : chooser.findChildren<QPushButton*>()) {
        if (button->text().contains(QStringLiteral("Custom")))
            button->hide();
    }
    if (chooser.exec() == QDialog::Accepted)
        chatColour_ = fromQColor(chooser.currentColor());
    setSelectionColour(input_, chatColour_);
    setSelectionColour(history_, chatColour_);
}

void Chat::RichEdit1Change() {
    setSelectionColour(input_, chatColour_);
}

} // namespace pellory
