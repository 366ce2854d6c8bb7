#pragma once

// The drawings and sounds of the catalogue, each made from code with fixed parameters and seeds.

#include <QImage>
#include <QString>
#include <vector>

namespace artgen {

// Card table colours shared by the drawings: the pictures sit on the green table, so what lies
// outside a card's rounded corners is that green.
inline constexpr QRgb tableGreen = 0xff008000;

// suit 1 spades, 2 hearts, 3 clubs, 4 diamonds; rank 1 ace .. 13 king. 73 x 97.
QImage cardFace(int suit, int rank);
// The back of a card with `edges` (0..4) further card edges along its left side; 73 + 2 * edges - 1
// pixels wide for edges > 0, 73 for none.
QImage cardBack(int edges);
// A die face showing `value` pips (1..6), 100 x 100.
QImage dieFace(int value);
// Two hands clasped, 32 x 32 with transparency.
QImage handshakeIcon();
// The glyphs and dialog pictures by their catalogue name; a null image for an unknown name.
QImage glyph(const QString& name);
QVector<QString> glyphNames();

std::vector<double> diceRattle();   // 0.56 s
std::vector<double> sessionChime(); // 2.43 s
std::vector<double> cardSnap();     // 0.48 s
std::vector<double> deckRiffle();   // 2.50 s

} // namespace artgen
