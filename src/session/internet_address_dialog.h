// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The Internet Address dialog: the address to tell the partner and, in plain words, what the
// router made of the request to forward the hosting port. Follows the state while open. Closes
// with mrOk from Close (also Enter) and mrYes from Copy, as the Local IP Info dialog does; the
// close box gives mrCancel.

#include "platform/widgets/fixed_dialog.h"
#include "platform/widgets/line_edit.h"
#include "platform/widgets/panel.h"
#include "router/forwarding_state.h"

#include <QLabel>
#include <QPushButton>

namespace pellory {

// `text` as at most `lines` lines of `width` in `font`, the rest cut with an ellipsis.
QString elidedToLines(const QString& text, const QFont& font, int width, int lines);

class InternetAddressDialog : public FixedDialog {
    Q_OBJECT
public:
    explicit InternetAddressDialog(QWidget* owner = nullptr);

    void setState(const router::ForwardingState& state);
    // What Copy puts on the clipboard: the selected part of the address, else all of it.
    QString copiedText() const;

    QPushButton* okButton;
    QPushButton* copyButton;
    Panel* panel;
    QLabel* promptLabel;
    LineEdit* addressEdit;
    QLabel* headline;
    QLabel* details;

protected:
    void showEvent(QShowEvent* event) override;
};

} // namespace pellory
