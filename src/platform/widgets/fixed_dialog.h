// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>
#include <QElapsedTimer>
#include <QPoint>
#include <QString>

namespace pellory {

// A dialog form of the layouts: fixed client size, the window font "MS Sans Serif" 12-pixel,
// centred over its owner's window when shown (on the screen without one), closed with a ModalResult
// (modal_result.h). The close box closes it with mrCancel. Esc does the same only when escapeCloses
// is set, as in a form with a cancel button; otherwise Esc does nothing.
class FixedDialog : public QDialog {
    Q_OBJECT
public:
    FixedDialog(QWidget* owner, const QString& caption, int clientWidth, int clientHeight,
                bool escapeCloses);

    // The close box and Esc come here.
    void reject() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void moveEvent(QMoveEvent* event) override;

private:
    // Centres the dialog over its owner's window, inside the screen.
    void centreOverOwner();

    bool escapeCloses_;
    QPoint wantedFrame_;  // where centreOverOwner() put the frame's top left
    QElapsedTimer shown_; // since the dialog was last shown
    int placedAgain_ = 0; // placements after the window manager placed it elsewhere
};

} // namespace pellory
