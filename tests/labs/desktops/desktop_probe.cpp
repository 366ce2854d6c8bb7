// SPDX-License-Identifier: GPL-3.0-or-later
// The main window on a real desktop (whatever QT_QPA_PLATFORM and the compositor give it): the
// first window, the table toggle both ways from the first click, and where a dialog opens. Prints
// one line per check and a screenshot of each step into the folder given; exits 1 on a failed
// check.
//
//   desktop_probe FOLDER NAME [--placement | --window-placement]
// --placement: the platform lets the program place and read back its windows (X11); under
// Wayland the compositor places them and the program never learns where, so positions are only
// printed there. --window-placement: the main window's place is checked, a dialog's only
// printed: weston's XWayland puts a new window where it likes and tells a dialog's frame late,
// or not at all, so the program's own view of where its dialog is cannot be judged there.

#include "app/about_dialog.h"
#include "app/table_toggle.h"
#include "support/window_fixture.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QWindow>

#include <cstdio>
#include <string>

using namespace pellory;
using namespace pellory::testing;

namespace {

int failures = 0;

void check(bool ok, const std::string& what, const QString& detail = {}) {
    std::printf("%s %s%s%s\n", ok ? "ok  " : "FAIL", what.c_str(), detail.isEmpty() ? "" : ": ",
                detail.toUtf8().constData());
    std::fflush(stdout);
    if (!ok)
        ++failures;
}

QString rect(const QRect& r) {
    return QStringLiteral("%1x%2+%3+%4").arg(r.width()).arg(r.height()).arg(r.x()).arg(r.y());
}

void settle(int ms) {
    // Long enough for a window manager or compositor to frame the window and Qt to hear of it.
    QTest::qWait(ms);
}

// The window as shown: Qt's own grab of the client area, and on X11 the screen around it with
// the window manager's frame.
void shoot(QWidget* window, const QString& folder, const QString& name, bool placement) {
    window->grab().save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
    if (placement) {
        if (QScreen* screen = window->screen())
            screen->grabWindow(0).save(folder + QLatin1Char('/') + name +
                                       QStringLiteral("-screen.png"));
    }
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: desktop_probe FOLDER NAME [--placement]\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    const QString name = QString::fromLocal8Bit(argv[2]);
    const std::string mode = argc > 3 ? argv[3] : "";
    const bool placement = mode == "--placement" || mode == "--window-placement";
    const bool dialogPlacement = mode == "--placement";
    std::printf("platform %s\n", QGuiApplication::platformName().toUtf8().constData());

    Table table(0);
    MainWindow& w = *table.window;
    const MainControls& k = w.controls();
    check(QTest::qWaitForWindowExposed(&w, 10000), "the window is exposed");
    settle(1500);
    const QRect area = w.screen()->availableGeometry();
    const QMargins frame = w.windowHandle()->frameMargins();
    std::printf("screen %s, frame %d,%d,%d,%d\n", rect(area).toUtf8().constData(), frame.left(),
                frame.top(), frame.right(), frame.bottom());
    // The frames as the native windows tell them now: a widget's frameGeometry() keeps the frame
    // it read last, and a frame read while the window manager was still framing a window once
    // showed it 10 px lower and 1 px narrower than a whole frame allows.
    const auto frameOf = [](const QWidget& window) {
        return window.geometry().marginsAdded(window.windowHandle()->frameMargins());
    };
    // A screen smaller than the window itself (1366 x 768 at 200 % is 683 x 384) cannot hold it:
    // there its top left corner, the menu and the chat, must be in sight.
    auto fits = [&] {
        const QRect frame = frameOf(w);
        const bool across = frame.width() > area.width()
                                ? frame.left() == area.left()
                                : frame.left() >= area.left() && frame.right() <= area.right();
        const bool down = frame.height() > area.height()
                              ? frame.top() == area.top()
                              : frame.top() >= area.top() && frame.bottom() <= area.bottom();
        return across && down;
    };
    auto inside = [&] {
        return QStringLiteral("window %1 in %2").arg(rect(frameOf(w)), rect(area));
    };
    auto visible = [&](QWidget* control) {
        return control->mapTo(&w, QPoint(control->width(), 0)).x() <= w.width();
    };

    check(w.width() >= kNarrowClientLeast && w.outerWidth() >= kNarrowWidth - 1,
          "first window narrow, the chat column whole",
          QStringLiteral("client %1, outer %2").arg(w.width()).arg(w.outerWidth()));
    check(visible(k.tableToggle), "Show Table is in sight");
    // The window manager places a window in its own time: give it a moment before judging.
    const auto placed = [&] { return QTest::qWaitFor(fits, 3000); };
    if (placement)
        check(placed(), "first window inside the screen", inside());
    shoot(&w, folder, name + QStringLiteral("-1-first"), placement);

    QTest::mouseClick(k.tableToggle, Qt::LeftButton);
    settle(1000);
    check(k.tableToggle->text() == QStringLiteral("Hide Table ") && w.width() >= kWideClientLeast,
          "first click shows the table",
          QStringLiteral("client %1, outer %2, caption '%3'")
              .arg(w.width())
              .arg(w.outerWidth())
              .arg(k.tableToggle->text()));
    check(k.tableFelt->mapTo(&w, QPoint(k.tableFelt->width(), 0)).x() <= w.width(),
          "the table is whole");
    if (placement)
        check(placed(), "wide window inside the screen", inside());
    shoot(&w, folder, name + QStringLiteral("-2-wide"), placement);

    QTest::mouseClick(k.tableToggle, Qt::LeftButton);
    settle(1000);
    check(k.tableToggle->text() == QStringLiteral("Show Table ") && w.width() < kWideClientLeast &&
              w.width() >= kNarrowClientLeast,
          "second click hides the table",
          QStringLiteral("client %1, outer %2").arg(w.width()).arg(w.outerWidth()));
    shoot(&w, folder, name + QStringLiteral("-3-narrow"), placement);

    AboutDialog about(&w);
    about.show();
    check(QTest::qWaitForWindowExposed(&about, 10000), "the About box is exposed");
    settle(1000);
    if (dialogPlacement) {
        // The window manager frames the box in its own time (later on a busy machine), as it
        // framed the window: its place is judged once its frame is known.
        const QMargins windowFrame = w.windowHandle()->frameMargins();
        check(QTest::qWaitFor([&] { return about.windowHandle()->frameMargins() == windowFrame; },
                              5000),
              "the About box is framed as its window is");
    }
    const QPoint off = frameOf(about).center() - frameOf(w).center();
    const QString where =
        QStringLiteral("About %1 over window %2").arg(rect(frameOf(about)), rect(frameOf(w)));
    if (dialogPlacement) {
        check(std::abs(off.x()) <= 2, "the About box opens over its window, across", where);
        check(std::abs(off.y()) <= 2, "the About box opens over its window, down",
              QStringLiteral("%1 px off; %2").arg(off.y()).arg(where));
        check(area.contains(frameOf(about)), "the About box inside the screen", where);
    } else {
        std::printf("info the compositor placed the About box (%s as the program sees it, %d,%d "
                    "px off its window's centre)\n",
                    where.toUtf8().constData(), off.x(), off.y());
    }
    shoot(&about, folder, name + QStringLiteral("-4-about"), placement);
    about.hide();
    std::printf("%d failed\n", failures);
    return failures == 0 ? 0 : 1;
}
