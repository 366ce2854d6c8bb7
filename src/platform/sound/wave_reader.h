// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Our own reader of RIFF WAVE files, so that a file a partner names is checked before anything
// is played: the chunks must be well formed, the sound data must lie within the file, the sound
// must be plain PCM (8 or 16 bits, mono or stereo) and the file no larger than a cap. Whatever
// fails is treated by the player like a missing file.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

namespace pellory {

// Interleaved 16-bit samples: frames of `channels` samples each.
struct PcmSound {
    int rate = 0;
    int channels = 0;
    std::vector<std::int16_t> samples;

    std::size_t frames() const { return channels > 0 ? samples.size() / channels : 0; }
    double seconds() const { return rate > 0 ? static_cast<double>(frames()) / rate : 0.0; }
};

enum class WaveError {
    None,
    Unreadable,     // not there, a folder, or a read error
    TooLarge,       // over kMaxWaveFileBytes
    NotRiffWave,    // no "RIFF" ... "WAVE" header
    BadChunk,       // a chunk header or size that runs past the end of the file
    NoFormat,       // no fmt chunk, or one too short
    NotPcm,         // compressed or floating-point data
    UnsupportedPcm, // not 8 or 16 bits, not mono or stereo, a rate out of range, a bad frame size
    NoData,         // no data chunk
};

struct WaveFile {
    WaveError error = WaveError::None;
    PcmSound sound; // meaningful only without error
};

// A shared sound is a short effect; the cap keeps a named file from filling the memory.
inline constexpr std::size_t kMaxWaveFileBytes = std::size_t{16} << 20;
// Sample rates accepted from a file: what real wave files use, and no rate that would make the
// conversion to the stream's rate blow one second up into hours.
inline constexpr int kMinWaveRate = 1000;
inline constexpr int kMaxWaveRate = 384000;

// Checks and decodes a whole file held in memory.
WaveFile decodeWave(std::span<const std::uint8_t> bytes);

// Reads and decodes a file: its size is checked before it is read, and no more than the cap is
// ever read, whatever the file does meanwhile.
WaveFile readWaveFile(const std::filesystem::path& path);

// The same sound at another rate and channel count: linear interpolation between frames, mono
// copied to both sides, stereo mixed down to mono. `maxFrames` bounds the result, cutting the
// sound short if it would be longer.
PcmSound convertPcm(const PcmSound& sound, int rate, int channels, std::size_t maxFrames);

} // namespace pellory
