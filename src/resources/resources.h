// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The pictures and sounds the program carries, found by number, and the glyphs and dialog
// pictures, found by name. All of them are drawn or synthesised at build time by artgen and
// embedded as Qt resources. Every picture is there at its own size and drawn again at twice that
// size for dense screens; a picture for a device pixel ratio above 1 is the 2x drawing, carrying
// ratio 2, so it covers the same logical pixels and is drawn without being stretched at 200 %.

#include "catalogue.h"

#include <QIcon>
#include <QPixmap>
#include <QString>
#include <QUrl>

namespace pellory::resources {

// The scale a picture is drawn at for a device pixel ratio: 1, or 2 for any ratio above 1 (at
// 150 % the 2x drawing shrunk looks better than the 1x one stretched).
int scaleFor(qreal devicePixelRatio);
// The highest device pixel ratio of the screens, 1 without a GUI application.
qreal screenPixelRatio();

// An empty pixmap for a number outside the catalogue. Without a ratio, for screenPixelRatio().
QPixmap bitmap(int number);
QPixmap bitmap(int number, qreal devicePixelRatio);
QUrl waveUrl(int number); // qrc URL of an embedded wave
// The embedded icon, with the icon theme's sizes up to 128 drawn beside it.
QIcon icon(int number);

// Glyphs of the main window's buttons and pictures of the dialogs. Names:
//   "connect", "host", "cancel", "disconnect"  16 x 16 each, for the tool row
//   "hand-right", "hand-left"                  16 x 16, tableToggle / leftHandButton /
//   rightHandButton "flip", "shuffle"                          16 x 16, a hand on a card "roll" 26
//   x 16, two dice "colour"                                   20 x 20, a prism splitting light
//   "sound"                                    32 x 20, a loudspeaker with sound waves
//   "connect-dialog"                           64 x 64, picture of the Connect dialog
//   "host-dialog"                              32 x 32, a satellite dish
QPixmap glyph(const QString& name);
QPixmap glyph(const QString& name, qreal devicePixelRatio);

} // namespace pellory::resources
