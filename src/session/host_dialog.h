// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/widgets/bevel.h"
#include "platform/widgets/fixed_dialog.h"
#include "platform/widgets/picture_control.h"

#include <QLabel>
#include <QPushButton>
#include <QSpinBox>

#include <cstdint>

namespace pellory {

// A small field for a port number (1 to 65535), for the Host and Connect dialogs.
QSpinBox* makePortBox(QWidget* parent, int left, int top, int width, int height, const QFont& font);

// The Host dialog: asks whether to host, and on which port. Closes with mrOk from okButton ("Yes")
// and mrCancel from cancelButton ("No"), Esc or the close box.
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
    QLabel* portLabel;
    QSpinBox* portBox;

    void setPort(std::uint16_t port);
    std::uint16_t port() const;
};

} // namespace pellory
