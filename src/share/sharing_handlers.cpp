// Sound and web-address sharing.

#include "app/ttest1.h"
#include "platform/modal_result.h"
#include "share/sound_name.h"
#include "share/url_dialogs.h"
#include "share/web_address.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>

namespace pellory {

void TTest1::SoundButtonClick() {
    if (!OpenDialog1) {
        // One chooser for the whole run, so it keeps the last file between uses.
        OpenDialog1 = new QFileDialog(this);
        OpenDialog1->setOption(QFileDialog::DontUseNativeDialog);
        OpenDialog1->setFileMode(QFileDialog::ExistingFile);
        OpenDialog1->setAcceptMode(QFileDialog::AcceptOpen);
        OpenDialog1->setNameFilter(QStringLiteral("Wave sound files (*.wav)"));
        OpenDialog1->setDirectory(QDir::current().absoluteFilePath(QStringLiteral("sounds")));
    }
    if (OpenDialog1->exec() != QDialog::Accepted || OpenDialog1->selectedFiles().isEmpty())
        return;
    const Text path = fromQt(QDir::toNativeSeparators(OpenDialog1->selectedFiles().front()));
    SendToPeer(wire::encodeSound(path));
    services_.sound->playFile(path);
}

void TTest1::PlayReceivedSound(const Text& senderPath) {
    const Text file = ReceivedSoundFile(senderPath);
    // The folder is looked up in the working folder as it is when the message arrives.
    services_.sound->playFile(file.empty() ? file
                                           : fromQt(QDir::current().absoluteFilePath(toQt(file))));
}

void TTest1::URLButtonClick() {
    TSendURLdialog dialog(this);
    if (dialog.exec() == mrOk)
        SendToPeer(wire::encodeUrl(fromQt(dialog.Edit1->text())));
}

void TTest1::ShowIncomingUrl(const Text& address) {
    TURLdialog dialog(this);
    dialog.Edit1->setText(toQt(address));
    const int result = dialog.exec();
    if (result == mrOk) {
        // What was received is opened, not what the field holds by now; and only a web address,
        // since anything else a partner sends could name a local program or file.
        if (IsWebAddress(address)) {
            services_.urls->open(address);
        } else {
            QMessageBox box(QMessageBox::Information, QStringLiteral("Quornix"),
                            QString::fromLatin1(kNotAWebAddress), QMessageBox::Ok, this);
            box.exec();
        }
    } else if (result == mrYes) {
        const QString selected = dialog.Edit1->selectedText();
        if (!selected.isEmpty())
            QApplication::clipboard()->setText(selected);
    }
}

} // namespace pellory
