// SPDX-License-Identifier: GPL-3.0-or-later
#include "deferred_sound_player.h"

#include "platform/program_modules.h"
#include "sound_policy.h"
#include "sound_settings.h"

#include <QApplication>

#include <iostream>

namespace pellory {

DeferredSoundPlayer::DeferredSoundPlayer(QStringList modulePaths, SoundSetup setup)
    : modulePaths_(std::move(modulePaths)), setup_(std::move(setup)),
      muted_(readMuted(setup_.settings)) {}

// The module stays loaded: the engine's code, and Qt's threads it started, outlive this object.
DeferredSoundPlayer::~DeferredSoundPlayer() = default;

QStringList DeferredSoundPlayer::programModulePaths() {
    return pellory::programModulePaths(pellory::moduleFileName("pellory-sound"));
}

SoundEngine* DeferredSoundPlayer::engine() {
    if (engine_ || failed_)
        return engine_.get();
    QString why;
    if (auto create = reinterpret_cast<CreateSoundEngine>(
            moduleFunction(modulePaths_, kCreateSoundEngine, &why))) {
        engine_.reset(create(setup_));
        return engine_.get();
    }
    failed_ = true;
    std::cerr << "pellory: the sound engine could not be loaded (" << why.toStdString()
              << "); the program's sounds are off" << std::endl;
    return nullptr;
}

void DeferredSoundPlayer::prepare() {
    if (SoundEngine* e = engine())
        e->prepare();
}

void DeferredSoundPlayer::playEmbedded(int number) {
    if (muted())
        return; // muted, the engine would do nothing either: no need to load it for that
    if (SoundEngine* e = engine())
        e->playEmbedded(number);
}

void DeferredSoundPlayer::playFile(const Text& path) {
    if (muted())
        return;
    if (SoundEngine* e = engine()) {
        e->playFile(path);
        return;
    }
    // Silent as without an output: nothing of ours plays, and a file that cannot be found rings
    // the desktop's bell instead of the alert.
    if (!SoundPolicy::fileFound(std::filesystem::path(toQt(path).toStdU16String())))
        QApplication::beep();
}

void DeferredSoundPlayer::setMuted(bool muted) {
    if (engine_) {
        engine_->setMuted(muted);
        return;
    }
    if (muted == muted_)
        return;
    muted_ = muted;
    writeMuted(setup_.settings, muted);
}

bool DeferredSoundPlayer::muted() const {
    return engine_ ? engine_->muted() : muted_;
}

} // namespace pellory
