#pragma once

// Where each numbered item of the catalogue lives among the program's embedded files. Plain Qt
// Core and none of the embedded data, so that the separately loaded sound engine finds the waves
// that the program carries without carrying them again.

#include <QString>

namespace pellory::resources {

enum class Kind { Bitmap, Wave, Icon };

// The resource path of a numbered item (":/pellory/1000.bmp", ":/pellory/1064.wav",
// ":/pellory/1068.ico"), or an empty string for a number the catalogue does not hold.
QString pathOf(int number);
bool contains(int number);
Kind kindOf(int number); // only for numbers the catalogue holds

} // namespace pellory::resources
