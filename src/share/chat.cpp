#include "chat.h"

#include "session/protocol.h"
#include "share/chat_input.h"
#include "share/chat_text.h"

#include <QColorDialog>
#include <QPushButton>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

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

void Chat::ShowNote(const Text& line) {
    // The history's selection colour stays what the chat lines made it.
    const QColor before = history_->textColor();
    appendChatLine(fromQColor(QColor(0x80, 0x80, 0x80)), line);
    history_->setTextColor(before);
}

QString Chat::fitLine(const Text& line) {
    QString shown = toQt(line);
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    // One line may not outgrow what the history keeps: its end is cut, and says so.
    bool cut = false;
    if (shown.size() > kLineCharacters) {
        shown.truncate(kLineCharacters);
        cut = true;
    }
    qsizetype breaks = 0;
    for (qsizetype i = 0; i < shown.size(); ++i) {
        if (shown[i] == QLatin1Char('\n') && ++breaks == kLineBreaks) {
            shown.truncate(i);
            cut = true;
            break;
        }
    }
    // The text layout wraps a run without a break opportunity in time that grows with the
    // square of its length; a zero-width space now and then lets it wrap there in passing.
    QString wrapped;
    wrapped.reserve(shown.size() + shown.size() / kUnbrokenRun);
    int run = 0;
    for (QChar c : shown) {
        run = c.isSpace() ? 0 : run + 1;
        if (run > kUnbrokenRun) {
            wrapped += QChar(0x200B);
            run = 1;
        }
        wrapped += c;
    }
    if (cut)
        wrapped += QStringLiteral(" [\u2026]");
    return wrapped;
}

void Chat::appendChatLine(std::int32_t colour, const Text& line) {
    const QString shown = fitLine(line);
    QTextDocument* document = history_->document();
    QTextCursor cursor(document);
    cursor.movePosition(QTextCursor::End);
    if (!document->isEmpty())
        cursor.insertBlock();
    QTextCharFormat format;
    format.setForeground(toQColor(colour));
    cursor.insertText(shown, format);
    // The oldest lines go first, so the history's laid-out height stays far below what the text
    // layout handles without a stall.
    while (document->blockCount() > 1 && (document->blockCount() > kHistoryBlocks ||
                                          document->characterCount() > kHistoryCharacters)) {
        QTextCursor oldest(document->firstBlock());
        oldest.movePosition(QTextCursor::NextBlock, QTextCursor::KeepAnchor);
        oldest.removeSelectedText();
    }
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
