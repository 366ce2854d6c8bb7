#include "resources.h"

#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>
#include <QImageReader>
#include <QPixmapCache>

namespace pellory::resources {
namespace {

// Read by the reader of the format the file is in. Left to guess, Qt first asks every image
// plugin whether it reads that format, which loads them all, and the JPEG library with them.
QImage readPicture(const QString& path, const char* format) {
    QImageReader reader(path, format);
    reader.setAutoDetectImageFormat(false);
    return reader.read();
}

} // namespace

int scaleFor(qreal devicePixelRatio) {
    return devicePixelRatio > 1 ? 2 : 1;
}

qreal screenPixelRatio() {
    return qGuiApp ? qGuiApp->devicePixelRatio() : 1.0;
}

QPixmap bitmap(int number) {
    return bitmap(number, screenPixelRatio());
}

QPixmap bitmap(int number, qreal devicePixelRatio) {
    if (!contains(number) || kindOf(number) != Kind::Bitmap)
        return {};
    const int scale = scaleFor(devicePixelRatio);
    // Keyed by number: the embedded pictures never change, and loading by path asks for the
    // resource's modification time (a time-zone look-up) on every call, even when cached.
    const QString key = QStringLiteral("pellory-bitmap-%1@%2").arg(number).arg(scale);
    QPixmap picture;
    if (!QPixmapCache::find(key, &picture)) {
        const QString path = scale == 1
                                 ? pathOf(number)
                                 : QStringLiteral(":/pellory/%1@%2x.bmp").arg(number).arg(scale);
        picture = QPixmap::fromImage(readPicture(path, "bmp"));
        picture.setDevicePixelRatio(scale);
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
    // Decoded once: the application and its main window both carry it.
    static QIcon* decoded = nullptr;
    if (decoded == nullptr) {
        decoded = new QIcon;
        // The 32 x 32 of the catalogue first; the theme's own 32 would only stand beside it.
        // Nothing larger than 128: a window on X11 offers no larger icon, and a desktop that
        // wants one takes the theme's.
        decoded->addPixmap(QPixmap::fromImage(readPicture(pathOf(number), "ico")));
        for (int size : {16, 22, 24, 48, 64, 128})
            decoded->addPixmap(QPixmap::fromImage(
                readPicture(QStringLiteral(":/pellory/icon-%1.png").arg(size), "png")));
        // Its pictures go with the application, before the window system they were made for.
        qAddPostRoutine([] {
            delete decoded;
            decoded = nullptr;
        });
    }
    return *decoded;
}

QPixmap glyph(const QString& name) {
    return glyph(name, screenPixelRatio());
}

QPixmap glyph(const QString& name, qreal devicePixelRatio) {
    const int scale = scaleFor(devicePixelRatio);
    const QString path = scale == 1
                             ? QStringLiteral(":/pellory/glyph-%1.png").arg(name)
                             : QStringLiteral(":/pellory/glyph-%1@%2x.png").arg(name).arg(scale);
    if (name.isEmpty() || !QFile::exists(path))
        return {};
    QPixmap picture = QPixmap::fromImage(readPicture(path, "png"));
    picture.setDevicePixelRatio(scale);
    return picture;
}

} // namespace pellory::resources
