// SPDX-License-Identifier: GPL-3.0-or-later
#include "catalogue.h"

#include <QString>

namespace pellory::resources {
namespace {

using namespace catalogue;

QString suffixOf(Kind kind) {
    switch (kind) {
    case Kind::Bitmap:
        return QStringLiteral("bmp");
    case Kind::Wave:
        return QStringLiteral("wav");
    case Kind::Icon:
        return QStringLiteral("ico");
    }
    return {};
}

// Tests a range, so every number between the two constants counts as a sound.
bool isWave(int number) {
    return number >= kDiceSound && number <= kShuffleSound;
}

} // namespace

// The card base itself is excluded, since the faces are numbered from base + 1.
bool contains(int number) {
    // The pictures run from the first card's face to the last die face.
    return (number >= kCardFaceBase + 1 && number <= kLastPicture) || isWave(number) ||
           number == kProgramIcon;
}

// Any number that is neither a sound nor the icon comes out as a bitmap, even one outside the
// catalogue, so pathOf() checks contains() first and returns a null string for strangers.
Kind kindOf(int number) {
    if (isWave(number))
        return Kind::Wave;
    if (number == kProgramIcon)
        return Kind::Icon;
    return Kind::Bitmap;
}

QString pathOf(int number) {
    if (!contains(number))
        return {};
    return QStringLiteral(":/pellory/%1.%2").arg(number).arg(suffixOf(kindOf(number)));
}

} // namespace pellory::resources
