#pragma once

#include "platform/widgets.h"

namespace pellory {

// The Send URL dialog: Edit1 starts as "http://", focused and wholly selected. Closes with mrOk
// from SendButton (also Enter) and mrCancel from CancelBtn, Esc or the close box.
class TSendURLdialog : public TForm {
    Q_OBJECT
public:
    explicit TSendURLdialog(QWidget* owner = nullptr);

    TBevel* Bevel1;
    QLabel* Label1;
    QLabel* Label2;
    QLabel* Label3;
    QLabel* Label4;
    TEdit* Edit1;
    QPushButton* SendButton;
    QPushButton* PasteButton;
    QPushButton* CancelBtn;

    // Puts the clipboard's text into Edit1 in place of its selection, or at the caret; the dialog
    // stays open.
    void PasteButtonClick();

protected:
    void showEvent(QShowEvent* event) override;
};

// The Incoming URL dialog: the caller puts the received address into Edit1 before exec(); it is
// shown focused and wholly selected. Closes with mrOk from LaunchButton, mrYes from Button1
// ("Copy") and mrCancel from CloseButton, Esc or the close box. Enter in the field chooses Launch;
// on a focused button, that button.
class TURLdialog : public TForm {
    Q_OBJECT
public:
    explicit TURLdialog(QWidget* owner = nullptr);

    TBevel* Bevel1;
    QLabel* Label1;
    QLabel* Label2;
    QLabel* Label3;
    QLabel* Label4;
    TEdit* Edit1;
    QPushButton* LaunchButton;
    QPushButton* Button1;
    QPushButton* CloseButton;

protected:
    void showEvent(QShowEvent* event) override;
};

} // namespace pellory
