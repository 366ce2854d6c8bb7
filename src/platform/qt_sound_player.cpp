#include "qt_sound_player.h"

#include "resources/resources.h"
#include "sound_policy.h"

#include <QApplication>
#include <QAudioDevice>
#include <QFileInfo>
#include <QMediaDevices>
#include <QSoundEffect>
#include <QTimer>

#include <filesystem>

namespace pellory {

QtSoundPlayer::QtSoundPlayer() = default;

bool QtSoundPlayer::hasOutput() const {
    // Without an output Qt reports a sound as playing for ever, which would drop every file
    // sound after the first; so without one nothing is started at all.
    if (!hasOutput_)
        hasOutput_ = !QMediaDevices::audioOutputs().isEmpty();
    return *hasOutput_;
}

QtSoundPlayer::~QtSoundPlayer() = default;

void QtSoundPlayer::playEmbedded(int number) {
    if (SoundPolicy::forEmbedded(somethingPlaying()).stopPlaying)
        stopAll();
    if (QSoundEffect* effect = embedded(number))
        start(effect);
}

void QtSoundPlayer::playFile(const Text& path) {
    const QString name = toQt(path);
    const bool found = SoundPolicy::fileFound(std::filesystem::path(name.toStdU16String()));
    const SoundDecision decision = SoundPolicy::forFile(somethingPlaying(), found);
    if (decision.stopPlaying)
        stopAll();
    switch (decision.outcome) {
    case SoundOutcome::Dropped:
        return;
    case SoundOutcome::AlertInstead:
        QApplication::beep();
        return;
    case SoundOutcome::Played:
        break;
    }
    if (!hasOutput())
        return;
    if (!file_)
        file_ = std::make_unique<QSoundEffect>();
    file_->setSource(QUrl::fromLocalFile(QFileInfo(name).absoluteFilePath()));
    start(file_.get());
}

namespace {

// Qt goes on reporting a sound that failed to load as playing; it is not heard, so it holds
// nothing off.
bool audible(const QSoundEffect& effect) {
    return effect.isPlaying() && effect.status() != QSoundEffect::Error;
}

} // namespace

bool QtSoundPlayer::somethingPlaying() const {
    if (file_ && audible(*file_))
        return true;
    for (const auto& entry : embedded_) {
        if (audible(*entry.second))
            return true;
    }
    return false;
}

bool QtSoundPlayer::lastFailed() const {
    return last_ != nullptr && (lastTimedOut_ || last_->status() == QSoundEffect::Error);
}

QSoundEffect* QtSoundPlayer::embedded(int number) {
    if (!hasOutput())
        return nullptr;
    auto found = embedded_.find(number);
    if (found != embedded_.end())
        return found->second.get();
    const QUrl url = resources::waveUrl(number);
    if (url.isEmpty())
        return nullptr; // a number the catalogue does not hold is silently lost
    auto effect = std::make_unique<QSoundEffect>();
    effect->setSource(url);
    return embedded_.emplace(number, std::move(effect)).first->second.get();
}

void QtSoundPlayer::start(QSoundEffect* effect) {
    last_ = effect;
    lastTimedOut_ = false;
    // Plays as soon as the wave is loaded; counts as playing from now on.
    effect->play();
    if (effect->status() != QSoundEffect::Loading)
        return;
    // Qt waits for ever on a damaged wave (a header and no data); such a file is not heard, and
    // it must not hold off the sounds after it.
    QTimer::singleShot(kLoadDeadlineMs, effect, [this, effect, source = effect->source()] {
        if (effect->status() != QSoundEffect::Loading || effect->source() != source)
            return;
        effect->stop();
        if (last_ == effect)
            lastTimedOut_ = true;
    });
}

void QtSoundPlayer::stopAll() {
    if (file_)
        file_->stop();
    for (auto& entry : embedded_)
        entry.second->stop();
}

} // namespace pellory
