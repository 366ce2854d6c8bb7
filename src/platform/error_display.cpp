#include "error_display.h"

#include <QMessageBox>

namespace pellory {

void MessageBoxErrorDisplay::showError(const Text& message) {
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Quornix"), toQt(message + "."),
                    QMessageBox::Ok, owner_);
    box.exec();
}

} // namespace pellory
