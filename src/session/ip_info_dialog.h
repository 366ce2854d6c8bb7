#pragma once

#include "platform/widgets.h"

namespace pellory {

// The Local IP Info dialog: shows the address in Edit1, which the caller fills before exec().
// Closes with mrOk from OKButton ("Close", also Enter) and mrYes from CopyButton; Esc does nothing
// and the close box gives mrCancel. When shown, Edit1 has the focus with its whole text selected.
class TIP_About1 : public TForm {
    Q_OBJECT
public:
    explicit TIP_About1(QWidget* owner = nullptr);

    QPushButton* OKButton;
    QPushButton* CopyButton;
    TPanel* Panel1;
    QLabel* Label1;
    TEdit* Edit1;

protected:
    void showEvent(QShowEvent* event) override;
};

} // namespace pellory
