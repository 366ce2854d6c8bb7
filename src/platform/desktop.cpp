// SPDX-License-Identifier: GPL-3.0-or-later
#include "desktop.h"

#include <QDesktopServices>
#include <QUrl>

namespace pellory {

void DesktopUrlOpener::open(const QUrl& address) {
    // The result is not examined: a failed request passes silently.
    QDesktopServices::openUrl(address);
}

} // namespace pellory
