// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The desktop's audio output as the engine uses it: one QAudioSink, opened at the first sound and
// kept open, pulling from our stream. Setting it up starts the multimedia back end; a server that
// fails or goes away is reported, and from then on the engine stays silent.

#include "sound_stream.h"

#include <QAudioFormat>
#include <QElapsedTimer>
#include <QObject>

#include <chrono>
#include <functional>
#include <memory>

class QAudioSink;

namespace pellory {

class AudioOutput final : public QObject {
public:
    // `lost` hears why the output stopped working (after open() succeeded, or in its place).
    explicit AudioOutput(std::function<void(const char* why)> lost);
    ~AudioOutput() override;

    // Finds the desktop's output and sets up the stream for it: 16-bit samples at the device's own
    // rate, one or two channels. False, with `lost` told why, when there is none to play on.
    bool open();

    // Only after open() succeeded.
    const QAudioFormat& format() const { return format_; }
    SoundStream& stream() const { return *stream_; }
    // Whether open() succeeded; the sink may have been lost since.
    bool isOpen() const { return stream_ != nullptr; }
    // How long the sound the sink has taken lasts at most before it is heard: its buffer as the
    // back end has it (Windows keeps all it was asked for, the desktop servers often less).
    std::chrono::milliseconds held() const;

    // There is new sound in the stream: the first opens the sink, and a sound that follows soon
    // plays at once rather than behind what the server still holds.
    void wake();

private:
    void startSink();

    std::function<void(const char*)> lost_;
    QAudioFormat format_;
    std::unique_ptr<SoundStream> stream_;
    std::unique_ptr<QAudioSink> sink_;
    QElapsedTimer lastStart_; // of the sink
};

} // namespace pellory
