#pragma once

#include "platform/widgets.h"

namespace pellory {

// The Connect dialog: asks for the host's address. Closes with mrOk from ConnectButton and
// mrCancel from CancelBtn, Esc or the close box; the caller reads Edit1 afterwards.
class TDialog1 : public TForm {
    Q_OBJECT
public:
    explicit TDialog1(QWidget* owner = nullptr);

    TBevel* Bevel1;
    TImage* Image1;
    QLabel* Label1;
    TEdit* Edit1;
    QPushButton* ConnectButton;
    QPushButton* PasteButton;
    QPushButton* CancelBtn;

    // Any change of the address, also one that empties it, makes Connect usable for good.
    void Edit1Change();
    // Puts the clipboard's text into the address at the caret, in place of the selection.
    void PasteButtonClick();
};

} // namespace pellory
