#pragma once

// The chat line: sending on Enter, the partner's lines, and the player's colour. It owns the
// colour; the history and the input are the window's controls, handed in.

#include "session/peer_link.h"

#include <cstdint>

class QTextEdit;
class QWidget;

namespace pellory {

class TChatInput;

class Chat {
public:
    // owner: the window over which the colour chooser opens. history is Rich1, input RichEdit1.
    Chat(QWidget* owner, QTextEdit* history, TChatInput* input, PeerLink& peer);

    void ShowText(int key);
    void ShowPartnerLine(std::int32_t colour, const Text& line);
    void ColorButtonClick();
    void RichEdit1Change();

    std::int32_t ChatColour() const { return chatColour_; }

private:
    void appendChatLine(std::int32_t colour, const Text& line);

    QWidget* owner_;
    QTextEdit* history_;
    TChatInput* input_;
    PeerLink& peer_;
    std::int32_t chatColour_ = 0; // the colour chooser's current colour
};

} // namespace pellory
