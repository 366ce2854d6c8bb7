// SPDX-License-Identifier: GPL-3.0-or-later
#include "program_style.h"

#include <QIconEngine>
#include <QPointer>
#include <QWidget>

#include <functional>

namespace pellory {
namespace {

// An icon made by `make` when it is first asked for anything.
class MadeWhenUsed final : public QIconEngine {
public:
    explicit MadeWhenUsed(std::function<QIcon()> make) : make_(std::move(make)) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode,
               QIcon::State state) override {
        icon().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        // The ratio 1.0 keeps `size` in real pixels; left out, QIcon would apply the application's
        // own ratio.
        return icon().pixmap(size, 1.0, mode, state);
    }
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state,
                         qreal scale) override {
        // QIcon multiplies the size by the ratio again, so it is divided out first: 32x32 at scale
        // 2 asks for 16x16 at ratio 2.
        return icon().pixmap(size / scale, scale, mode, state);
    }
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return icon().actualSize(size, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override {
        return icon().availableSizes(mode, state);
    }
    bool isNull() override { return icon().isNull(); }
    QString key() const override { return QStringLiteral("made-when-used"); }
    // A copy taken before first use makes its own icon later; one taken afterwards shares the icon
    // already made.
    QIconEngine* clone() const override { return new MadeWhenUsed(*this); }

private:
    // Every drawing or size query comes through here. Clearing `make_` marks the icon as made, so
    // even an empty result is kept and not tried again.
    const QIcon& icon() {
        if (make_) {
            icon_ = make_();
            make_ = nullptr;
        }
        return icon_;
    }

    std::function<QIcon()> make_;
    QIcon icon_;
};

} // namespace

ProgramStyle::ProgramStyle() : QProxyStyle(nullptr) {}

QIcon ProgramStyle::standardIcon(StandardPixmap which, const QStyleOption* option,
                                 const QWidget* widget) const {
    // The menu bar asks without an option; anything else is made at once, as always.
    if (option != nullptr || (which != SP_ToolBarHorizontalExtensionButton &&
                              which != SP_ToolBarVerticalExtensionButton))
        return QProxyStyle::standardIcon(which, option, widget);
    // The icon may be drawn long after this call, when widget or style may be gone. QPointer then
    // reads as null: without the style the icon is empty, without the widget the style is asked
    // with none.
    QPointer<const QWidget> asker(widget);
    QPointer<QStyle> base(baseStyle());
    return QIcon(new MadeWhenUsed([base, asker, which] {
        return base ? base->standardIcon(which, nullptr, asker.data()) : QIcon();
    }));
}

} // namespace pellory
