// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Hosting and connecting through the real dialogs, as the two players would.

#include "session/connect_dialog.h"
#include "session/host_dialog.h"
#include "support/window_fixture.h"

#include <QLineEdit>
#include <QPushButton>

namespace pellory::testing {

inline void startHosting(Table& host) {
    whenOpen<HostDialog>([](HostDialog* dialog) { dialog->okButton->click(); });
    host->controls().hostButton->click();
}

inline void startConnecting(Table& client, const QString& address = QStringLiteral("127.0.0.1")) {
    whenOpen<ConnectDialog>([address](ConnectDialog* dialog) {
        QTest::keyClicks(dialog->addressEdit, address);
        dialog->connectButton->click();
    });
    client->controls().connectButton->click();
}

inline bool connectedAsHost(const Table& host) {
    return host.window->statusText().starts_with("Hosting client from IP ");
}

inline bool connectedAsClient(const Table& client) {
    return client.window->statusText().starts_with("Connected to host at IP ");
}

// Host on one, connect from the other, and wait until both are connected.
inline bool playTogether(Table& host, Table& client) {
    startHosting(host);
    startConnecting(client);
    return waitFor([&] { return connectedAsHost(host) && connectedAsClient(client); });
}

} // namespace pellory::testing
