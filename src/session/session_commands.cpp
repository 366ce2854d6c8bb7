#include "session/session_commands.h"

#include "platform/widgets/modal_result.h"
#include "platform/text.h"
#include "session/connect_dialog.h"
#include "session/host_dialog.h"
#include "session/local_address_dialog.h"
#include "session/session.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>

namespace pellory::commands {

void connectToHost(QWidget* owner, Session& session) {
    Text address;
    int result = mrNone;
    {
        ConnectDialog dialog(owner);
        result = dialog.exec();
        address = fromQt(dialog.addressEdit->text());
    }
    if (result != mrOk)
        return;
    session.connectToHost(address);
}

void host(QWidget* owner, Session& session) {
    int result = mrNone;
    {
        HostDialog dialog(owner);
        result = dialog.exec();
    }
    if (result != mrOk)
        return;
    session.host();
}

void showLocalAddress(QWidget* owner, Session& session) {
    LocalAddressDialog dialog(owner);
    dialog.addressEdit->setText(toQt(session.localAddress()));
    if (dialog.exec() == mrYes) {
        const QString selected = dialog.addressEdit->selectedText();
        if (!selected.isEmpty())
            QApplication::clipboard()->setText(selected);
    }
}

} // namespace pellory::commands
