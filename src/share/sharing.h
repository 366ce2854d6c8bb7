// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Sound and web-address sharing: choosing and sending, and what the partner's messages play or
// offer to open.

#include "platform/desktop.h"
#include "platform/sound/sound.h"
#include "session/peer_link.h"

#include <QPointer>
#include <QStringList>

#include <functional>
#include <vector>

class QFileDialog;
class QUrl;
class QWidget;

namespace pellory {

class IncomingUrlDialog;

class Sharing {
public:
    // owner: the window over which the choosers and dialogs open. note: tells the player a line
    // in the chat history.
    Sharing(QWidget* owner, PeerLink& peer, SoundPlayer& sound, UrlOpener& urls,
            std::function<void(const Text&)> note);
    // The Incoming URL dialogs still open go with it.
    ~Sharing();
    Sharing(const Sharing&) = delete;
    Sharing& operator=(const Sharing&) = delete;

    static constexpr int kMostUrlDialogs = 5;
    // The longest address Launch opens, in the form it is opened in.
    static constexpr qsizetype kLongestUrl = 2048;

    void shareSound();
    void playReceivedSound(const Text& senderPath);
    void shareUrl();
    // Shows the partner's address in an Incoming URL dialog of its own, beside the window and
    // without taking the keyboard from it: the player may be typing. Returns at once.
    void showIncomingUrl(const Text& address);
    // The Incoming URL dialogs on screen, oldest first.
    std::vector<IncomingUrlDialog*> incomingUrlDialogs() const;

    // The file chooser of the sound button, made at its first use and kept for the whole run so
    // it remembers the last file; nullptr before.
    QFileDialog* soundChooser() const { return soundChooser_; }

    // Where a received sound is looked for, in this order, and where the chooser starts (the
    // first that exists): sounds/ in the working folder, the player's own
    // ~/.local/share/Pellory/sounds, the installed sounds (/usr/share/pellory/sounds).
    QStringList soundFolders() const;
    // The player's own sounds folder, ~/.local/share/Pellory/sounds; empty when there is no home.
    static QString ownSoundFolder();
    // The sounds installed with the program, found from the program's own folder.
    static QString installedSoundFolder();
    // Looks for the installed sounds in folder instead.
    void setInstalledSoundFolder(const QString& folder) { installedSounds_ = folder; }
    // View > Open Sounds Folder: the player's own folder, made first if it is not there yet,
    // opened in the desktop's file manager.
    void openOwnSoundFolder();

private:
    QWidget* owner_;
    PeerLink& peer_;
    SoundPlayer& sound_;
    UrlOpener& urls_;
    std::function<void(const Text&)> note_;
    void launch(const QUrl& url);

    QString installedSounds_ = installedSoundFolder();
    QFileDialog* soundChooser_ = nullptr;
    std::vector<QPointer<IncomingUrlDialog>> urlDialogs_;
};

} // namespace pellory
