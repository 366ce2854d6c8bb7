// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFont>
#include <QLineEdit>
#include <QString>

namespace pellory {

// A one-line edit field that keeps its selection when it loses the focus, as the platform's edit
// fields do: clicking a dialog's Paste or Copy button takes the focus, and the button acts on the
// selection the player made.
class LineEdit : public QLineEdit {
    Q_OBJECT
public:
    using QLineEdit::QLineEdit;

protected:
    void focusOutEvent(QFocusEvent* event) override;
};

// A one-line edit field with its text and font, at its place.
LineEdit* makeEdit(QWidget* parent, const QString& text, int left, int top, int width, int height,
                   const QFont& font);

} // namespace pellory
