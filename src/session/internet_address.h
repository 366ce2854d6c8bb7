// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What the window calls for port forwarding while hosting: the router asked on hosting, the
// mapping removed when hosting ends, the View menu's two items and the Internet Address dialog.
// The window needs a few lines:
//   hostingStarted(port)  once listening has started
//   hostingEnded()        on Cancel and Disconnect (also when the partner leaves)
//   finish()              on File > Exit before the process ends; the destructor does it on close
//   addMenuItems(View)    "Show Internet Address..." and the checkable "Forward Port Automatically"

#include "router/forwarding_setting.h"
#include "router/port_forwarding.h"

#include <QObject>

#include <cstdint>
#include <functional>
#include <memory>

class QAction;
class QMenu;
class QSettings;
class QWidget;

namespace pellory {

class InternetAddress : public QObject {
    Q_OBJECT
public:
    // Runs every menu action inside the caller's error guard.
    using Guard = std::function<void(const std::function<void()>&)>;

    // With no finder nothing is asked of the network (the state stays unforwarded); settings
    // default to the program's own.
    InternetAddress(QWidget* window, std::shared_ptr<router::RouterFinder> finder,
                    QSettings* settings = nullptr, router::ForwardingTiming timing = {});
    ~InternetAddress() override;

    void addMenuItems(QMenu* view, Guard guard = {});

    void hostingStarted(std::uint16_t port);
    void hostingEnded();
    void finish();

    // What the dialog shows now.
    router::ForwardingState state() const;

    // The menu items' handlers.
    void showInternetAddress();
    void setForwarding(bool on);

    QAction* showInternetAddressAction = nullptr;
    QAction* forwardAutomaticallyAction = nullptr;

signals:
    void stateChanged();

private:
    QWidget* window_;
    std::shared_ptr<router::RouterFinder> finder_;
    router::ForwardingSetting setting_;
    router::PortForwarding forwarding_;
    std::uint16_t hostingPort_ = 0;
};

} // namespace pellory
