// SPDX-License-Identifier: GPL-3.0-or-later
#include "session/session_commands.h"

#include "platform/net/socket_calls.h"
#include "platform/net/socket_failures.h"
#include "platform/text.h"
#include "platform/widgets/modal_result.h"
#include "session/connect_dialog.h"
#include "session/host_dialog.h"
#include "session/local_address_dialog.h"
#include "session/port_setting.h"
#include "session/session.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>

namespace pellory::commands {

namespace {

// The port the players chose in a dialog goes to the session; a changed one is remembered, so a
// --port given for this run alone stays out of the settings.
void usePort(Session& session, PortSetting& remembered, std::uint16_t chosen) {
    // With the session on port 6000, accepting the dialog at 6000 ends here and stores nothing,
    // while 6001 goes on to both calls below.
    if (chosen == session.port())
        return;
    session.setPort(chosen);
    remembered.setPort(chosen);
}

// Finds out by trying: it binds a stream socket to the port on every IPv4 interface and closes it
// again. The answer holds only for that moment, since another process can take the port before the
// session listens on it. Failing to get a socket at all also counts as not bindable.
bool bindable(std::uint16_t port) {
    const int descriptor = net::openSocket(SOCK_STREAM, false);
    if (descriptor < 0)
        return false;
#ifndef _WIN32
    // As the listener binds: a port whose last connection is still closing counts as free.
    const int on = 1;
    // Left out on Windows, where this option can let a bind succeed on a port another socket
    // holds, so a taken port would look free.
    setsockopt(descriptor, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
#endif
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    // Network byte order: 8080 is 0x1F90, and unswapped on a little-endian machine it would name
    // port 36895 (0x901F).
    address.sin_port = htons(port);
    const bool bound =
        ::bind(descriptor, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    // Closed whether or not the bind worked; left open, the probe itself would occupy the port
    // that is about to be hosted on.
    net::closeSocket(descriptor);
    return bound;
}

} // namespace

std::optional<std::uint16_t> freeHighPort() {
    // Near the number the failure text suggests, so the port is easy to say and to type.
    for (std::uint32_t port = kFirstHighPort; port < kFirstHighPort + 200; ++port) {
        if (bindable(static_cast<std::uint16_t>(port)))
            return static_cast<std::uint16_t>(port);
    }
    // All 200 candidates failed; host() then passes on the original failure instead of making an
    // offer.
    return std::nullopt;
}

void connectToHost(QWidget* owner, Session& session) {
    PortSetting remembered;
    connectToHost(owner, session, remembered);
}

void connectToHost(QWidget* owner, Session& session, PortSetting& remembered) {
    Text address;
    int result = mrNone;
    std::uint16_t port = session.port();
    {
        ConnectDialog dialog(owner);
        dialog.setPort(port);
        result = dialog.exec();
        address = fromQt(dialog.addressEdit->text());
        port = dialog.port();
    }
    if (result != mrOk)
        return;
    // The port must be set before connecting, because startClient copies the session's port into
    // the socket.
    usePort(session, remembered, port);
    session.connectToHost(address);
}

void host(QWidget* owner, Session& session) {
    PortSetting remembered;
    host(owner, session, remembered);
}

void host(QWidget* owner, Session& session, PortSetting& remembered) {
    int result = mrNone;
    std::uint16_t port = session.port();
    {
        HostDialog dialog(owner);
        dialog.setPort(port);
        result = dialog.exec();
        port = dialog.port();
    }
    if (result != mrOk)
        return;
    usePort(session, remembered, port);
    try {
        session.host();
    } catch (const PlatformError& failure) {
        // The failure is recognised by its texts, so the one built for comparison needs the same
        // port that hosting just tried. Any other failure, such as the session's own socket being
        // in use, is rethrown unchanged.
        const PlatformError needsAdministrator =
            bindFailure(BindTrouble::NeedsAdministrator, session.port());
        if (failure.message() != needsAdministrator.message() ||
            failure.reason() != needsAdministrator.reason())
            throw;
        const std::optional<std::uint16_t> high = freeHighPort();
        if (!high)
            throw;
        // The failure as it has always read, then the way out in one click.
        const QString number = QString::number(*high);
        QMessageBox box(QMessageBox::Question, QApplication::applicationName(),
                        toQt(failure.message() + "."), QMessageBox::Yes | QMessageBox::No, owner);
        box.setTextFormat(Qt::PlainText);
        box.setInformativeText(toQt(failure.reason()) + QStringLiteral("\n\nHost on port ") +
                               number +
                               QStringLiteral(" instead? Then tell your partner to connect to "
                                              "port ") +
                               number + QStringLiteral("."));
        // Qt creates this label when the informative text is set, so the search has to come after
        // that; if it finds nothing, the box keeps its normal width.
        if (auto* line = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel")))
            line->setMinimumWidth(380);
        box.setDefaultButton(QMessageBox::Yes);
        box.setObjectName(QStringLiteral("highPortOffer"));
        if (box.exec() != QMessageBox::Yes)
            return;
        usePort(session, remembered, *high);
        // This second try is outside the try block: if it fails too, the error goes to the caller
        // and no further port is offered.
        session.host();
    }
}

void showLocalAddress(QWidget* owner, Session& session) {
    LocalAddressDialog dialog(owner);
    dialog.addressEdit->setText(toQt(session.localAddress()));
    if (dialog.exec() == mrYes) {
        const QString selected = dialog.addressEdit->selectedText();
        // With nothing selected, the clipboard keeps what it had.
        if (!selected.isEmpty())
            QApplication::clipboard()->setText(selected);
    }
}

} // namespace pellory::commands
