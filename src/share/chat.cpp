// SPDX-License-Identifier: GPL-3.0-or-later
#include "chat.h"

#include "share/chat_input.h"
#include "share/chat_text.h"
#include "wire/messages.h"

#include <QColorDialog>
#include <QFontMetricsF>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <unordered_map>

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

// The colour of the selection, or of what is inserted at the caret: the input is a rich text
// box, the history a plain text view with coloured lines.
QColor selectionColour(const QTextEdit* box) {
    return box->textColor();
}
QColor selectionColour(const QPlainTextEdit* box) {
    return box->currentCharFormat().foreground().color();
}
void setSelectionColour(QTextEdit* box, const QColor& colour) {
    box->setTextColor(colour);
}
void setSelectionColour(QPlainTextEdit* box, const QColor& colour) {
    QTextCharFormat format;
    format.setForeground(colour);
    box->mergeCurrentCharFormat(format);
}

template <typename Box> void keepSelectionColour(Box* box, std::int32_t colour) {
    if (selectionColour(box) != toQColor(colour))
        setSelectionColour(box, toQColor(colour));
}

// The width the history gives each wrapped line of text: its view's, within the document's
// margins. A history not on screen has no width of its own yet.
double lineWidth(const QPlainTextEdit& history) {
    if (!history.isVisible())
        return 0;
    return history.viewport()->width() - 2 * history.document()->documentMargin();
}

// Where the text layout may wrap a line: after a space, a tab or a line break. Every other
// character, the no-break space and the other spaces and controls among them, keeps a run going.
bool allowsBreak(QChar c) {
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n');
}

// Controls other than the tab and the line break: no font has a glyph for them, so the layout
// looks for one in every fallback font, character by character, which for a line full of them
// holds the window for a tenth of a second or more. On screen they would mean nothing anyway.
bool showsAsSpace(QChar c) {
    const char16_t code = c.unicode();
    return (code < 0x20 && code != u'\t' && code != u'\n') || (code >= 0x7F && code <= 0x9F);
}

// A run's pieces stay a little short of the line: the sum of the letters' widths can differ
// from the width of the shaped run by kerning and rounding, and a piece that overflows would
// leave a line of one or two letters behind it.
constexpr double kPieceOfLine = 0.98;

} // namespace

Chat::Chat(QWidget* owner, QPlainTextEdit* history, ChatInput* input, PeerLink& peer)
    : owner_(owner), history_(history), input_(input), peer_(peer) {}

void Chat::sendChatLine(int key) {
    if (key != 13)
        return;
    const Text text = chatTextToSend(withCrLf(input_->toPlainText()));
    if (text.empty()) {
        input_->clear();
        return;
    }
    input_->clear();
    // The line goes out before our own copy is laid out: a long line's layout takes milliseconds
    // the partner would otherwise wait for. Both are done before the window paints again.
    peer_.send(wire::encodeChat(chatColour_, text));
    appendChatLine(chatColour_, text, false);
}

void Chat::showPartnerLine(std::int32_t colour, const Text& text) {
    // The partner's lines are told from one's own by their mark, every one of them: a text of
    // several lines would otherwise pass its later lines off as the player's own.
    Text marked = ">> ";
    marked.reserve(text.size() + 3);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            continue; // CR LF is one break, marked at its LF
        if (c == '\r' || c == '\n') {
            marked += "\n>> ";
            continue;
        }
        marked += c;
    }
    appendChatLine(colour, marked, false);
}

void Chat::showNote(const Text& line) {
    // The history's selection colour stays what the chat lines made it.
    const QColor before = selectionColour(history_);
    appendChatLine(fromQColor(QColor(0x80, 0x80, 0x80)), line, true);
    setSelectionColour(history_, before);
}

QString Chat::fitLine(const Text& line, const QFontMetricsF& font, double lineWidth) {
    QString shown = toQt(line);
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    for (QChar& c : shown) {
        if (showsAsSpace(c))
            c = QLatin1Char(' ');
    }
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
    // square of its length. A run longer than kUnbrokenRun gets a zero-width space wherever it
    // would reach the edge of the line, so the layout wraps it there in passing, where it would
    // have wrapped it itself; a shorter run is shown as it is, to be copied whole.
    const double piece = lineWidth * kPieceOfLine;
    std::unordered_map<char16_t, double> widths;
    const auto widthOf = [&](QChar c) {
        auto known = widths.find(c.unicode());
        if (known == widths.end())
            known = widths.emplace(c.unicode(), font.horizontalAdvance(c)).first;
        return known->second;
    };
    QString wrapped;
    wrapped.reserve(shown.size() + shown.size() / 16);
    for (qsizetype i = 0; i < shown.size();) {
        qsizetype end = i;
        while (end < shown.size() && !allowsBreak(shown[end]))
            ++end;
        if (end - i <= kUnbrokenRun) {
            wrapped += QStringView(shown).sliced(i, end - i + (end < shown.size() ? 1 : 0));
            i = end + 1;
            continue;
        }
        int count = 0;
        double width = 0;
        for (; i < end; ++i) {
            const double next = piece > 0 ? widthOf(shown[i]) : 0;
            if (count == kUnbrokenRun || (count > 0 && piece > 0 && width + next > piece)) {
                wrapped += QChar(0x200B);
                count = 0;
                width = 0;
            }
            ++count;
            width += next;
            wrapped += shown[i];
        }
    }
    if (cut)
        wrapped += QStringLiteral(" [\u2026]");
    return wrapped;
}

void Chat::appendChatLine(std::int32_t colour, const Text& line, bool note) {
    const QString shown = fitLine(line, QFontMetricsF(history_->font()), lineWidth(*history_));
    QTextDocument* document = history_->document();
    QTextCursor cursor(document);
    // One edit: the view hears of it once, with the new line in and the oldest out, and lays out
    // again only the lines it shows. Edit by edit, it would lay out the line before the new one
    // and the one that becomes the first as well.
    // Positions are set, not moved to: a move lays out the block it starts from.
    cursor.beginEditBlock();
    cursor.setPosition(document->characterCount() - 1);
    if (!document->isEmpty())
        cursor.insertBlock();
    QTextCharFormat format;
    format.setForeground(toQColor(colour));
    // A note is set apart by a style no chat colour gives: a partner can send the notes' grey.
    format.setFontItalic(note);
    cursor.insertText(shown, format);
    // The oldest lines go first, so what the history holds stays within its bounds.
    while (document->blockCount() > 1 && (document->blockCount() > kHistoryBlocks ||
                                          document->characterCount() > kHistoryCharacters)) {
        QTextCursor oldest(document);
        oldest.setPosition(document->firstBlock().next().position(), QTextCursor::KeepAnchor);
        oldest.removeSelectedText();
    }
    cursor.endEditBlock();
    setSelectionColour(history_, toQColor(colour));
    history_->verticalScrollBar()->setValue(history_->verticalScrollBar()->maximum());
}

void Chat::chooseColour() {
    QColorDialog chooser(toQColor(chatColour_), owner_);
    chooser.setOption(QColorDialog::DontUseNativeDialog);
    // Custom colours cannot be defined here: the chooser offers the basic colours and its picker.
    for (QPushButton* button : chooser.findChildren<QPushButton*>()) {
        if (button->text().contains(QStringLiteral("Custom")))
            button->hide();
    }
    if (chooser.exec() == QDialog::Accepted)
        chatColour_ = fromQColor(chooser.currentColor());
    keepSelectionColour(input_, chatColour_);
    keepSelectionColour(history_, chatColour_);
}

void Chat::keepInputColour() {
    keepSelectionColour(input_, chatColour_);
}

} // namespace pellory
