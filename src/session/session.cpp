#include "session.h"

#include "platform/modal_result.h"
#include "platform/tsock.h"
#include "session/connect_dialog.h"
#include "session/host_dialog.h"
#include "session/internet_address.h"
#include "session/ip_info_dialog.h"
#include "session/local_address.h"
#include "session/receiver.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>

#include <stdexcept>
#include <utility>

namespace pellory {

Text roleText(Role role) {
    switch (role) {
    case Role::Client:
        return "CLIENT";
    case Role::Host:
        return "HOST";
    case Role::NotConnected:
        break;
    }
    return "NOT CONNECTED";
}

Session::Session(QWidget* owner, Services services, SessionShell& shell,
                 wire::DispatchTarget& target)
    : QObject(owner), owner_(owner), services_(services), shell_(shell), target_(target) {
    if (!services_.errors || !services_.sound || !services_.names || !services_.out ||
        !services_.err)
        throw std::invalid_argument("Session: an error display, a sound player, name services "
                                    "and both diagnostic streams are needed");
    auto onRead = [this](TSock* sender) { HandDataAvailable(sender); };
    auto onDisconnect = [this](TSock* sender) {
        // What the partner sent before closing is handled before the close.
        if (Receiver* receiver = receiverOf(sender))
            receiver->finish();
        guard([&] { DisconnectClick(); });
    };
    internetAddress_ = new InternetAddress(owner_, services_.routers);
    zSocket1_ = new TSock(this);
    zSocket1_->PortName = toText(services_.port);
    zSocket1_->OnAccept = [this](TSock* listener) {
        guard([&] { ZSocket1ConnectionRequest(listener); });
    };
    zSocket1_->OnRead = onRead;
    zSocket1_->OnDisconnect = onDisconnect;
    zSocket1_->OnConnectFailed = [this](TSock*, const PlatformError& failure) {
        guard([&] { ConnectionAttemptFailed(failure); });
    };
    // Taken over by every partner connection the listener accepts.
    zSocket1_->OnBroken = [this](TSock* sender) { guard([&] { ConnectionBroken(sender); }); };
    receiveFrom(*zSocket1_);
    unopened_ = new TSock(this);
    unopened_->OnRead = onRead;
    unopened_->OnDisconnect = onDisconnect;
}

void Session::receiveFrom(TSock& socket) {
    new Receiver(socket, [this, from = &socket](std::string_view text) {
        // Nested dispatches (inside a box's event loop) put back whose text the outer one was.
        TSock* const outer = std::exchange(dispatchingFrom_, from);
        guard([&] { wire::dispatch(text, target_); });
        dispatchingFrom_ = outer;
    });
}

Receiver* Session::receiverOf(TSock* socket) const {
    return socket ? socket->findChild<Receiver*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

Session::~Session() = default;

TSock* Session::ZSocket2() const {
    return partner_ ? partner_ : unopened_;
}

void Session::ConnectClick() {
    Text address;
    int result = mrNone;
    {
        TDialog1 dialog(owner_);
        result = dialog.exec();
        address = fromQt(dialog.Edit1->text());
    }
    if (result != mrOk)
        return;
    shell_.apply(Transition::Connecting);
    StartClient(address);
}

void Session::StartClient(const Text& address) {
    // Nothing held back from an earlier connection is joined to the bytes of the next one.
    receiverOf(zSocket1_)->finish();
    zSocket1_->HostName = address;
    zSocket1_->PortName = toText(services_.port);
    acceptedTaken_ = false;
    services_.sound->prepare();
    zSocket1_->open();
    role_ = Role::Client;
}

void Session::HostClick() {
    int result = mrNone;
    {
        TDialogH dialog(owner_);
        result = dialog.exec();
    }
    if (result != mrOk)
        return;
    services_.sound->prepare();
    zSocket1_->setListen(true);
    internetAddress_->hostingStarted(services_.port);
    shell_.apply(Transition::Hosting);
}

void Session::ZSocket1ConnectionRequest(TSock* listener) {
    // A running session is not handed to whoever reaches the port next: while a partner that
    // has completed the handshake is connected, a further request is taken and closed at once,
    // with nothing sent. Before its address message came, a newcomer takes over, so a
    // connection that only squats on the port cannot keep the real partner out.
    if (partner_ && partner_->carriesConnection() && partnerGreeted_) {
        TSock* intruder = nullptr;
        if (listener->acceptInto(intruder)) {
            intruder->close();
            intruder->deleteLater();
        }
        return;
    }
    TSock* accepted = nullptr;
    if (listener->acceptInto(accepted)) {
        receiveFrom(*accepted);
        partnerGreeted_ = false;
        if (partner_)
            partner_->deleteLater();
        partner_ = accepted;
    }
    role_ = Role::Host;
    SendToPeer(Text(wire::kAccepted));
    shell_.apply(Transition::HostAccepts);
}

void Session::EnterConnectedAsClient(const Text& host) {
    services_.sound->playEmbedded(kConnectSound);
    shell_.apply(Transition::ClientConnected, host);
}

void Session::EnterConnectedAsHost(const Text& address) {
    if (partner_ && dispatchingFrom_ == partner_)
        partnerGreeted_ = true;
    services_.sound->playEmbedded(kConnectSound);
    shell_.apply(Transition::HostConnected, address);
}

void Session::SpeedButtonSClick() {
    zSocket1_->close();
    internetAddress_->hostingEnded();
    shell_.apply(Transition::Cancel);
}

void Session::DisconnectClick() {
    zSocket1_->close();
    ZSocket2()->close();
    internetAddress_->hostingEnded();
    shell_.apply(Transition::Disconnect);
    role_ = Role::NotConnected;
}

void Session::ConnectionAttemptFailed(const PlatformError& failure) {
    SpeedButtonSClick();
    throw failure;
}

void Session::ConnectionBroken(TSock* sender) {
    if (sender == zSocket1_ || sender == partner_)
        DisconnectClick();
}

void Session::SendToPeer(const Text& message) {
    if (role_ == Role::Client)
        zSocket1_->send(message);
    if (role_ == Role::Host)
        ZSocket2()->send(message);
}

void Session::HandDataAvailable(TSock* sender) {
    // Each connection's own receive path cuts its bytes into texts and dispatches them in order;
    // each text runs through the guard, so an error in one does not lose the next.
    if (Receiver* receiver = receiverOf(sender))
        receiver->readable();
}

void Session::finish() {
    zSocket1_->close();
    internetAddress_->finish();
}

bool Session::TakeAccepted() {
    if (role_ != Role::Client || acceptedTaken_ || dispatchingFrom_ != zSocket1_)
        return false;
    acceptedTaken_ = true;
    return true;
}

Text Session::ClientHostName() const {
    return zSocket1_->HostName;
}

Text Session::GetLocalAddress() {
    return pellory::GetLocalAddress(*services_.names, *services_.out, *services_.err);
}

void Session::ShowlocalIPAddress1Click() {
    TIP_About1 dialog(owner_);
    dialog.Edit1->setText(toQt(GetLocalAddress()));
    if (dialog.exec() == mrYes) {
        const QString selected = dialog.Edit1->selectedText();
        if (!selected.isEmpty())
            QApplication::clipboard()->setText(selected);
    }
}

} // namespace pellory
