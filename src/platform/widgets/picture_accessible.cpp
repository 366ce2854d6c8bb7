// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/widgets/picture_accessible.h"

#include "platform/widgets/picture_control.h"

#include <QAccessibleWidget>

namespace pellory {

namespace {

// Gives picture controls the graphic role and a name fetched from the control at each query, so
// nothing is cached here. An empty spoken name falls through to the widget's ordinary accessible
// name.
class PictureAccessible : public QAccessibleWidget {
public:
    explicit PictureAccessible(PictureControl* picture)
        : QAccessibleWidget(picture, QAccessible::Graphic) {}
    QString text(QAccessible::Text kind) const override {
        if (kind == QAccessible::Name) {
            const QString spoken = static_cast<const PictureControl*>(widget())->spokenName();
            if (!spoken.isEmpty())
                return spoken;
        }
        return QAccessibleWidget::text(kind);
    }
};

QAccessibleInterface* pictureAccessible(const QString& key, QObject* object) {
    // Qt passes the class name with its namespace; a null answer leaves the object to other
    // factories.
    if (key == QLatin1String("pellory::PictureControl") && object->isWidgetType())
        return new PictureAccessible(static_cast<PictureControl*>(object));
    return nullptr;
}

} // namespace

void installPictureAccessible() {
    // A local static is initialised once, so later calls do not add the factory again.
    static const bool installed = [] {
        QAccessible::installFactory(pictureAccessible);
        return true;
    }();
    (void)installed;
}

} // namespace pellory
