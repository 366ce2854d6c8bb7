// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPixmap>
#include <QSize>
#include <QString>
#include <QWidget>

#include <functional>
#include <vector>

class QTimer;

namespace pellory {

// An image control: draws its picture unscaled at its top-left corner (or stretched to the control
// when stretch is set, or centred when centre is set). A click calls onClick only while the
// control is shown and enabled; onClick is set before the picture, which then keeps the whole
// control for clicks. A picture without transparency repaints only itself (what is beside a
// narrower one is still the table below).
class PictureControl : public QWidget {
    Q_OBJECT
public:
    // The same picture drawn for a device pixel ratio, for a screen other than the one it was
    // first drawn for.
    using PictureAtRatio = std::function<QPixmap(qreal devicePixelRatio)>;

    explicit PictureControl(QWidget* parent);
    // atRatio, when given, is asked for the drawing at each repaint, at the ratio of the screen
    // the control is on then; picture decides its size and whether it is transparent.
    void setPicture(const QPixmap& picture, PictureAtRatio atRatio = {});
    const QPixmap& picture() const { return picture_; }
    void setStretch(bool stretch);
    // Centred in the control; a picture larger than the control is shrunk to fit it, keeping its
    // proportions, so that no part of it is cut off.
    void setCenter(bool center);
    std::function<void()> onClick;

    // What a screen reader says for the picture, worked out only when it asks (a picture may
    // change thousands of times a second); empty: the accessible name. Call spokenNameChanged
    // when what it would say changes.
    void setSpokenName(std::function<QString()> spoken);
    QString spokenName() const;
    void spokenNameChanged();

    // Runs then once what the control shows now has been painted and handed to the window
    // system, or after latestMs when no paint comes (a minimised or hidden window paints
    // nothing). Each call runs once, in the order given.
    void afterNextPaint(std::function<void()> then, int latestMs);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void showCovering();
    void runAfterPaint();

    // What decides whether the picture covers what is below it, as last looked at.
    struct Covering {
        QSize picture, control;
        bool alpha = false, stretch = false, center = false, clickable = false, window = false;
        bool operator==(const Covering&) const = default;
    };
    Covering covering_{QSize(-2, -2), {}};

    QPixmap picture_;
    PictureAtRatio atRatio_;
    bool stretch_ = false;
    bool center_ = false;
    std::function<QString()> spoken_;
    std::vector<std::function<void()>> afterPaint_;
    QTimer* paintWait_ = nullptr;
};

} // namespace pellory
