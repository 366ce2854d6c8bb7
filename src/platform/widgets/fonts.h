// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The fonts the layouts name, mapped once to the nearest installed ones.

#include <QFont>

namespace pellory {

enum class FontFace { MsSansSerif, Tahoma, ComicSans, Impact };

// A font of the given face and character height in pixels.
QFont layoutFont(FontFace face, int pixelHeight, bool bold = false, bool underline = false);

} // namespace pellory
