// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Alt+letter access to the menus without changing how they look. The captions carry mnemonics
// ("&File"), but this desktop's style would underline their letters all the time; the menus'
// style here underlines them only while an Alt key is held, as on the desktop the program comes
// from, so the captions read exactly as before.

#include <QObject>
#include <QProxyStyle>

class QMenuBar;

namespace pellory {

class MenuMnemonics : public QProxyStyle {
    Q_OBJECT
public:
    // Takes over the look of bar and of every menu in it (and adopts submenus added later).
    explicit MenuMnemonics(QMenuBar* bar);

    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override;

    // Gives a menu (the bar's, or a submenu of it) this look.
    void adopt(QWidget* menu);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void repaintMenus();

    QMenuBar* bar_;
    bool altHeld_ = false;
};

} // namespace pellory
