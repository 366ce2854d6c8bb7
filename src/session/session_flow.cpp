// Hosting, connecting, the handshake, cancel and disconnect; sending and receiving.

#include "app/ttest1.h"
#include "platform/modal_result.h"
#include "platform/tsock.h"
#include "session/connect_dialog.h"
#include "session/host_dialog.h"
#include "session/ip_info_dialog.h"
#include "session/local_address.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>

namespace pellory {

void TTest1::ConnectClick() {
    Text address;
    int result = mrNone;
    {
        TDialog1 dialog(this);
        result = dialog.exec();
        address = fromQt(dialog.Edit1->text());
    }
    if (result != mrOk)
        return;
    showStatus("CONNECTING:  Attempting to connect to remote host...");
    apply(Transition::Connecting);
    StartClient(address);
}

void TTest1::StartClient(const Text& address) {
    ZSocket1->HostName = address;
    ZSocket1->PortName = toText(services_.port);
    ZSocket1->open();
    Role = "CLIENT";
}

void TTest1::HostClick() {
    int result = mrNone;
    {
        TDialogH dialog(this);
        result = dialog.exec();
    }
    if (result != mrOk)
        return;
    ZSocket1->setListen(true);
    apply(Transition::Hosting);
}

void TTest1::ZSocket1ConnectionRequest(TSock* listener) {
    // A running session is not handed to whoever reaches the port next: while the partner's
    // connection is open, a further request is taken and closed at once, with nothing sent.
    if (ZSocket2 != ownSocket2_ && ZSocket2->carriesConnection()) {
        TSock* intruder = nullptr;
        if (listener->acceptInto(intruder)) {
            intruder->close();
            intruder->deleteLater();
        }
        return;
    }
    TSock* previous = ZSocket2;
    listener->acceptInto(ZSocket2);
    if (previous != ZSocket2 && previous != ownSocket2_)
        previous->deleteLater();
    Role = "HOST";
    SendToPeer(Text(wire::kAccepted));
    apply(Transition::HostAccepts);
}

void TTest1::EnterConnectedAsClient(const Text& host) {
    services_.sound->playEmbedded(1065);
    apply(Transition::ClientConnected, host);
}

void TTest1::EnterConnectedAsHost(const Text& address) {
    services_.sound->playEmbedded(1065);
    apply(Transition::HostConnected, address);
}

void TTest1::SpeedButtonSClick() {
    ZSocket1->close();
    apply(Transition::Cancel);
}

void TTest1::DisconnectClick() {
    ZSocket1->close();
    ZSocket2->close();
    apply(Transition::Disconnect);
    Role = "NOT CONNECTED";
}

void TTest1::SendToPeer(const Text& message) {
    if (Role == "CLIENT")
        ZSocket1->send(message);
    if (Role == "HOST")
        ZSocket2->send(message);
}

void TTest1::HandDataAvailable(TSock* sender) {
    const Text received = sender->receiveAll();
    // Each message of a read is handled on its own, so an error in one does not lose the next.
    for (std::string_view message : wire::splitMessages(received))
        guard([&] { wire::dispatch(message, *this); });
}

Text TTest1::ClientHostName() {
    return ZSocket1->HostName;
}

Text TTest1::GetLocalAddress() {
    return pellory::GetLocalAddress(*services_.names, *services_.out, *services_.err);
}

void TTest1::ShowlocalIPAddress1Click() {
    TIP_About1 dialog(this);
    dialog.Edit1->setText(toQt(GetLocalAddress()));
    if (dialog.exec() == mrYes) {
        const QString selected = dialog.Edit1->selectedText();
        if (!selected.isEmpty())
            QApplication::clipboard()->setText(selected);
    }
}

} // namespace pellory
