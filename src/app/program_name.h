// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The name the program goes by on the desktop: the application's name, and the caption of the
// boxes it shows its errors in.

#include <QString>

namespace pellory {

inline QString programName() {
    return QStringLiteral("Quornix");
}

} // namespace pellory
