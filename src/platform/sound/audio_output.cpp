// SPDX-License-Identifier: GPL-3.0-or-later
#include "audio_output.h"

#include <QAudioDevice>
#include <QAudioSink>
#include <QMediaDevices>

#include <algorithm>

namespace pellory {
namespace {

// The audio back end explains on standard error why it found no server; the engine says it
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
constexpr int kRestartSpacingMs = 100;

} // namespace

AudioOutput::AudioOutput(std::function<void(const char* why)> lost) : lost_(std::move(lost)) {}

AudioOutput::~AudioOutput() {
    if (sink_)
        sink_->stop();
    sink_.reset();
    stream_.reset();
}

bool AudioOutput::open() {
    QAudioDevice device;
    {
        previousHandler = qInstallMessageHandler(withoutBackendChatter);
        device = QMediaDevices::defaultAudioOutput();
        qInstallMessageHandler(previousHandler);
    }
    if (device.isNull()) {
        lost_("no audio output found");
        return false;
    }
    // 16-bit samples at the device's own rate and up to two channels: no conversion in the
    // server, and all our sounds are mono or stereo.
    const QAudioFormat preferred = device.preferredFormat();
    format_.setSampleRate(preferred.sampleRate() > 0 ? preferred.sampleRate() : 44100);
    format_.setChannelCount(std::clamp(preferred.channelCount(), 1, 2));
    format_.setSampleFormat(QAudioFormat::Int16);
    if (!device.isFormatSupported(format_)) {
        lost_("the audio output takes no 16-bit sound");
        return false;
    }
    const int rate = format_.sampleRate();
    stream_ = std::make_unique<SoundStream>(format_.channelCount(),
                                            static_cast<std::size_t>(rate * kTailMs / 1000));
    sink_ = std::make_unique<QAudioSink>(device, format_);
    // A server that goes away mid-run stops the sink with an error: from then on, silence.
    connect(
        sink_.get(), &QAudioSink::stateChanged, this,
        [this](QAudio::State state) {
            if (state == QAudio::StoppedState && sink_ && sink_->error() != QAudio::NoError)
                lost_("the audio output failed");
        },
        Qt::QueuedConnection);
    return true;
}

std::chrono::milliseconds AudioOutput::held() const {
    if (!sink_)
        return std::chrono::milliseconds(0);
    return std::chrono::milliseconds(format_.durationForBytes(int(sink_->bufferSize())) / 1000);
}

void AudioOutput::wake() {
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

void AudioOutput::startSink() {
    // The back end keeps the size the server granted last time and asks for that next time,
    // which the server shrinks again: so the size is asked for anew at every start.
    sink_->setBufferSize(format_.bytesForDuration(kBufferMs * 1000));
    sink_->start(stream_.get());
    lastStart_.start();
    if (sink_->error() != QAudio::NoError)
        lost_("the audio output could not be opened");
}

} // namespace pellory
