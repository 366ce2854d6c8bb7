#pragma once

#include "platform/widgets.h"

namespace pellory {

// The About box. okButton (also Enter) closes it with mrOk; the close box with mrCancel. It has no
// cancel button, so Esc does nothing.
class AboutDialog : public FixedDialog {
    Q_OBJECT
public:
    explicit AboutDialog(QWidget* owner = nullptr);

    Panel* panel;
    PictureControl* programIcon;
    QLabel* comments;
    QLabel* versionLabel;
    QLabel* taglineLabel;
    QLabel* mottoFirstLine;
    QLabel* mottoSecondLine;
    QPushButton* okButton;
};

} // namespace pellory
