// SPDX-License-Identifier: GPL-3.0-or-later
#include "program_modules.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibrary>

namespace pellory {

// Builds a module's platform file name, lists the paths where that file may lie, and fetches a
// function from the first path that yields it.
QString moduleFileName(const char* base) {
#ifdef _WIN32
    return QString::fromLatin1(base) + QStringLiteral(".dll");
#else
    return QString::fromLatin1(base) + QStringLiteral(".so");
#endif
}

QStringList programModulePaths(const QString& fileName) {
    const QDir here(QCoreApplication::applicationDirPath());
#ifdef _WIN32
    return {here.filePath(fileName)};
#else
    return {QDir::cleanPath(here.filePath(QStringLiteral(PELLORY_MODULE_DIR) + u'/' + fileName)),
            here.filePath(fileName)};
#endif
}

void* moduleFunction(const QStringList& paths, const char* symbol, QString* why) {
    *why = QStringLiteral("no place to look for it");
    for (const QString& path : paths) {
        // Each failure overwrites `why`, so it ends up describing the last path tried. It may hold
        // text even after a later path succeeds: judge by the returned pointer.
        QLibrary module(path);
        // Destroying the QLibrary leaves the module loaded.
        if (auto function = module.resolve(symbol))
            return reinterpret_cast<void*>(function);
        *why = module.errorString();
    }
    return nullptr;
}

} // namespace pellory
