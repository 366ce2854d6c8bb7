#include "qt_sound_player.h"

#include "resources/catalogue.h"
#include "sound_mixer.h"
#include "sound_settings.h"

#include <QApplication>
#include <QAudioDevice>
#include <QAudioSink>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QMediaDevices>

#include <cstring>
#include <filesystem>
#include <iostream>
#include <mutex>
#include <vector>

namespace pellory {

// The device the sink pulls from. After a sound it goes on with a little silence, so that the
// sound's end is pushed out of the server's buffer, then reports nothing more: the sink then
// stops asking until wake() says there is sound again, so an idle program does not wake up.
class SoundStream final : public QIODevice {
public:
    SoundStream(int channels, int tailFrames)
        : mixer_(channels), channels_(channels), tailFrames_(tailFrames) {
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }

    // The player and the sink both use the mixer; the lock keeps that safe whichever thread a
    // back end pulls from.
    template <typename F> auto withMixer(F&& f) {
        std::lock_guard lock(mutex_);
        return f(mixer_);
    }
    void wake() { emit readyRead(); }
    bool isSequential() const override { return true; }
    // A stream without end: at the end of one sound the sink waits for the next.
    bool atEnd() const override { return false; }

protected:
    qint64 readData(char* data, qint64 maxSize) override {
        const std::size_t bytesPerFrame =
            sizeof(std::int16_t) * static_cast<std::size_t>(channels_);
        const std::size_t frames = static_cast<std::size_t>(maxSize) / bytesPerFrame;
        if (frames == 0)
            return 0;
        scratch_.resize(frames * static_cast<std::size_t>(channels_));
        std::size_t out = 0;
        {
            std::lock_guard lock(mutex_);
            if (mixer_.render(scratch_.data(), frames) > 0) {
                silence_ = tailFrames_;
                out = frames;
            } else {
                out = std::min(frames, silence_);
                silence_ -= out;
            }
        }
        std::memcpy(data, scratch_.data(), out * bytesPerFrame);
        return static_cast<qint64>(out * bytesPerFrame);
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    std::mutex mutex_;
    SoundMixer mixer_;
    int channels_;
    std::size_t tailFrames_;
    std::size_t silence_ = 0;
    std::vector<std::int16_t> scratch_;
};

namespace {

// The audio back end explains on standard error why it found no server; the player says it
// itself, once, in one line, so those lines are held back while the back end starts.
QtMessageHandler previousHandler = nullptr;
void withoutBackendChatter(QtMsgType type, const QMessageLogContext& context,
                           const QString& message) {
    if (message.contains(QLatin1String("PulseAudio")) || message.contains(QLatin1String("pa_")))
        return;
    if (previousHandler)
        previousHandler(type, context, message);
}

// Our stream's size in the server: large enough to ride out a busy window for a moment, small
// enough that what is queued when a sound cuts off another is soon gone. The back end asks for
// 20 ms at a time, so it must hold more than that.
constexpr int kBufferMs = 100;
// Silence after a sound, so its last samples leave the buffer before the stream falls idle.
constexpr int kTailMs = 100;
// Beyond its length, a sound that the output never took counts as over after this long.
constexpr double kOverdueSeconds = 1.0;
constexpr int kRestartSpacingMs = 100;
// The waves the catalogue holds, decoded ahead of their first use.
constexpr int kCatalogueWaves[] = {1064, 1065, 1066, 1067};

} // namespace

QtSoundPlayer::QtSoundPlayer(const QString& settingsFile) : settingsFile_(settingsFile) {
    muted_ = readMuted(settingsFile_);
    loader_.setMaxThreadCount(1);
    // The audio back end starts when a session starts (prepare) or at the first sound, not at
    // start-up: the first window needs none of it.
}

QtSoundPlayer::~QtSoundPlayer() {
    ++ticket_;
    loader_.clear();
    loader_.waitForDone();
    if (sink_)
        sink_->stop();
    sink_.reset();
    stream_.reset();
}

void QtSoundPlayer::setMuted(bool muted) {
    if (muted == muted_)
        return;
    muted_ = muted;
    writeMuted(settingsFile_, muted);
    if (muted) {
        stopOurs();
        if (stream_)
            stream_->withMixer([](SoundMixer& m) { m.stopAll(); });
    }
}

bool QtSoundPlayer::hasOutput() {
    if (output_ != Output::Unknown)
        return output_ == Output::Ready;
    QAudioDevice device;
    {
        previousHandler = qInstallMessageHandler(withoutBackendChatter);
        device = QMediaDevices::defaultAudioOutput();
        qInstallMessageHandler(previousHandler);
    }
    if (device.isNull()) {
        outputLost("no audio output found");
        return false;
    }
    // 16-bit samples at the device's own rate and up to two channels: no conversion in the
    // server, and all our sounds are mono or stereo.
    const QAudioFormat preferred = device.preferredFormat();
    format_.setSampleRate(preferred.sampleRate() > 0 ? preferred.sampleRate() : 44100);
    format_.setChannelCount(std::clamp(preferred.channelCount(), 1, 2));
    format_.setSampleFormat(QAudioFormat::Int16);
    if (!device.isFormatSupported(format_)) {
        outputLost("the audio output takes no 16-bit sound");
        return false;
    }
    const int rate = format_.sampleRate();
    stream_ = std::make_unique<SoundStream>(format_.channelCount(), rate * kTailMs / 1000);
    sink_ = std::make_unique<QAudioSink>(device, format_);
    // A server that goes away mid-run stops the sink with an error: from then on, silence.
    connect(
        sink_.get(), &QAudioSink::stateChanged, this,
        [this](QAudio::State state) {
            if (state == QAudio::StoppedState && sink_ && sink_->error() != QAudio::NoError)
                outputLost("the audio output failed");
        },
        Qt::QueuedConnection);
    chime_ = std::make_shared<const PcmSound>(alertChime(rate, format_.channelCount()));
    output_ = Output::Ready;
    for (int number : kCatalogueWaves)
        embedded(number);
    return true;
}

void QtSoundPlayer::outputLost(const char* why) {
    output_ = Output::None;
    if (stream_)
        stream_->withMixer([](SoundMixer& m) { m.stopAll(); });
    nowPlaying_ = 0;
    if (!reported_) {
        reported_ = true;
        std::cerr << "pellory: " << why << "; the program's sounds are off" << std::endl;
    }
}

std::shared_ptr<const PcmSound> QtSoundPlayer::embedded(int number) {
    auto found = embedded_.find(number);
    if (found != embedded_.end())
        return found->second;
    QFile file(resources::pathOf(number));
    if (resources::pathOf(number).isEmpty() || resources::kindOf(number) != resources::Kind::Wave ||
        !file.open(QIODevice::ReadOnly))
        return nullptr; // a number the catalogue does not hold is silently lost
    const QByteArray bytes = file.readAll();
    const WaveFile wave = decodeWave(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                               static_cast<std::size_t>(bytes.size())));
    if (wave.error != WaveError::None)
        return nullptr;
    auto sound = std::make_shared<const PcmSound>(
        convertPcm(wave.sound, format_.sampleRate(), format_.channelCount(), SIZE_MAX));
    embedded_.emplace(number, sound);
    return sound;
}

bool QtSoundPlayer::somethingPlaying() const {
    if (loading_)
        return true;
    if (nowPlaying_ == 0 || !stream_)
        return false;
    // An output that stopped taking sound must not hold off every file sound after it.
    if (startedAt_.elapsed() > (playingSeconds_ + kOverdueSeconds) * 1000)
        return false;
    return stream_->withMixer([](SoundMixer& m) { return m.playing(); });
}

bool QtSoundPlayer::alerting() const {
    return stream_ && stream_->withMixer([](SoundMixer& m) { return m.alerting(); });
}

int QtSoundPlayer::nowPlaying() const {
    return somethingPlaying() && !loading_ ? nowPlaying_ : 0;
}

void QtSoundPlayer::playEmbedded(int number) {
    if (muted_)
        return;
    const SoundDecision decision = SoundPolicy::forEmbedded(somethingPlaying());
    if (decision.stopPlaying)
        stopOurs();
    lastOutcome_ = decision.outcome;
    if (!hasOutput())
        return;
    if (auto sound = embedded(number))
        startOurs(std::move(sound), number);
}

void QtSoundPlayer::playFile(const Text& path) {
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
    loading_ = true;
    const std::uint64_t ticket = ++ticket_;
    const int rate = format_.sampleRate();
    const int channels = format_.channelCount();
    loader_.start([this, ticket, name, rate, channels] {
        WaveFile file = readWaveFile(name);
        if (file.error == WaveError::None)
            file.sound = convertPcm(file.sound, rate, channels,
                                    static_cast<std::size_t>(rate) * kMaxFileSeconds);
        auto result = std::make_shared<WaveFile>(std::move(file));
        // The player waits for its loader before it goes, so `this` outlives the call.
        QMetaObject::invokeMethod(
            this, [this, ticket, result] { finishLoad(ticket, std::move(*result)); },
            Qt::QueuedConnection);
    });
}

void QtSoundPlayer::finishLoad(std::uint64_t ticket, WaveFile file) {
    if (ticket != ticket_ || !loading_)
        return; // stopped by a later sound, or by muting, while it loaded
    loading_ = false;
    lastFileError_ = file.error;
    // Nothing of ours started meanwhile, or this load would be stale.
    const SoundDecision decision =
        SoundPolicy::forFile(somethingPlaying(), file.error == WaveError::None);
    lastOutcome_ = decision.outcome;
    if (decision.outcome == SoundOutcome::AlertInstead)
        alert();
    else if (decision.outcome == SoundOutcome::Played && output_ == Output::Ready)
        startOurs(std::make_shared<const PcmSound>(std::move(file.sound)), kFilePlaying);
}

void QtSoundPlayer::startOurs(std::shared_ptr<const PcmSound> sound, int number) {
    playingSeconds_ = sound->seconds();
    startedAt_.start();
    nowPlaying_ = number;
    stream_->withMixer([&](SoundMixer& m) { m.play(std::move(sound)); });
    wake();
}

void QtSoundPlayer::stopOurs() {
    ++ticket_;
    loading_ = false;
    nowPlaying_ = 0;
    if (stream_)
        stream_->withMixer([](SoundMixer& m) { m.stop(); });
}

void QtSoundPlayer::alert() {
    if (output_ != Output::Ready) {
        QApplication::beep();
        return;
    }
    stream_->withMixer([this](SoundMixer& m) { m.playAlert(chime_); });
    wake();
}

void QtSoundPlayer::wake() {
    switch (sink_->state()) {
    case QAudio::ActiveState:
        // The server still holds what was rendered before: a new sound would wait behind it.
        // Restarting the stream drops that. A partner's burst of sounds must not turn into a
        // burst of restarts, each a round trip to the server: soon after one, the new sound
        // simply follows the little that is queued.
        if (lastStart_.isValid() && lastStart_.elapsed() < kRestartSpacingMs) {
            stream_->wake();
            break;
        }
        sink_->stop();
        startSink();
        break;
    case QAudio::IdleState:
        stream_->wake();
        break;
    case QAudio::StoppedState: // the first sound opens the stream
    case QAudio::SuspendedState:
        startSink();
        break;
    }
}

void QtSoundPlayer::startSink() {
    // The back end keeps the size the server granted last time and asks for that next time,
    // which the server shrinks again: so the size is asked for anew at every start.
    sink_->setBufferSize(format_.bytesForDuration(kBufferMs * 1000));
    sink_->start(stream_.get());
    lastStart_.start();
    if (sink_->error() != QAudio::NoError)
        outputLost("the audio output could not be opened");
}

} // namespace pellory
