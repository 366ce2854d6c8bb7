// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The device the audio sink pulls from: it renders the mixer's voices on demand. After a sound it
// goes on with a little silence, so that the sound's end is pushed out of the server's buffer,
// then reports nothing more: the sink then stops asking until wake() says there is sound again,
// so an idle program does not wake up.

#include "sound_mixer.h"

#include <QIODevice>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

namespace pellory {

class SoundStream final : public QIODevice {
public:
    // `channels` per frame, as the mixer's sounds; `tailFrames` of silence after each sound.
    SoundStream(int channels, std::size_t tailFrames);

    // The player and the sink both use the mixer; the lock keeps that safe whichever thread a
    // back end pulls from.
    template <typename F> auto withMixer(F&& f) {
        std::lock_guard lock(mutex_);
        return f(mixer_);
    }
    void wake() { emit readyRead(); }
    // Whether the sink took some of our sound (not the alert's) within the last `span`: what it
    // took is still heard for as long as the output holds it, after the mixer has run dry.
    bool voicedWithin(std::chrono::milliseconds span) const;
    bool isSequential() const override { return true; }
    // A stream without end: at the end of one sound the sink waits for the next.
    bool atEnd() const override { return false; }
    // What can be read now without waiting: the sound left and the silence after it. Some back
    // ends read no more than this, so it must not say nothing while there is sound.
    qint64 bytesAvailable() const override;

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    std::size_t bytesPerFrame() const;

    mutable std::mutex mutex_;
    SoundMixer mixer_;
    int channels_;
    std::size_t tailFrames_;
    std::size_t silence_ = 0;
    std::chrono::steady_clock::time_point lastVoiced_{};
    std::vector<std::int16_t> scratch_;
};

} // namespace pellory
