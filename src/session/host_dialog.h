#pragma once

#include "platform/widgets.h"

namespace pellory {

// The Host dialog: asks whether to host. Closes with mrOk from OKBtn ("Yes") and mrCancel from
// CancelBtn ("No"), Esc or the close box.
class TDialogH : public TForm {
    Q_OBJECT
public:
    explicit TDialogH(QWidget* owner = nullptr);

    TBevel* Bevel1;
    TImage* Image1;
    QLabel* Label1;
    QLabel* Label2;
    QPushButton* OKBtn;
    QPushButton* CancelBtn;
};

} // namespace pellory
