#include "sharing.h"

#include "platform/modal_result.h"
#include "session/protocol.h"
#include "share/sound_name.h"
#include "share/url_dialogs.h"
#include "share/web_address.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QTreeView>

namespace pellory {

Sharing::Sharing(QWidget* owner, PeerLink& peer, SoundPlayer& sound, UrlOpener& urls)
    : owner_(owner), peer_(peer), sound_(sound), urls_(urls) {}

void Sharing::SoundButtonClick() {
    if (!openDialog1_) {
        // One chooser for the whole run, so it keeps the last file between uses.
        openDialog1_ = new QFileDialog(owner_);
        openDialog1_->setOption(QFileDialog::DontUseNativeDialog);
        openDialog1_->setFileMode(QFileDialog::ExistingFile);
        openDialog1_->setAcceptMode(QFileDialog::AcceptOpen);
        openDialog1_->setNameFilter(QStringLiteral("Wave sound files (*.wav)"));
        openDialog1_->setDirectory(QDir::current().absoluteFilePath(QStringLiteral("sounds")));
        // Wide enough for the name, size, type and date columns of the detail view, each at the
        // width of its content, so that no size reads "25....KiB".
        openDialog1_->setViewMode(QFileDialog::Detail);
        openDialog1_->resize(760, 440);
        for (QTreeView* view : openDialog1_->findChildren<QTreeView*>()) {
            view->header()->setStretchLastSection(false);
            view->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
            view->header()->setSectionResizeMode(0, QHeaderView::Stretch);
        }
    }
    if (openDialog1_->exec() != QDialog::Accepted || openDialog1_->selectedFiles().isEmpty())
        return;
    const Text path = fromQt(QDir::toNativeSeparators(openDialog1_->selectedFiles().front()));
    peer_.SendToPeer(wire::encodeSound(path));
    sound_.playFile(path);
}

void Sharing::PlayReceivedSound(const Text& senderPath) {
    const Text file = ReceivedSoundFile(senderPath);
    // The folder is looked up in the working folder as it is when the message arrives.
    sound_.playFile(file.empty() ? file : fromQt(QDir::current().absoluteFilePath(toQt(file))));
}

void Sharing::URLButtonClick() {
    TSendURLdialog dialog(owner_);
    if (dialog.exec() == mrOk)
        peer_.SendToPeer(wire::encodeUrl(fromQt(dialog.Edit1->text())));
}

void Sharing::ShowIncomingUrl(const Text& address) {
    TURLdialog dialog(owner_);
    dialog.Edit1->setText(toQt(address));
    const int result = dialog.exec();
    if (result == mrOk) {
        // What was received is opened, not what the field holds by now; and only a web address,
        // since anything else a partner sends could name a local program or file.
        if (IsWebAddress(address)) {
            urls_.open(address);
        } else {
            QMessageBox box(QMessageBox::Information, QStringLiteral("Quornix"),
                            QString::fromLatin1(kNotAWebAddress), QMessageBox::Ok, owner_);
            // The sign is a picture; a screen reader says what it means.
            if (auto* icon = box.findChild<QLabel*>(QStringLiteral("qt_msgboxex_icon_label")))
                icon->setAccessibleName(QStringLiteral("Information"));
            box.exec();
        }
    } else if (result == mrYes) {
        const QString selected = dialog.Edit1->selectedText();
        if (!selected.isEmpty())
            QApplication::clipboard()->setText(selected);
    }
}

} // namespace pellory
