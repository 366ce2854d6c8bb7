// SPDX-License-Identifier: GPL-3.0-or-later
#include "sound_stream.h"

#include <algorithm>
#include <cstring>

namespace pellory {

// Hands the mixer's sound to the sink as bytes, and after it a countdown of silence. Every read
// that renders sound sets the countdown to the full tail; later reads use it up and then return 0
// bytes. The same lock guards the mixer, the countdown and the time our sound was last taken.
SoundStream::SoundStream(int channels, std::size_t tailFrames)
    : mixer_(channels), channels_(channels), tailFrames_(tailFrames) {
    // Unbuffered, so that QIODevice does not read ahead: the mixer moves on only by what was asked
    // for.
    open(QIODevice::ReadOnly | QIODevice::Unbuffered);
}

std::size_t SoundStream::bytesPerFrame() const {
    return sizeof(std::int16_t) * static_cast<std::size_t>(channels_);
}

qint64 SoundStream::bytesAvailable() const {
    std::size_t frames = 0;
    {
        std::lock_guard lock(mutex_);
        const std::size_t left = mixer_.framesLeft();
        // The read that ends a sound starts its silence afresh.
        frames = left > 0 ? left + tailFrames_ : silence_;
    }
    return static_cast<qint64>(frames * bytesPerFrame()) + QIODevice::bytesAvailable();
}

qint64 SoundStream::readData(char* data, qint64 maxSize) {
    // Only whole frames are given: in stereo a frame is 4 bytes, so a request for 10 bytes gets 8.
    const std::size_t frames = static_cast<std::size_t>(maxSize) / bytesPerFrame();
    if (frames == 0)
        return 0;
    scratch_.resize(frames * static_cast<std::size_t>(channels_));
    std::size_t out = 0;
    {
        std::lock_guard lock(mutex_);
        // Asked before rendering, since this very read may take the last of our sound.
        const bool ours = mixer_.playing();
        if (mixer_.render(scratch_.data(), frames) > 0) {
            silence_ = tailFrames_;
            if (ours)
                lastVoiced_ = std::chrono::steady_clock::now();
            // The full block goes out even if the sound ends inside it; render() has zeroed the
            // rest.
            out = frames;
        } else {
            // scratch_ holds only zeros here, so the tail can be copied from it.
            out = std::min(frames, silence_);
            silence_ -= out;
        }
    }
    std::memcpy(data, scratch_.data(), out * bytesPerFrame());
    return static_cast<qint64>(out * bytesPerFrame());
}

bool SoundStream::voicedWithin(std::chrono::milliseconds span) const {
    std::lock_guard lock(mutex_);
    // The default time point means that none of our sound has been taken yet.
    return lastVoiced_ != std::chrono::steady_clock::time_point{} &&
           std::chrono::steady_clock::now() - lastVoiced_ < span;
}

} // namespace pellory
