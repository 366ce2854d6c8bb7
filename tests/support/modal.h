// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Driving modal dialogs as a person would: wait until the dialog is the active modal window, then
// click its real buttons and type keys into whatever has the focus. Everything runs inside the
// dialog's own event loop, from a timer, while exec() is waiting.

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace pellory::testing {

// Runs act once the active modal widget is a D and the window system has made it the active
// window (until then keys and focus still belong to the window below), polling every few
// milliseconds; gives up with a test failure after timeoutMs. Returns at once. Active means Qt's
// own focus window too: on Windows isActiveWindow() already holds when the system has made the
// dialog the foreground window, while the message that gives it the focus still waits in the
// queue, and until then Qt has no focus widget.
template <class D> void whenModal(std::function<void(D&)> act, int timeoutMs = 10000) {
    auto* poll = new QTimer;
    auto waited = std::make_shared<int>(0);
    QObject::connect(poll, &QTimer::timeout, [poll, act, waited, timeoutMs] {
        *waited += poll->interval();
        auto* dialog = dynamic_cast<D*>(QApplication::activeModalWidget());
        if (dialog && dialog->isActiveWindow() &&
            QGuiApplication::focusWindow() == dialog->windowHandle()) {
            poll->stop();
            poll->deleteLater();
            act(*dialog);
        } else if (*waited > timeoutMs) {
            poll->stop();
            poll->deleteLater();
            ADD_FAILURE() << "no modal dialog of the expected kind opened";
        }
    });
    poll->start(5);
}

// Shows dialog modally, runs act on it once it is open, and returns the result exec() gives. A
// dialog still open after timeoutMs is a test failure, and is closed with -1 so the test goes on.
template <class D> int execWith(D& dialog, std::function<void(D&)> act, int timeoutMs = 10000) {
    whenModal<D>(act, timeoutMs);
    QPointer<D> watched(&dialog);
    QTimer::singleShot(timeoutMs, &dialog, [watched] {
        if (watched && watched->isVisible()) {
            ADD_FAILURE() << "the dialog did not close";
            watched->done(-1);
        }
    });
    return dialog.exec();
}

// The button with this object name, or else with this caption; nullptr (and a failure) if none.
inline QAbstractButton* buttonOf(QWidget* dialog, const QString& nameOrCaption) {
    if (auto* named = dialog->findChild<QAbstractButton*>(nameOrCaption)) {
        return named;
    }
    for (auto* button : dialog->findChildren<QAbstractButton*>()) {
        if (button->text() == nameOrCaption) {
            return button;
        }
    }
    ADD_FAILURE() << "no button " << nameOrCaption.toStdString();
    return nullptr;
}

// A left click in the middle of the button, which does nothing while it is disabled.
inline void pressButton(QWidget* dialog, const QString& nameOrCaption) {
    if (QAbstractButton* button = buttonOf(dialog, nameOrCaption)) {
        QTest::mouseClick(button, Qt::LeftButton);
    }
}

// The widget a typed key goes to.
inline QWidget* keyTarget(QWidget* dialog) {
    QWidget* focus = QApplication::focusWidget();
    if (focus && focus->window() == dialog->window()) {
        return focus;
    }
    return dialog->focusWidget() ? dialog->focusWidget() : dialog;
}

inline void pressKey(QWidget* dialog, Qt::Key key,
                     Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(keyTarget(dialog), key, modifiers);
}

inline void typeText(QWidget* dialog, const QString& text) {
    QTest::keyClicks(keyTarget(dialog), text);
}

// What the window frame's close box does: the window system asks the window to close.
inline void closeByFrame(QWidget* dialog) {
    if (QWindow* window = dialog->window()->windowHandle()) {
        window->close();
    } else {
        dialog->window()->close();
    }
}

} // namespace pellory::testing
