// SPDX-License-Identifier: GPL-3.0-or-later
#include "sound_mixer.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace pellory {

// Mixes two voices, the program's sound and the alert, into one block of 16-bit samples, and makes
// the alert's chime. Starting a voice replaces its sound and puts its position back to frame 0;
// each render moves both positions on until the voices run out. There is no lock here, so callers
// on different threads must take turns, as SoundStream makes them do.
void SoundMixer::play(std::shared_ptr<const PcmSound> sound) {
    ours_ = {std::move(sound), 0};
}

void SoundMixer::stop() {
    ours_ = {};
}

void SoundMixer::playAlert(std::shared_ptr<const PcmSound> sound) {
    alert_ = {std::move(sound), 0};
}

void SoundMixer::stopAll() {
    ours_ = {};
    alert_ = {};
}

std::size_t SoundMixer::render(std::int16_t* out, std::size_t frames) {
    const auto channels = static_cast<std::size_t>(channels_);
    // Cleared first because the voices are added into the block, and what neither reaches must be
    // silence.
    std::fill(out, out + frames * channels, std::int16_t{0});
    std::size_t rendered = 0;
    for (Voice* voice : {&ours_, &alert_}) {
        if (!voice->playing())
            continue;
        // playing() has just shown that frame is below frames(), so this subtraction cannot wrap.
        const std::size_t n = std::min(frames, voice->sound->frames() - voice->frame);
        const std::int16_t* from = voice->sound->samples.data() + voice->frame * channels;
        // The sum is taken as int, so it can pass the 16-bit range before it is clipped: 30000 +
        // 10000 gives 32767.
        for (std::size_t i = 0; i < n * channels; ++i)
            out[i] = static_cast<std::int16_t>(std::clamp(out[i] + from[i], -32768, 32767));
        voice->frame += n;
        rendered = std::max(rendered, n);
    }
    // The longer voice counts: with 100 frames left of one, 300 of the other and 256 asked for,
    // this is 256.
    return rendered;
}

PcmSound alertChime(int rate, int channels) {
    PcmSound chime;
    chime.rate = rate;
    chime.channels = channels;
    const double seconds = 0.32;
    const auto frames = static_cast<std::size_t>(seconds * rate);
    chime.samples.resize(frames * static_cast<std::size_t>(channels));
    for (std::size_t i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / rate;
        // Two notes a fourth apart, each with a soft start and an exponential fade.
        const bool second = t >= 0.12;
        const double start = second ? 0.12 : 0.0;
        const double frequency = second ? 880.0 : 660.0;
        const double local = t - start;
        // Each note rises over 4 ms, so it starts without a click, and falls to about 37 % every
        // 60 ms.
        const double envelope = std::min(1.0, local / 0.004) * std::exp(-local / 0.06);
        // The factor 0.45 keeps the peak below 14746, which leaves room for the program's sound
        // mixed beside it.
        const double v = 0.45 * envelope * std::sin(2 * std::numbers::pi * frequency * local);
        const auto s = static_cast<std::int16_t>(std::lround(v * 32767));
        for (int c = 0; c < channels; ++c)
            chime.samples[i * static_cast<std::size_t>(channels) + static_cast<std::size_t>(c)] = s;
    }
    return chime;
}

} // namespace pellory
