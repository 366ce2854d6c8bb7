// SPDX-License-Identifier: GPL-3.0-or-later
#include "wave_reader.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <system_error>

namespace pellory {
namespace {

// Turns the bytes of a RIFF wave file into 16-bit samples and converts samples to another rate and
// channel count. readWaveFile checks and reads a file, then passes its bytes to decodeWave, which
// walks the chunks and validates the format before it decodes a sample. Failures come back as a
// WaveError in the result. convertPcm is a separate step, run by the callers once decoding has
// succeeded. The small readers at the top do no bounds checks: their callers must have made sure
// the bytes are there.
std::uint32_t read32(std::span<const std::uint8_t> b, std::size_t at) {
    return static_cast<std::uint32_t>(b[at]) | static_cast<std::uint32_t>(b[at + 1]) << 8 |
           static_cast<std::uint32_t>(b[at + 2]) << 16 |
           static_cast<std::uint32_t>(b[at + 3]) << 24;
}

std::uint16_t read16(std::span<const std::uint8_t> b, std::size_t at) {
    return static_cast<std::uint16_t>(b[at] | b[at + 1] << 8);
}

bool tagAt(std::span<const std::uint8_t> b, std::size_t at, const char* tag) {
    return std::memcmp(b.data() + at, tag, 4) == 0;
}

struct Format {
    int tag = 0;
    int channels = 0;
    int rate = 0;
    int blockAlign = 0;
    int bits = 0;
};

constexpr int kPcm = 1;

} // namespace

WaveFile decodeWave(std::span<const std::uint8_t> bytes) {
    WaveFile result;
    // Drops any sound along with setting the error, so a failed result never carries samples.
    auto fail = [&result](WaveError error) {
        result.error = error;
        result.sound = {};
        return result;
    };
    if (bytes.size() > kMaxWaveFileBytes)
        return fail(WaveError::TooLarge);
    // The length is tested first, as both tags lie within the first 12 bytes.
    if (bytes.size() < 12 || !tagAt(bytes, 0, "RIFF") || !tagAt(bytes, 8, "WAVE"))
        return fail(WaveError::NotRiffWave);
    // The RIFF size counts from "WAVE" on; it may leave bytes unused at the end of the file, but
    // it may not claim more than the file holds.
    const std::uint64_t riffEnd = std::uint64_t{8} + read32(bytes, 4);
    // From here on riffEnd lies within the bytes, and the walk below relies on that. A 44-byte
    // file with 36 in its size field gives 8 + 36 = 44 and passes.
    if (riffEnd > bytes.size() || riffEnd < 12)
        return fail(WaveError::BadChunk);

    const Format* format = nullptr;
    Format fmt;
    std::span<const std::uint8_t> data;
    bool haveData = false;
    std::uint64_t at = 12;
    while (at < riffEnd) {
        // A chunk header, tag and size, takes 8 bytes; fewer left over cannot be one.
        if (riffEnd - at < 8)
            return fail(WaveError::BadChunk);
        const auto offset = static_cast<std::size_t>(at);
        const std::uint64_t size = read32(bytes, offset + 4);
        // Summed in 64 bits, so a size near the 32-bit limit cannot wrap round and pass the check
        // below.
        const std::uint64_t bodyEnd = at + 8 + size;
        if (bodyEnd > riffEnd)
            return fail(WaveError::BadChunk);
        const auto body = bytes.subspan(offset + 8, static_cast<std::size_t>(size));
        // The first chunk of each kind counts; repeats and unknown chunks are stepped over.
        if (tagAt(bytes, offset, "fmt ") && !format) {
            if (size < 16)
                return fail(WaveError::NoFormat);
            // The 16 bytes checked above cover these reads; bytes 8 to 11 of the body are not
            // used.
            fmt = {read16(body, 0), read16(body, 2), static_cast<int>(read32(body, 4)),
                   read16(body, 12), read16(body, 14)};
            format = &fmt;
        } else if (tagAt(bytes, offset, "data") && !haveData) {
            data = body;
            haveData = true;
        }
        // Chunks start on even offsets; the pad byte after an odd chunk may be missing at the
        // very end of the file.
        at = bodyEnd + (size % 2);
    }
    // Checked only after the walk, so the format may stand before or after the data.
    if (!format)
        return fail(WaveError::NoFormat);
    if (format->tag != kPcm)
        return fail(WaveError::NotPcm);
    // The block size must agree with the other fields, since it is the divisor below: 16-bit
    // stereo needs 2 * 16 / 8 = 4.
    const bool knownBits = format->bits == 8 || format->bits == 16;
    if (!knownBits || (format->channels != 1 && format->channels != 2) ||
        format->rate < kMinWaveRate || format->rate > kMaxWaveRate ||
        format->blockAlign != format->channels * format->bits / 8)
        return fail(WaveError::UnsupportedPcm);
    if (!haveData)
        return fail(WaveError::NoData);

    PcmSound& sound = result.sound;
    sound.rate = format->rate;
    sound.channels = format->channels;
    // A last, incomplete frame is left out.
    const std::size_t frames = data.size() / static_cast<std::size_t>(format->blockAlign);
    const std::size_t count = frames * static_cast<std::size_t>(format->channels);
    sound.samples.resize(count);
    // 8-bit samples are unsigned with silence at 128: 0 becomes -32768, 128 becomes 0 and 255
    // becomes 32512.
    if (format->bits == 8) {
        for (std::size_t i = 0; i < count; ++i)
            sound.samples[i] = static_cast<std::int16_t>((data[i] - 128) * 256);
    } else {
        // The cast restores the sign: the bytes FF FF read as 65535 and become -1.
        for (std::size_t i = 0; i < count; ++i)
            sound.samples[i] = static_cast<std::int16_t>(read16(data, 2 * i));
    }
    return result;
}

WaveFile readWaveFile(const std::filesystem::path& path) {
    WaveFile failed;
    std::error_code error;
    // The error_code forms report trouble here as Unreadable instead of throwing.
    if (!std::filesystem::is_regular_file(path, error)) {
        failed.error = WaveError::Unreadable;
        return failed;
    }
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    if (error) {
        failed.error = WaveError::Unreadable;
        return failed;
    }
    // Refused before the buffer is made, so the file's size cannot force a huge allocation.
    if (size > kMaxWaveFileBytes) {
        failed.error = WaveError::TooLarge;
        return failed;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        failed.error = WaveError::Unreadable;
        return failed;
    }
    // One byte more than measured: a file that grew meanwhile is not read beyond that.
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size) + 1);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Reaching the end of the file is expected, as one byte too many is asked for; it sets eof and
    // fail but not bad, so only bad() tells of a real read error.
    if (in.bad()) {
        failed.error = WaveError::Unreadable;
        return failed;
    }
    // Cut to what was really read. A file that grew past the limit still has one byte too many
    // here, and decodeWave refuses it.
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    return decodeWave(bytes);
}

// Resamples by linear interpolation: each output frame is placed on the input's time line and
// blended from the two input frames around it.
PcmSound convertPcm(const PcmSound& sound, int rate, int channels, std::size_t maxFrames) {
    PcmSound out;
    out.rate = rate;
    out.channels = channels;
    const std::size_t inFrames = sound.frames();
    // Leaves the result empty; without this, inFrames - 1 would wrap and the divisions by a rate
    // could be by zero.
    if (inFrames == 0 || rate <= 0 || channels <= 0 || sound.rate <= 0)
        return out;
    // One second at 22050 Hz becomes 48000 frames at 48000 Hz, unless maxFrames cuts it shorter.
    const std::size_t outFrames = std::min<std::size_t>(
        maxFrames, static_cast<std::size_t>(static_cast<double>(inFrames) * rate / sound.rate));
    out.samples.resize(outFrames * static_cast<std::size_t>(channels));
    // One input frame's value on channel c, mixing or copying channels as needed.
    auto sample = [&](std::size_t frame, int c) -> double {
        const std::int16_t* f = &sound.samples[frame * static_cast<std::size_t>(sound.channels)];
        if (sound.channels == channels)
            return f[c];
        if (sound.channels == 1)
            return f[0];
        double sum = 0;
        for (int i = 0; i < sound.channels; ++i)
            sum += f[i];
        // Down to mono the channels are averaged; otherwise channels are copied by index, the last
        // one repeated for those the input lacks.
        return channels == 1 ? sum / sound.channels : f[std::min(c, sound.channels - 1)];
    };
    // Input frames per output frame: from 22050 to 44100 Hz it is 0.5, so output frame 3 sits at
    // 1.5, half of frame 1 and half of frame 2.
    const double step = static_cast<double>(sound.rate) / rate;
    for (std::size_t i = 0; i < outFrames; ++i) {
        const double position = static_cast<double>(i) * step;
        const auto first = std::min(static_cast<std::size_t>(position), inFrames - 1);
        // Past the last input frame both neighbours are that frame, so its value is held.
        const std::size_t second = std::min(first + 1, inFrames - 1);
        const double weight = position - static_cast<double>(first);
        for (int c = 0; c < channels; ++c) {
            const double v = sample(first, c) * (1 - weight) + sample(second, c) * weight;
            out.samples[i * static_cast<std::size_t>(channels) + static_cast<std::size_t>(c)] =
                static_cast<std::int16_t>(std::clamp(v, -32768.0, 32767.0));
        }
    }
    return out;
}

} // namespace pellory
