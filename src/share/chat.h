// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The chat line: sending on Enter, the partner's lines, and the player's colour. It owns the
// colour; the history and the input are the window's controls, handed in.

#include "session/peer_link.h"

#include <QString>

#include <cstdint>

class QFontMetricsF;
class QPlainTextEdit;
class QWidget;

namespace pellory {

class ChatInput;

class Chat {
public:
    // owner: the window over which the colour chooser opens. history is chatHistory, input
    // chatInput.
    Chat(QWidget* owner, QPlainTextEdit* history, ChatInput* input, PeerLink& peer);

    void sendChatLine(int key);
    // The text of a chat message of the partner's, shown as the partner's line.
    void showPartnerLine(std::int32_t colour, const Text& text);
    // A line of the program's own, in grey: something the player should know of.
    void showNote(const Text& line);
    void chooseColour();
    void keepInputColour();

    std::int32_t chatColour() const { return chatColour_; }

    // What the history keeps: the newest lines within these bounds. A line longer than a bound is
    // cut at it and marked " [\u2026]".
    static constexpr qsizetype kLineCharacters = 65536;
    static constexpr qsizetype kLineBreaks = 200;
    static constexpr int kHistoryBlocks = 1000;
    static constexpr int kHistoryCharacters = 200000;
    // The longest run without a place to wrap (a space, a tab) that is shown as it is.
    static constexpr int kUnbrokenRun = 1000;

    // A line as the history shows it: line breaks as they are typed, other controls as spaces,
    // within the bounds. A longer run gets a place to wrap (a zero-width space) wherever it would
    // reach past lineWidth pixels in the history's font, and at the latest after kUnbrokenRun
    // characters; a lineWidth of 0 or less leaves only the latter.
    static QString fitLine(const Text& line, const QFontMetricsF& font, double lineWidth);

private:
    // note: the program's own line, in the notes' style.
    void appendChatLine(std::int32_t colour, const Text& line, bool note);

    QWidget* owner_;
    QPlainTextEdit* history_;
    ChatInput* input_;
    PeerLink& peer_;
    std::int32_t chatColour_ = 0; // the colour chooser's current colour
};

} // namespace pellory
