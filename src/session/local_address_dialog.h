// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/widgets/fixed_dialog.h"
#include "platform/widgets/line_edit.h"
#include "platform/widgets/panel.h"

#include <QLabel>
#include <QPushButton>

namespace pellory {

// The Local IP Info dialog: shows the address in addressEdit, which the caller fills before exec().
// Closes with mrOk from okButton ("Close", also Enter) and mrYes from copyButton; Esc does nothing
// and the close box gives mrCancel. When shown, addressEdit has the focus with its whole text
// selected.
class LocalAddressDialog : public FixedDialog {
    Q_OBJECT
public:
    explicit LocalAddressDialog(QWidget* owner = nullptr);

    QPushButton* okButton;
    QPushButton* copyButton;
    Panel* panel;
    QLabel* promptLabel;
    LineEdit* addressEdit;

protected:
    void showEvent(QShowEvent* event) override;
};

} // namespace pellory
