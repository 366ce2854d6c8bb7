#include "error_display.h"

#include <QMessageBox>

namespace pellory {

void MessageBoxErrorDisplay::showError(const Text& message, const Text& reason) {
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Quornix"), toQt(message + "."),
                    QMessageBox::Ok, owner_);
    // The message stays exactly as the program has always shown it; the reason comes under it.
    box.setTextFormat(Qt::PlainText);
    if (!reason.empty())
        box.setInformativeText(toQt(reason));
    box.exec();
}

} // namespace pellory
