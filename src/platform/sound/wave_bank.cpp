// SPDX-License-Identifier: GPL-3.0-or-later
#include "wave_bank.h"

#include <QFile>

#include <algorithm>
#include <cstdint>
#include <span>

namespace pellory {

// Decodes numbered waves and keeps them as shared, read-only sounds in one output format.
// decodeAll sets that format and fills the cache through find, which also serves later requests
// and decodes whatever is not cached. decodeAll must come first: until then the rate is 0 and a
// conversion yields no samples.
void WaveBank::decodeAll(int rate, int channels) {
    // Cached sounds fit only the format they were converted to; with the same format they are
    // kept.
    if (rate != rate_ || channels != channels_)
        decoded_.clear();
    rate_ = rate;
    channels_ = channels;
    for (const EmbeddedWave& wave : waves_)
        find(wave.number);
}

std::shared_ptr<const PcmSound> WaveBank::find(int number) {
    auto found = decoded_.find(number);
    if (found != decoded_.end())
        return found->second;
    const auto given = std::find_if(waves_.begin(), waves_.end(),
                                    [number](const EmbeddedWave& w) { return w.number == number; });
    if (given == waves_.end() || given->path.isEmpty())
        return nullptr; // a number the program did not give is silently lost
    QFile file(given->path);
    if (!file.open(QIODevice::ReadOnly))
        return nullptr;
    const QByteArray bytes = file.readAll();
    const WaveFile wave = decodeWave(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                               static_cast<std::size_t>(bytes.size())));
    if (wave.error != WaveError::None)
        return nullptr;
    // SIZE_MAX sets no limit on length, unlike the loader's file sounds.
    auto sound =
        std::make_shared<const PcmSound>(convertPcm(wave.sound, rate_, channels_, SIZE_MAX));
    // Only successes are stored, so a failed wave is read again when next asked for.
    decoded_.emplace(number, sound);
    return sound;
}

} // namespace pellory
