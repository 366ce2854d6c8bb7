// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/widgets/fixed_dialog.h"

#include <QPlainTextEdit>
#include <QPushButton>

namespace pellory {

// Help > How to Play: a short page on hosting, the port, connecting, the tables, sounds and web
// addresses. okButton, Enter, Esc and the close box close it.
class HowToPlayDialog : public FixedDialog {
    Q_OBJECT
public:
    explicit HowToPlayDialog(QWidget* owner = nullptr);

    QPlainTextEdit* page;
    QPushButton* okButton;

    // The page's text.
    static QString text();
};

} // namespace pellory
