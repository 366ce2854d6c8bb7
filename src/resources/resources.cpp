// SPDX-License-Identifier: GPL-3.0-or-later
#include "resources.h"

#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>
#include <QImageReader>
#include <QPixmapCache>
#include <QResource>
#include <QtEndian>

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
    // Made once: the application and its main window both carry it.
    static QIcon* made = nullptr;
    if (made == nullptr) {
        made = new QIcon;
        // The catalogue's 32 x 32 first, then the theme's sizes up to 128 (a window on X11
        // offers no larger icon, and a desktop that wants one takes the theme's), decoded at
        // build time: see artgen's writeDecoded.
        const QResource decoded(QStringLiteral(":/pellory/window-icon.argb"));
        const QByteArray bytes =
            decoded.compressionAlgorithm() == QResource::NoCompression
                ? QByteArray::fromRawData(reinterpret_cast<const char*>(decoded.data()),
                                          static_cast<qsizetype>(decoded.size()))
                : decoded.uncompressedData();
        qsizetype at = 0;
        while (at + 8 <= bytes.size()) {
            const int width = static_cast<int>(qFromLittleEndian<quint32>(bytes.constData() + at));
            const int height =
                static_cast<int>(qFromLittleEndian<quint32>(bytes.constData() + at + 4));
            const qsizetype length = static_cast<qsizetype>(width) * height * 4;
            at += 8;
            if (width <= 0 || height <= 0 || at + length > bytes.size())
                break;
            // Wrapped, not decoded; the pixmap takes its own copy.
            const QImage pixels(reinterpret_cast<const uchar*>(bytes.constData() + at), width,
                                height, width * 4, QImage::Format_ARGB32_Premultiplied);
            made->addPixmap(QPixmap::fromImage(pixels));
            at += length;
        }
        // Its pictures go with the application, before the window system they were made for.
        qAddPostRoutine([] {
            delete made;
            made = nullptr;
        });
    }
    return *made;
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
