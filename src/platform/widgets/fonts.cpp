// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/widgets/fonts.h"

#include <QFontDatabase>
#include <QStringList>

#include <initializer_list>

namespace pellory {

namespace {

// The first of the candidates that is installed, else the first candidate (fontconfig then picks
// its own nearest match).
QString firstInstalled(std::initializer_list<const char*> candidates) {
    const QStringList installed = QFontDatabase::families();
    for (const char* candidate : candidates) {
        if (installed.contains(QString::fromLatin1(candidate), Qt::CaseInsensitive)) {
            return QString::fromLatin1(candidate);
        }
    }
    return QString::fromLatin1(*candidates.begin());
}

// The old system faces mapped to installed ones, looked up once. Liberation Sans comes first for
// the two interface faces because it is about as wide as they are, so the labels sized for them
// keep their texts whole.
const QString& familyOf(FontFace face) {
    static const QString sans = firstInstalled({"Liberation Sans", "DejaVu Sans"});
    static const QString comic = firstInstalled({"Comic Neue", "DejaVu Sans"});
    static const QString condensed =
        firstInstalled({"Liberation Sans Narrow", "DejaVu Sans Condensed", "Liberation Sans"});
    switch (face) {
    case FontFace::MsSansSerif:
    case FontFace::Tahoma:
        return sans;
    case FontFace::ComicSans:
        return comic;
    case FontFace::Impact:
        return condensed;
    }
    return sans;
}

} // namespace

QFont layoutFont(FontFace face, int pixelHeight, bool bold, bool underline) {
    QFont font(familyOf(face));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(pixelHeight);
    // Impact has only its heavy weight.
    font.setBold(bold || face == FontFace::Impact);
    font.setUnderline(underline);
    return font;
}

} // namespace pellory
