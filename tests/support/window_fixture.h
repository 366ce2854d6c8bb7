// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// One player's program in a test: the real main window with its real sockets on loopback, and
// doubles for what leaves the program otherwise (sounds, error boxes, the browser, the seed).

#include "app/main_window.h"
#include "app/status_line.h"
#include "app/window_table.h"
#include "cards/card_table.h"
#include "dice/dice_table.h"
#include "platform/desktop.h"
#include "platform/error_display.h"
#include "platform/net/tcp_socket.h"
#include "platform/sound/sound.h"
// The window's controls, as the tests drive and read them.
#include "platform/widgets/bevel.h"
#include "platform/widgets/glyph_button.h"
#include "platform/widgets/panel.h"
#include "platform/widgets/picture_control.h"
#include "platform/widgets/rounded_shape.h"
#include "platform/widgets/tool_button.h"
#include "share/chat.h"
#include "share/chat_input.h"
#include "share/sharing.h"
#include "support/fake_names.h"

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QTcpServer>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace pellory::testing {

class SoundRequests : public SoundPlayer {
public:
    std::vector<std::string> log;
    void playEmbedded(int number) override { log.push_back("wave " + std::to_string(number)); }
    void playFile(const Text& path) override { log.push_back("file " + path); }
};

class ErrorLog : public ErrorDisplay {
public:
    std::vector<std::string> shown;
    std::vector<std::string> reasons; // the line under each message, empty when it has none
    std::function<void()> onShow;     // runs as the box would open
    void showError(const Text& message, const Text& reason) override {
        shown.push_back(message);
        reasons.push_back(reason);
        if (onShow)
            onShow();
    }
};

class MuteLog : public MuteSwitch {
public:
    bool on = false;
    std::vector<bool> set;
    void setMuted(bool muted) override {
        on = muted;
        set.push_back(muted);
    }
    bool muted() const override { return on; }
};

class UrlLog : public UrlOpener {
public:
    std::vector<std::string> opened;
    void open(const QUrl& address) override {
        opened.push_back(fromQt(address.toString(QUrl::FullyEncoded)));
    }
};

// A fixed seed, so a test's draws and rolls repeat.
class StoppedSeed : public SeedSource {
public:
    std::uint32_t value = 1700000000;
    std::uint32_t nextSeed() override { return value; }
};

// A TCP port nobody listens on right now.
// A port that is free now, below the kernel's range for the local ends of outgoing connections:
// a port from that range can be taken by any other connection on the machine before the test
// listens on it. Random, so that tests running side by side rarely try the same one.
inline std::uint16_t freePort() {
    static std::mt19937 pick(std::random_device{}());
    std::uniform_int_distribution<int> port(20000, 32767);
    for (int attempt = 0; attempt < 200; ++attempt) {
        QTcpServer probe;
        if (probe.listen(QHostAddress::AnyIPv4, static_cast<quint16>(port(pick))))
            return probe.serverPort();
    }
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

inline bool waitFor(const std::function<bool()>& condition, int milliseconds = 5000) {
    return QTest::qWaitFor(condition, milliseconds);
}

// Acts on the next modal dialog as soon as it is open: act returns true once it has closed it (or
// done what it came for). Returns at once; the action runs inside the dialog's own event loop.
inline void onModal(std::function<bool(QWidget*)> act, int timeoutMs = 10000) {
    auto* timer = new QTimer;
    auto elapsed = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [timer, act, elapsed, timeoutMs] {
        *elapsed += 5;
        QWidget* modal = QApplication::activeModalWidget();
        if ((modal && act(modal)) || *elapsed > timeoutMs) {
            timer->stop();
            timer->deleteLater();
        }
    });
    timer->start(5);
}

// Handles the next modal dialog of type D as a person would, with press (which types into it and
// presses one of its buttons).
template <class D> void whenOpen(std::function<void(D*)> press) {
    onModal([press](QWidget* modal) {
        auto* dialog = qobject_cast<D*>(modal);
        if (!dialog)
            return false;
        press(dialog);
        return true;
    });
}

struct Table {
    SoundRequests sound;
    MuteLog mute;
    ErrorLog errors;
    UrlLog urls;
    StdRandomSource random;
    StoppedSeed seeds;
    FakeNames names;
    std::ostringstream out;
    std::ostringstream err;
    std::optional<int> exitStatus;
    std::unique_ptr<MainWindow> window;

    // realErrors: the window's own error boxes instead of the log, where a test needs them open.
    explicit Table(std::uint16_t port, bool show = true, bool realErrors = false) {
        Services services;
        services.errors = realErrors ? nullptr : &errors;
        services.sound = &sound;
        services.mute = &mute;
        services.random = &random;
        services.seeds = &seeds;
        services.names = &names;
        services.urls = &urls;
        services.out = &out;
        services.err = &err;
        services.port = port;
        services.exitProcess = [this](int status) { exitStatus = status; };
        window = std::make_unique<MainWindow>(services);
        if (show)
            window->show();
    }

    MainWindow* operator->() const { return window.get(); }
};

} // namespace pellory::testing
