// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The chat input: Enter sends instead of breaking the line (Ctrl+Enter still breaks it); Tab
// moves the focus on.

#include <QTextEdit>

#include <functional>

namespace pellory {

class ChatInput : public QTextEdit {
    Q_OBJECT
public:
    explicit ChatInput(QWidget* parent);
    std::function<void(int key)> onKeyPress; // the character typed; 13 for Enter
    std::function<void()> onKeyDown;
    std::function<void()> onEnter; // receives the focus

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
};

} // namespace pellory
