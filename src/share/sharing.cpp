// SPDX-License-Identifier: GPL-3.0-or-later
#include "sharing.h"

#include "platform/error.h"
#include "platform/widgets/modal_result.h"
#include "share/sound_name.h"
#include "share/url_dialogs.h"
#include "share/web_address.h"
#include "wire/messages.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QStandardPaths>
#include <QTreeView>
#include <QUrl>

#include <string>
#include <utility>

namespace pellory {

Sharing::Sharing(QWidget* owner, PeerLink& peer, SoundPlayer& sound, UrlOpener& urls,
                 std::function<void(const Text&)> note)
    : owner_(owner), peer_(peer), sound_(sound), urls_(urls), note_(std::move(note)) {}

void Sharing::shareSound() {
    if (!soundChooser_) {
        // One chooser for the whole run, so it keeps the last file between uses.
        soundChooser_ = new QFileDialog(owner_);
        soundChooser_->setOption(QFileDialog::DontUseNativeDialog);
        soundChooser_->setFileMode(QFileDialog::ExistingFile);
        soundChooser_->setAcceptMode(QFileDialog::AcceptOpen);
        soundChooser_->setNameFilter(QStringLiteral("Wave sound files (*.wav)"));
        const QStringList folders = soundFolders();
        QString start = folders.front();
        for (const QString& folder : folders) {
            if (QFileInfo(folder).isDir()) {
                start = folder;
                break;
            }
        }
        soundChooser_->setDirectory(start);
        // Wide enough for the name, size, type and date columns of the detail view, each at the
        // width of its content, so that no size reads "25....KiB".
        soundChooser_->setViewMode(QFileDialog::Detail);
        soundChooser_->resize(760, 440);
        for (QTreeView* view : soundChooser_->findChildren<QTreeView*>()) {
            view->header()->setStretchLastSection(false);
            view->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
            view->header()->setSectionResizeMode(0, QHeaderView::Stretch);
        }
    }
    if (soundChooser_->exec() != QDialog::Accepted || soundChooser_->selectedFiles().isEmpty())
        return;
    const Text path = fromQt(QDir::toNativeSeparators(soundChooser_->selectedFiles().front()));
    peer_.send(wire::encodeSound(path));
    sound_.playFile(path);
    if (note_)
        note_("You played " + fromQt(QFileInfo(soundChooser_->selectedFiles().front()).fileName()) +
              ".");
}

QStringList Sharing::soundFolders() const {
    // The working folder's first (as it is when asked), then the player's own, then the ones
    // installed with the program.
    QStringList folders{QDir::current().absoluteFilePath(QStringLiteral("sounds"))};
    const QString own = ownSoundFolder();
    if (!own.isEmpty())
        folders << own;
    folders << installedSounds_;
    return folders;
}

QString Sharing::ownSoundFolder() {
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return data.isEmpty() ? QString() : data + QStringLiteral("/Pellory/sounds");
}

QString Sharing::installedSoundFolder() {
    return QDir::cleanPath(
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral(PELLORY_SOUNDS_DIR)));
}

void Sharing::openOwnSoundFolder() {
    const QString folder = ownSoundFolder();
    if (folder.isEmpty() || !QDir().mkpath(folder))
        throw PlatformError("Cannot make the sounds folder " + fromQt(folder));
    urls_.open(QUrl::fromLocalFile(folder));
}

void Sharing::playReceivedSound(const Text& senderPath) {
    const Text file = receivedSoundFile(senderPath);
    if (file.empty()) {
        sound_.playFile(file);
        return;
    }
    const QString name = QFileInfo(toQt(file)).fileName();
    const QStringList folders = soundFolders();
    for (const QString& folder : folders) {
        const QString candidate = folder + QLatin1Char('/') + name;
        if (QFileInfo(candidate).isFile()) {
            sound_.playFile(fromQt(candidate));
            return;
        }
    }
    // Nowhere: the working folder's name is played all the same (the player sounds its default),
    // and the history says which file is missing.
    sound_.playFile(fromQt(folders.front() + QLatin1Char('/') + name));
    if (note_)
        note_("Your partner played " + fromQt(name) + "; you have no " + file);
}

void Sharing::shareUrl() {
    SendUrlDialog dialog(owner_);
    if (dialog.exec() == mrOk)
        peer_.send(wire::encodeUrl(fromQt(dialog.addressEdit->text())));
}

namespace {

// The received text as the address it names, parsed once: only an http or https address with a
// host; anything else a partner sends could name a local program or file. An address longer than
// the longest is not opened either: no browser takes it whole. Invalid otherwise.
QUrl webAddressOf(const Text& address) {
    if (!isWebAddress(address) || static_cast<qsizetype>(address.size()) > Sharing::kLongestUrl)
        return {};
    QUrl url(toQt(address), QUrl::StrictMode);
    const QString scheme = url.scheme();
    if (!url.isValid() || (scheme != QStringLiteral("http") && scheme != QStringLiteral("https")) ||
        url.host().isEmpty() || url.toString(QUrl::FullyEncoded).size() > Sharing::kLongestUrl)
        return {};
    return url;
}

} // namespace

Sharing::~Sharing() {
    for (const QPointer<IncomingUrlDialog>& dialog : urlDialogs_)
        delete dialog.data();
}

std::vector<IncomingUrlDialog*> Sharing::incomingUrlDialogs() const {
    std::vector<IncomingUrlDialog*> open;
    for (const QPointer<IncomingUrlDialog>& dialog : urlDialogs_) {
        if (dialog && dialog->isVisible())
            open.push_back(dialog.data());
    }
    return open;
}

void Sharing::showIncomingUrl(const Text& address) {
    // A partner who keeps sending addresses could fill the screen with dialogs. Past a few, the
    // address is told in the history.
    std::erase_if(urlDialogs_, [](const QPointer<IncomingUrlDialog>& dialog) { return !dialog; });
    if (std::ssize(incomingUrlDialogs()) >= kMostUrlDialogs) {
        note_("A further web address arrived while " + std::to_string(kMostUrlDialogs) +
              " were open, and was not shown: " + address);
        return;
    }
    // What the field shows is what Launch opens and Copy copies: a web address in the form it is
    // opened in, anything else as it came. Launch opens what was checked here, not what the field
    // holds by then.
    const QUrl url = webAddressOf(address);
    auto* dialog = new IncomingUrlDialog(owner_);
    dialog->addressEdit->setText(url.isValid() ? url.toString(QUrl::FullyEncoded) : toQt(address));
    urlDialogs_.emplace_back(dialog);
    QObject::connect(dialog, &QDialog::finished, dialog, [this, dialog, url](int result) {
        const QString selected = dialog->addressEdit->selectedText();
        dialog->deleteLater();
        if (result == mrOk) {
            launch(url);
        } else if (result == mrYes) {
            if (!selected.isEmpty())
                QApplication::clipboard()->setText(selected);
        }
    });
    // It runs beside the window, not over it: the player typing into the chat goes on typing
    // there, and the partner's address waits until the player turns to it.
    dialog->setAttribute(Qt::WA_ShowWithoutActivating);
    dialog->show();
}

void Sharing::launch(const QUrl& url) {
    if (url.isValid()) {
        urls_.open(url);
        return;
    }
    QMessageBox box(QMessageBox::Information, QStringLiteral("Quornix"),
                    QString::fromLatin1(kNotAWebAddress), QMessageBox::Ok, owner_);
    // The sign is a picture; a screen reader says what it means.
    if (auto* icon = box.findChild<QLabel*>(QStringLiteral("qt_msgboxex_icon_label")))
        icon->setAccessibleName(QStringLiteral("Information"));
    box.exec();
}

} // namespace pellory
