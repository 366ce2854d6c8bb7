// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPixmap>

namespace pellory {

// The greyed form of a glyph that a disabled button shows.
QPixmap greyedGlyph(const QPixmap& glyph);

} // namespace pellory
