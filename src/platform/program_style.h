// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The desktop's own style, except that the icon of a menu bar's overflow button is made only
// when it is first drawn. Qt's menu bar asks for that icon when it is built, although it shows
// the button only when its menus do not fit; reading the icon's file makes Qt load every image
// plugin, and the JPEG library with them, while the first window is being built.

#include <QProxyStyle>

namespace pellory {

class ProgramStyle final : public QProxyStyle {
public:
    ProgramStyle(); // on the style the application would have had
    QIcon standardIcon(StandardPixmap which, const QStyleOption* option = nullptr,
                       const QWidget* widget = nullptr) const override;
};

} // namespace pellory
