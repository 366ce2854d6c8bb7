// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/widgets/line_edit.h"

#include "platform/widgets/layout.h"

namespace pellory {

void LineEdit::focusOutEvent(QFocusEvent* event) {
    const int start = selectionStart();
    const int length = int(selectedText().size());
    const bool caretAtStart = cursorPosition() == start;
    QLineEdit::focusOutEvent(event);
    if (start >= 0 && !hasSelectedText()) {
        // Put the selection back with the caret at the end it was on.
        if (caretAtStart) {
            setSelection(start + length, -length);
        } else {
            setSelection(start, length);
        }
    }
}

LineEdit* makeEdit(QWidget* parent, const QString& text, int left, int top, int width, int height,
                   const QFont& font) {
    auto* edit = new LineEdit(text, parent);
    edit->setFont(font);
    place(edit, left, top, width, height);
    return edit;
}

} // namespace pellory
