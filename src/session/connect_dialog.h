// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/widgets/bevel.h"
#include "platform/widgets/fixed_dialog.h"
#include "platform/widgets/line_edit.h"
#include "platform/widgets/picture_control.h"

#include <QLabel>
#include <QPushButton>
#include <QSpinBox>

#include <cstdint>

namespace pellory {

// The Connect dialog: asks for the host's address. Closes with mrOk from connectButton and
// mrCancel from cancelButton, Esc or the close box; the caller reads addressEdit and the port
// afterwards.
class ConnectDialog : public FixedDialog {
    Q_OBJECT
public:
    explicit ConnectDialog(QWidget* owner = nullptr);

    Bevel* frameBevel;
    PictureControl* picture;
    QLabel* promptLabel;
    LineEdit* addressEdit;
    QPushButton* connectButton;
    QPushButton* pasteButton;
    QPushButton* cancelButton;
    QLabel* portLabel;
    QSpinBox* portBox;

    void setPort(std::uint16_t port);
    std::uint16_t port() const;

    // Any change of the address, also one that empties it, makes Connect usable for good.
    void enableConnect();
    // Puts the clipboard's text into the address at the caret, in place of the selection.
    void paste();
};

} // namespace pellory
