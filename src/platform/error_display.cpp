// SPDX-License-Identifier: GPL-3.0-or-later
#include "error_display.h"

#include <QLabel>
#include <QMessageBox>

#include <algorithm>

namespace pellory {

void MessageBoxErrorDisplay::showError(const Text& message, const Text& reason) {
    if (std::find(open_.begin(), open_.end(), message) != open_.end() || open_.size() >= kMostOpen)
        return;
    open_.push_back(message);
    QMessageBox box(QMessageBox::Critical, caption_, toQt(message + "."), QMessageBox::Ok, owner_);
    // The message stays exactly as the program has always shown it; the reason comes under it.
    box.setTextFormat(Qt::PlainText);
    if (!reason.empty()) {
        box.setInformativeText(toQt(reason));
        // The box is as wide as its first line; a reason of a few lines reads better wider.
        if (auto* line = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel")))
            line->setMinimumWidth(380);
    }
    // The stop sign is a picture; a screen reader says what it means.
    if (auto* icon = box.findChild<QLabel*>(QStringLiteral("qt_msgboxex_icon_label")))
        icon->setAccessibleName(QStringLiteral("Error"));
    box.exec();
    open_.erase(std::find(open_.begin(), open_.end(), message));
}

} // namespace pellory
