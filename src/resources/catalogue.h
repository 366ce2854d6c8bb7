// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The numbered items of the catalogue, and where each lives among the program's embedded files.
// None of the embedded data, and no Qt header: the plain rules name their pictures and sounds
// from here too.

class QString;

namespace pellory::catalogue {

// Pictures.
inline constexpr int kCardFaceBase = 999; // the face of card n (1..52) is kCardFaceBase + n
inline constexpr int kCardBack = 1052;    // one card's back: the thinnest stack, and the About box
inline constexpr int kDeckBase = 1052;    // the stack drawn with e edges (1..4) is kDeckBase + e
inline constexpr int kDieFaceBase = 1056; // die face v (1..6) is kDieFaceBase + v
inline constexpr int kLastPicture = 1062;

// Waves.
inline constexpr int kDiceSound = 1064;
inline constexpr int kConnectSound = 1065;
inline constexpr int kCardSound = 1066;
inline constexpr int kShuffleSound = 1067;
inline constexpr int kWaves[] = {kDiceSound, kConnectSound, kCardSound, kShuffleSound};

// The program's icon.
inline constexpr int kProgramIcon = 1068;

} // namespace pellory::catalogue

namespace pellory::resources {

enum class Kind { Bitmap, Wave, Icon };

// The resource path of a numbered item (":/pellory/1000.bmp", ":/pellory/1064.wav",
// ":/pellory/1068.ico"), or an empty string for a number the catalogue does not hold.
QString pathOf(int number);
bool contains(int number);
Kind kindOf(int number); // only for numbers the catalogue holds

} // namespace pellory::resources
