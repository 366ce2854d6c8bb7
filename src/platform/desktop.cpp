#include "desktop.h"

#include <QDesktopServices>
#include <QUrl>

namespace pellory {

void DesktopUrlOpener::open(const Text& address) {
    // The result is not examined: a failed request passes silently.
    QDesktopServices::openUrl(QUrl(toQt(address), QUrl::TolerantMode));
}

} // namespace pellory
