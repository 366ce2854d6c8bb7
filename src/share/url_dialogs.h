// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/widgets/bevel.h"
#include "platform/widgets/fixed_dialog.h"
#include "platform/widgets/line_edit.h"

#include <QLabel>
#include <QPushButton>

namespace pellory {

// The Send URL dialog: addressEdit starts as "http://", focused and wholly selected. Closes with
// mrOk from sendButton (also Enter) and mrCancel from cancelButton, Esc or the close box.
class SendUrlDialog : public FixedDialog {
    Q_OBJECT
public:
    explicit SendUrlDialog(QWidget* owner = nullptr);

    Bevel* frameBevel;
    QLabel* promptLabel;
    QLabel* firstLetterW;
    QLabel* secondLetterW;
    QLabel* thirdLetterW;
    LineEdit* addressEdit;
    QPushButton* sendButton;
    QPushButton* pasteButton;
    QPushButton* cancelButton;

    // Puts the clipboard's text into addressEdit in place of its selection, or at the caret; the
    // dialog stays open.
    void paste();

protected:
    void showEvent(QShowEvent* event) override;
};

// The Incoming URL dialog: the caller puts the received address into addressEdit before showing
// it; the field is the dialog's focus, wholly selected. Closes with mrOk from launchButton (a
// click, Alt+L, or Space when it has the focus), mrYes from copyButton ("Copy") and mrCancel from
// closeButton, Esc or the close box. It has no default button: Enter chooses nothing.
class IncomingUrlDialog : public FixedDialog {
    Q_OBJECT
public:
    explicit IncomingUrlDialog(QWidget* owner = nullptr);

    Bevel* frameBevel;
    QLabel* promptLabel;
    QLabel* firstLetterW;
    QLabel* secondLetterW;
    QLabel* thirdLetterW;
    LineEdit* addressEdit;
    QPushButton* launchButton;
    QPushButton* copyButton;
    QPushButton* closeButton;

protected:
    void showEvent(QShowEvent* event) override;
};

} // namespace pellory
