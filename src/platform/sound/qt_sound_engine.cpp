// SPDX-License-Identifier: GPL-3.0-or-later
#include "qt_sound_engine.h"

#include "sound_mixer.h"
#include "sound_settings.h"

#include <QApplication>

#include <filesystem>
#include <iostream>

namespace pellory {
namespace {

// Beyond its length, a sound that the output never took counts as over after this long.
constexpr double kOverdueSeconds = 1.0;

} // namespace

QtSoundEngine::QtSoundEngine(SoundSetup setup)
    : settings_(std::move(setup.settings)), muted_(readMuted(settings_)),
      audio_([this](const char* why) { outputLost(why); }), waves_(std::move(setup.waves)) {
    // The audio back end starts when a session starts (prepare) or at the first sound, not at
    // start-up: the first window needs none of it.
}

QtSoundEngine::~QtSoundEngine() = default;

void QtSoundEngine::setMuted(bool muted) {
    if (muted == muted_)
        return;
    muted_ = muted;
    writeMuted(settings_, muted);
    if (muted) {
        stopOurs();
        if (audio_.isOpen())
            audio_.stream().withMixer([](SoundMixer& m) { m.stopAll(); });
    }
}

bool QtSoundEngine::hasOutput() {
    if (output_ != Output::Unknown)
        return output_ == Output::Ready;
    if (!audio_.open())
        return false;
    const QAudioFormat& format = audio_.format();
    chime_ =
        std::make_shared<const PcmSound>(alertChime(format.sampleRate(), format.channelCount()));
    output_ = Output::Ready;
    waves_.decodeAll(format.sampleRate(), format.channelCount());
    return true;
}

void QtSoundEngine::outputLost(const char* why) {
    output_ = Output::None;
    if (audio_.isOpen())
        audio_.stream().withMixer([](SoundMixer& m) { m.stopAll(); });
    nowPlaying_ = 0;
    if (!reported_) {
        reported_ = true;
        std::cerr << "pellory: " << why << "; the program's sounds are off" << std::endl;
    }
}

bool QtSoundEngine::somethingPlaying() const {
    if (loader_.busy())
        return true;
    if (nowPlaying_ == 0 || !audio_.isOpen())
        return false;
    // An output that stopped taking sound must not hold off every file sound after it.
    if (startedAt_.elapsed() > (playingSeconds_ + kOverdueSeconds) * 1000)
        return false;
    // Until the output has played out what it took: the sound is still heard meanwhile.
    return audio_.stream().withMixer([](SoundMixer& m) { return m.playing(); }) ||
           audio_.stream().voicedWithin(audio_.held());
}

bool QtSoundEngine::alerting() const {
    return audio_.isOpen() && audio_.stream().withMixer([](SoundMixer& m) { return m.alerting(); });
}

int QtSoundEngine::nowPlaying() const {
    return somethingPlaying() && !loader_.busy() ? nowPlaying_ : 0;
}

void QtSoundEngine::playEmbedded(int number) {
    if (muted_)
        return;
    const SoundDecision decision = SoundPolicy::forEmbedded(somethingPlaying());
    if (decision.stopPlaying)
        stopOurs();
    lastOutcome_ = decision.outcome;
    if (!hasOutput())
        return;
    if (auto sound = waves_.find(number))
        startOurs(std::move(sound), number);
}

void QtSoundEngine::playFile(const Text& path) {
    if (muted_)
        return;
    const std::filesystem::path name(toQt(path).toStdU16String());
    const bool playing = somethingPlaying();
    // Whether the file holds a playable wave is known only once it is read; the drop comes
    // first, so a request made while a sound plays is not looked at any further.
    if (SoundPolicy::forFile(playing, true).outcome == SoundOutcome::Dropped) {
        lastOutcome_ = SoundOutcome::Dropped;
        return;
    }
    lastFileError_ = WaveError::None;
    if (!SoundPolicy::fileFound(name) || !hasOutput()) {
        lastOutcome_ = SoundPolicy::forFile(playing, SoundPolicy::fileFound(name)).outcome;
        if (lastOutcome_ == SoundOutcome::AlertInstead)
            alert();
        return; // without an output a found file is simply not heard
    }
    const int rate = audio_.format().sampleRate();
    loader_.load(name, rate, audio_.format().channelCount(),
                 static_cast<std::size_t>(rate) * kMaxFileSeconds,
                 [this](WaveFile file) { finishLoad(std::move(file)); });
}

void QtSoundEngine::finishLoad(WaveFile file) {
    lastFileError_ = file.error;
    // Nothing of ours started meanwhile, or the loader would have thrown this load away.
    const SoundDecision decision =
        SoundPolicy::forFile(somethingPlaying(), file.error == WaveError::None);
    lastOutcome_ = decision.outcome;
    if (decision.outcome == SoundOutcome::AlertInstead)
        alert();
    else if (decision.outcome == SoundOutcome::Played && output_ == Output::Ready)
        startOurs(std::make_shared<const PcmSound>(std::move(file.sound)), kFilePlaying);
}

void QtSoundEngine::startOurs(std::shared_ptr<const PcmSound> sound, int number) {
    playingSeconds_ = sound->seconds();
    startedAt_.start();
    nowPlaying_ = number;
    audio_.stream().withMixer([&](SoundMixer& m) { m.play(std::move(sound)); });
    audio_.wake();
}

void QtSoundEngine::stopOurs() {
    loader_.cancel();
    nowPlaying_ = 0;
    if (audio_.isOpen())
        audio_.stream().withMixer([](SoundMixer& m) { m.stop(); });
}

void QtSoundEngine::alert() {
    if (output_ != Output::Ready) {
        QApplication::beep();
        return;
    }
    audio_.stream().withMixer([this](SoundMixer& m) { m.playAlert(chime_); });
    audio_.wake();
}

} // namespace pellory
