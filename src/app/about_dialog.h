// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/widgets/fixed_dialog.h"
#include "platform/widgets/panel.h"
#include "platform/widgets/picture_control.h"

#include <QLabel>
#include <QPushButton>

namespace pellory {

// The About box. okButton (also Enter) closes it with mrOk; the close box and Esc, as any box
// that only informs, with mrCancel.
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
