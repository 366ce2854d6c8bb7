#include "platform/widgets/fixed_dialog.h"

#include "platform/widgets/fonts.h"
#include "platform/widgets/modal_result.h"

#include <QKeyEvent>
#include <QScreen>
#include <QShowEvent>

namespace pellory {

FixedDialog::FixedDialog(QWidget* owner, const QString& caption, int clientWidth, int clientHeight,
                         bool escapeCloses)
    : QDialog(owner), escapeCloses_(escapeCloses) {
    // A dialog frame: caption and close box, no help button, not resizable.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    setWindowTitle(caption);
    setFont(layoutFont(FontFace::MsSansSerif, 12));
    setFixedSize(clientWidth, clientHeight);
}

void FixedDialog::reject() {
    done(mrCancel);
}

void FixedDialog::keyPressEvent(QKeyEvent* event) {
    if (!escapeCloses_ && event->matches(QKeySequence::Cancel)) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void FixedDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (event->spontaneous()) {
        return;
    }
    if (const QScreen* screen = this->screen()) {
        const QRect available = screen->availableGeometry();
        move(available.center() - QPoint(width() / 2, height() / 2));
    }
}

} // namespace pellory
