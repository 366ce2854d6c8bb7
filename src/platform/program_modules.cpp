// SPDX-License-Identifier: GPL-3.0-or-later
#include "program_modules.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibrary>

namespace pellory {

QStringList programModulePaths(const QString& fileName) {
    const QDir here(QCoreApplication::applicationDirPath());
    return {QDir::cleanPath(here.filePath(QStringLiteral(PELLORY_MODULE_DIR) + u'/' + fileName)),
            here.filePath(fileName)};
}

void* moduleFunction(const QStringList& paths, const char* symbol, QString* why) {
    *why = QStringLiteral("no place to look for it");
    for (const QString& path : paths) {
        QLibrary module(path);
        // Destroying the QLibrary leaves the module loaded.
        if (auto function = module.resolve(symbol))
            return reinterpret_cast<void*>(function);
        *why = module.errorString();
    }
    return nullptr;
}

} // namespace pellory
