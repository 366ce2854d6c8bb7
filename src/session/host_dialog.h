#pragma once

#include "platform/widgets.h"

namespace pellory {

// The Host dialog: asks whether to host. Closes with mrOk from okButton ("Yes") and mrCancel from
// cancelButton ("No"), Esc or the close box.
class HostDialog : public FixedDialog {
    Q_OBJECT
public:
    explicit HostDialog(QWidget* owner = nullptr);

    Bevel* frameBevel;
    PictureControl* picture;
    QLabel* questionFirstLine;
    QLabel* questionSecondLine;
    QPushButton* okButton;
    QPushButton* cancelButton;
};

} // namespace pellory
