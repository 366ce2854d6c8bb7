#pragma once

// The Internet Address dialog: the address to tell the partner and, in plain words, what the
// router made of the request to forward the hosting port. Follows the state while open. Closes
// with mrOk from Close (also Enter) and mrYes from Copy, as the Local IP Info dialog does; the
// close box gives mrCancel.

#include "platform/widgets.h"
#include "router/forwarding_state.h"

namespace pellory {

// `text` as at most `lines` lines of `width` in `font`, the rest cut with an ellipsis.
QString elidedToLines(const QString& text, const QFont& font, int width, int lines);

class TInternetAddressDialog : public TForm {
    Q_OBJECT
public:
    explicit TInternetAddressDialog(QWidget* owner = nullptr);

    void setState(const router::ForwardingState& state);
    // What Copy puts on the clipboard: the selected part of the address, else all of it.
    QString copiedText() const;

    QPushButton* OKButton;
    QPushButton* CopyButton;
    TPanel* Panel1;
    QLabel* Label1;
    TEdit* Edit1;
    QLabel* Headline;
    QLabel* Details;

protected:
    void showEvent(QShowEvent* event) override;
};

} // namespace pellory
