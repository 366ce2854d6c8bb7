// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// To a screen reader a picture control is a picture, named by what it shows.

namespace pellory {

// Installs, once, the accessibility factory that speaks for every picture control.
void installPictureAccessible();

} // namespace pellory
