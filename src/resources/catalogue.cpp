#include "catalogue.h"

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

} // namespace pellory::resources
