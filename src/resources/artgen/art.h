// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The drawings and sounds of the catalogue, each made from code with fixed parameters and seeds.
//
// Every picture is drawn for a scale: 1 for the catalogue's own pixels, 2 for screens of twice the
// density. A picture drawn at scale 2 has twice as many pixels each way and carries 2 as its device
// pixel ratio, so the drawing code works in the picture's own 1x coordinates throughout.

#include <QByteArray>
#include <QImage>
#include <QString>
#include <vector>

namespace artgen {

// Card table colours shared by the drawings: the pictures sit on the green table, so what lies
// outside a card's rounded corners is that green.
inline constexpr QRgb tableGreen = 0xff008000;

// The scales every picture is drawn at.
inline constexpr int scales[] = {1, 2};

// An image of width x height picture pixels for `scale`, filled with `fill`.
QImage canvas(int width, int height, int scale, QColor fill,
              QImage::Format format = QImage::Format_ARGB32);

// suit 1 spades, 2 hearts, 3 clubs, 4 diamonds; rank 1 ace .. 13 king. 73 x 97.
QImage cardFace(int suit, int rank, int scale = 1);
// The back of a card with `edges` (0..4) further card edges along its left side; 73 + 2 * edges - 1
// pixels wide for edges > 0, 73 for none.
QImage cardBack(int edges, int scale = 1);
// A die face showing `value` pips (1..6), 100 x 100.
QImage dieFace(int value, int scale = 1);
// Two hands clasped, 32 x 32 with transparency, hard-edged for the 16 colours of the embedded icon.
QImage handshakeIcon();
// The same hands drawn smooth at size x size pixels, for the icon theme and dense screens.
QImage handshakeIcon(int size);
// The same hands as a scalable SVG document.
QByteArray handshakeSvg();
// The glyphs and dialog pictures by their catalogue name; a null image for an unknown name.
QImage glyph(const QString& name, int scale = 1);
QVector<QString> glyphNames();

std::vector<double> diceRattle();   // 0.56 s
std::vector<double> sessionChime(); // 2.43 s
std::vector<double> cardSnap();     // 0.48 s
std::vector<double> deckRiffle();   // 2.50 s

// The sounds the package ships for players to share, beside the catalogue.
std::vector<double> handBell();  // 1.80 s
std::vector<double> doorKnock(); // 0.95 s
std::vector<double> applause();  // 3.00 s
std::vector<double> fanfare();   // 2.10 s

} // namespace artgen
