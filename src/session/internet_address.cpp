// SPDX-License-Identifier: GPL-3.0-or-later
#include "session/internet_address.h"

#include "platform/widgets/modal_result.h"
#include "session/internet_address_dialog.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QMenu>

namespace pellory {

// Joins three things while a game is hosted: the saved on/off setting, the port forwarder and the
// user interface that shows the result. hostingPort_ is the shared state, with 0 meaning not
// hosting; state() combines it with the setting and the forwarder's report, and stateChanged tells
// an open dialog to ask again. Member order matters in the constructor: finder_ takes its copy
// before the pointer is moved into forwarding_, and setting_ must exist before its mapping record
// is passed on.
InternetAddress::InternetAddress(QWidget* window, std::shared_ptr<router::RouterFinder> finder,
                                 QSettings* settings, router::ForwardingTiming timing)
    : QObject(window), window_(window), finder_(finder), setting_(settings),
      forwarding_(std::move(finder), timing, setting_.mappingRecord()) {
    connect(&forwarding_, &router::PortForwarding::stateChanged, this,
            &InternetAddress::stateChanged);
}

InternetAddress::~InternetAddress() = default;

void InternetAddress::addMenuItems(QMenu* view, Guard guard) {
    // Calling an empty std::function throws, so without a guard the action is run directly.
    if (!guard)
        guard = [](const std::function<void()>& act) { act(); };
    showInternetAddressAction = view->addAction(QStringLiteral("Show Internet Address..."));
    connect(showInternetAddressAction, &QAction::triggered, this,
            [this, guard] { guard([this] { showInternetAddress(); }); });
    forwardAutomaticallyAction = view->addAction(QStringLiteral("Forward Port Automatically"));
    forwardAutomaticallyAction->setCheckable(true);
    forwardAutomaticallyAction->setChecked(setting_.automatic());
    connect(forwardAutomaticallyAction, &QAction::triggered, this,
            [this, guard](bool on) { guard([this, on] { setForwarding(on); }); });
}

void InternetAddress::hostingStarted(std::uint16_t port) {
    // Kept even when forwarding is switched off, so that setForwarding(true) can start it later in
    // the same session.
    hostingPort_ = port;
    if (setting_.automatic())
        forwarding_.start(port);
    emit stateChanged();
}

void InternetAddress::hostingEnded() {
    // A second call, or one when nothing was hosted, does nothing and emits no signal.
    if (hostingPort_ == 0)
        return;
    hostingPort_ = 0;
    forwarding_.stop();
    emit stateChanged();
}

void InternetAddress::finish() {
    hostingPort_ = 0;
    forwarding_.finish(std::chrono::milliseconds(3000));
}

router::ForwardingState InternetAddress::state() const {
    router::ForwardingState state;
    if (hostingPort_ == 0)
        return state;
    if (!setting_.automatic()) {
        state.status = router::ForwardingStatus::SwitchedOff;
        state.port = hostingPort_;
        if (finder_)
            state.localAddress = finder_->localAddress();
        return state;
    }
    state = forwarding_.state();
    // The forwarder's first report is on its way: it is searching.
    if (state.port != hostingPort_ || state.status == router::ForwardingStatus::NotHosting) {
        state = router::ForwardingState{};
        state.status = router::ForwardingStatus::Searching;
        state.port = hostingPort_;
    }
    return state;
}

void InternetAddress::showInternetAddress() {
    InternetAddressDialog dialog(window_);
    dialog.setState(state());
    // The dialog is the connection's context object, so the connection ends with it and the
    // captured reference is not used afterwards.
    connect(this, &InternetAddress::stateChanged, &dialog,
            [this, &dialog] { dialog.setState(state()); });
    if (dialog.exec() == mrYes) {
        const QString copied = dialog.copiedText();
        // With no address to give, the clipboard keeps what it had.
        if (!copied.isEmpty())
            QApplication::clipboard()->setText(copied);
    }
}

void InternetAddress::setForwarding(bool on) {
    setting_.setAutomatic(on);
    // The action is null until addMenuItems() has run. setChecked() does not emit triggered, so
    // this does not call back into setForwarding().
    if (forwardAutomaticallyAction != nullptr)
        forwardAutomaticallyAction->setChecked(on);
    if (hostingPort_ != 0) {
        if (on)
            forwarding_.start(hostingPort_);
        else
            forwarding_.stop();
    }
    emit stateChanged();
}

} // namespace pellory
