#include "resources.h"

#include <QFile>
#include <QPixmapCache>

namespace pellory::resources {
namespace {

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

} // namespace

bool contains(int number) {
    return (number >= 1000 && number <= 1062) || (number >= 1064 && number <= 1068);
}

Kind kindOf(int number) {
    if (number >= 1064 && number <= 1067)
        return Kind::Wave;
    if (number == 1068)
        return Kind::Icon;
    return Kind::Bitmap;
}

QString pathOf(int number) {
    if (!contains(number))
        return {};
    return QStringLiteral(":/pellory/%1.%2").arg(number).arg(suffixOf(kindOf(number)));
}

QPixmap bitmap(int number) {
    if (!contains(number) || kindOf(number) != Kind::Bitmap)
        return {};
    // Keyed by number: the embedded pictures never change, and loading by path asks for the
    // resource's modification time (a time-zone look-up) on every call, even when cached.
    const QString key = QStringLiteral("pellory-bitmap-%1").arg(number);
    QPixmap picture;
    if (!QPixmapCache::find(key, &picture)) {
        picture = QPixmap(pathOf(number), "BMP");
        QPixmapCache::insert(key, picture);
    }
    return picture;
}

QUrl waveUrl(int number) {
    if (!contains(number) || kindOf(number) != Kind::Wave)
        return {};
    return QUrl(QStringLiteral("qrc") + pathOf(number));
}

QIcon icon(int number) {
    if (!contains(number) || kindOf(number) != Kind::Icon)
        return {};
    return QIcon(pathOf(number));
}

QPixmap glyph(const QString& name) {
    const QString path = QStringLiteral(":/pellory/glyph-%1.png").arg(name);
    if (name.isEmpty() || !QFile::exists(path))
        return {};
    return QPixmap(path, "PNG");
}

} // namespace pellory::resources
