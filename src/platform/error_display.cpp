#include "error_display.h"

#include <QMessageBox>

#include <algorithm>

namespace pellory {

void MessageBoxErrorDisplay::showError(const Text& message) {
    if (std::find(open_.begin(), open_.end(), message) != open_.end() || open_.size() >= kMostOpen)
        return;
    open_.push_back(message);
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Quornix"), toQt(message + "."),
                    QMessageBox::Ok, owner_);
    box.exec();
    open_.erase(std::find(open_.begin(), open_.end(), message));
}

} // namespace pellory
