#pragma once

#include "platform/widgets.h"

namespace pellory {

// The About box. OKButton (also Enter) closes it with mrOk; the close box with mrCancel. It has no
// cancel button, so Esc does nothing.
class TAboutBox : public TForm {
    Q_OBJECT
public:
    explicit TAboutBox(QWidget* owner = nullptr);

    TPanel* Panel1;
    TImage* ProgramIcon;
    QLabel* Comments;
    QLabel* Label1;
    QLabel* Label2;
    QLabel* Label3;
    QLabel* Label4;
    QPushButton* OKButton;
};

} // namespace pellory
