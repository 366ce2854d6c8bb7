// SPDX-License-Identifier: GPL-3.0-or-later
#include "chat_input.h"

#include <QKeyEvent>

namespace pellory {

ChatInput::ChatInput(QWidget* parent) : QTextEdit(parent) {
    setAcceptRichText(false);
    // Tab and Shift+Tab move the focus on, as in the input box of the program's home desktop;
    // a chat line has no use for tab characters.
    setTabChangesFocus(true);
}

void ChatInput::keyPressEvent(QKeyEvent* event) {
    if (onKeyDown)
        onKeyDown();
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && !(event->modifiers() & Qt::ControlModifier)) {
        if (onKeyPress)
            onKeyPress(13);
        return;
    }
    if (enter) {
        // Ctrl+Enter breaks the line, as in the edit boxes of the program's home desktop.
        textCursor().insertBlock();
        return;
    }
    QTextEdit::keyPressEvent(event);
    if (onKeyPress && !event->text().isEmpty())
        onKeyPress(event->text().front().unicode());
}

void ChatInput::focusInEvent(QFocusEvent* event) {
    QTextEdit::focusInEvent(event);
    if (onEnter)
        onEnter();
}

} // namespace pellory
