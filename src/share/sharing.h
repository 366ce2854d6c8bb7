#pragma once

// Sound and web-address sharing: choosing and sending, and what the partner's messages play or
// offer to open.

#include "platform/desktop.h"
#include "platform/sound/sound.h"
#include "session/peer_link.h"

#include <QStringList>

#include <functional>

class QFileDialog;
class QWidget;

namespace pellory {

class Sharing {
public:
    // owner: the window over which the choosers and dialogs open. note: tells the player a line
    // in the chat history.
    Sharing(QWidget* owner, PeerLink& peer, SoundPlayer& sound, UrlOpener& urls,
            std::function<void(const Text&)> note);

    static constexpr int kMostUrlDialogs = 5;

    void shareSound();
    void playReceivedSound(const Text& senderPath);
    void shareUrl();
    void showIncomingUrl(const Text& address);

    // The file chooser of the sound button, made at its first use and kept for the whole run so
    // it remembers the last file; nullptr before.
    QFileDialog* soundChooser() const { return soundChooser_; }

    // Where a received sound is looked for, in this order, and where the chooser starts (the
    // first that exists): sounds/ in the working folder, the player's own
    // ~/.local/share/Pellory/sounds, the installed /usr/share/pellory/sounds.
    static QStringList soundFolders();

private:
    QWidget* owner_;
    PeerLink& peer_;
    SoundPlayer& sound_;
    UrlOpener& urls_;
    std::function<void(const Text&)> note_;
    QFileDialog* soundChooser_ = nullptr;
    int openUrlDialogs_ = 0;
};

} // namespace pellory
