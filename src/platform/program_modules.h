// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The parts of the program that are loaded only when first needed, each a module of its own:
// installed among the libraries in a folder of ours, and beside the program in the build tree.
// They are looked for only there, never on the library search path or in the working folder.

#include <QString>
#include <QStringList>

namespace pellory {

// The file name of the module `base` ("pellory-sound"): pellory-sound.so, or pellory-sound.dll on
// Windows.
QString moduleFileName(const char* base);

// Where the module `fileName` of this program is: where the install rules put it, relative to the
// program, then beside the program. On Windows only beside the program, where the installer puts
// it with the libraries it needs.
QStringList programModulePaths(const QString& fileName);

// The function `symbol` from the first of `paths` that loads and has it; nullptr, with `why`
// set, when none does. The module stays loaded for the rest of the run.
void* moduleFunction(const QStringList& paths, const char* symbol, QString* why);

} // namespace pellory
