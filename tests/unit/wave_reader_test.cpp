// SPDX-License-Identifier: GPL-3.0-or-later
// Our wave reader and what the output stream plays: good and bad files made by the test, the
// conversion to the stream's format, and the mixing of the program's sound with the alert.

#include "platform/sound/sound_mixer.h"
#include "platform/sound/wave_reader.h"
#include "support/wave_bytes.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace pellory {
namespace {

using testing::waveBytes;
using testing::WaveShape;

std::vector<std::uint8_t> bytes16(std::initializer_list<std::int16_t> samples) {
    std::vector<std::uint8_t> out;
    for (std::int16_t s : samples)
        testing::put16(out, static_cast<std::uint16_t>(s));
    return out;
}

struct GoodCase {
    const char* name;
    WaveShape shape;
    int channels;
    std::vector<std::int16_t> samples; // as decoded
};

TEST(WaveReader, DecodesPcmOfEachKind) {
    WaveShape eightMono;
    eightMono.data = {0x80, 0xFF, 0x00, 0x90};
    WaveShape sixteenStereo;
    sixteenStereo.channels = 2;
    sixteenStereo.bits = 16;
    sixteenStereo.rate = 44100;
    sixteenStereo.data = bytes16({1, -1, 32767, -32768});
    WaveShape eightStereoOddRate = eightMono;
    eightStereoOddRate.channels = 2;
    eightStereoOddRate.rate = 7919;
    WaveShape sixteenMonoHalfFrame;
    sixteenMonoHalfFrame.bits = 16;
    sixteenMonoHalfFrame.rate = 96000;
    sixteenMonoHalfFrame.data = bytes16({300, -300});
    sixteenMonoHalfFrame.data.push_back(0x12); // half a sample at the end: left out
    WaveShape withOtherChunks = eightMono;
    withOtherChunks.extraChunkBefore = "LIST";
    withOtherChunks.formatSize = 18; // the extended format header with its zero extra size
    WaveShape riffShorterThanFile = eightMono;
    WaveShape emptyData = eightMono;
    emptyData.data.clear();

    const std::vector<GoodCase> cases = {
        {"8-bit mono", eightMono, 1, {0, 32512, -32768, 4096}},
        {"16-bit stereo", sixteenStereo, 2, {1, -1, 32767, -32768}},
        {"8-bit stereo at an odd rate", eightStereoOddRate, 2, {0, 32512, -32768, 4096}},
        {"16-bit mono, a half sample at the end", sixteenMonoHalfFrame, 1, {300, -300}},
        {"a LIST chunk and a long fmt chunk", withOtherChunks, 1, {0, 32512, -32768, 4096}},
        {"no sound at all", emptyData, 1, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const WaveFile wave = decodeWave(waveBytes(c.shape));
        ASSERT_EQ(wave.error, WaveError::None);
        EXPECT_EQ(wave.sound.rate, static_cast<int>(c.shape.rate));
        EXPECT_EQ(wave.sound.channels, c.channels);
        EXPECT_EQ(wave.sound.samples, c.samples);
    }
    // Bytes after the RIFF chunk are no part of the wave, and do no harm.
    auto padded = waveBytes(eightMono);
    padded.insert(padded.end(), 100, 0xAA);
    EXPECT_EQ(decodeWave(padded).error, WaveError::None);
}

// The bytes with the 32-bit field at `offset` set to `value`.
std::vector<std::uint8_t> patched(std::vector<std::uint8_t> bytes, std::size_t offset,
                                  std::uint32_t value) {
    for (int i = 0; i < 4; ++i)
        bytes[offset + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (8 * i));
    return bytes;
}

struct BadCase {
    const char* name;
    std::vector<std::uint8_t> bytes;
    WaveError expected;
};

TEST(WaveReader, RejectsEveryFileThatFailsACheck) {
    WaveShape good;
    good.data = std::vector<std::uint8_t>(1000, 0x80);
    auto with = [&good](auto change) {
        WaveShape s = good;
        change(s);
        return waveBytes(s);
    };
    // After the last whole chunk, four bytes of a next one that the RIFF size counts in.
    auto halfHeader = waveBytes(good);
    halfHeader.insert(halfHeader.end(), {'L', 'I', 'S', 'T'});
    halfHeader = patched(halfHeader, 4, static_cast<std::uint32_t>(halfHeader.size() - 8));
    // The damaged file of the hostile partner: a header that declares more data than follows.
    const auto truncated = [&] {
        auto b = waveBytes(good);
        b.resize(b.size() - 400);
        return b;
    }();

    const std::vector<BadCase> cases = {
        {"empty", {}, WaveError::NotRiffWave},
        {"only RIFF", {'R', 'I', 'F', 'F'}, WaveError::NotRiffWave},
        {"data cut short, sizes as before", truncated, WaveError::BadChunk},
        {"data size beyond the file", with([](WaveShape& s) {
             s.dataSizeField = 5000;
             s.riffSizeField = 4 + 24 + 8 + 1000;
         }),
         WaveError::BadChunk},
        {"data size 4 GiB", with([](WaveShape& s) { s.dataSizeField = 0xFFFFFFFF; }),
         WaveError::BadChunk},
        {"RIFF size beyond the file", with([](WaveShape& s) { s.riffSizeField = 100000; }),
         WaveError::BadChunk},
        {"RIFF size 4 GiB", with([](WaveShape& s) { s.riffSizeField = 0xFFFFFFFF; }),
         WaveError::BadChunk},
        {"fmt size beyond the file",
         patched(with([](WaveShape& s) { s.withData = false; }), 16, 1000), WaveError::BadChunk},
        {"a chunk header cut in half", halfHeader, WaveError::BadChunk},
        {"not WAVE", patched(waveBytes(good), 8, 0x20495641 /* "AVI " */), WaveError::NotRiffWave},
        {"no fmt chunk", with([](WaveShape& s) { s.withFormat = false; }), WaveError::NoFormat},
        {"fmt chunk too short", with([](WaveShape& s) { s.formatSize = 14; }), WaveError::NoFormat},
        {"no data chunk", with([](WaveShape& s) { s.withData = false; }), WaveError::NoData},
        {"IEEE float", with([](WaveShape& s) {
             s.formatTag = 3;
             s.bits = 32;
         }),
         WaveError::NotPcm},
        {"ADPCM", with([](WaveShape& s) { s.formatTag = 2; }), WaveError::NotPcm},
        {"extensible", with([](WaveShape& s) { s.formatTag = 0xFFFE; }), WaveError::NotPcm},
        {"24-bit", with([](WaveShape& s) { s.bits = 24; }), WaveError::UnsupportedPcm},
        {"three channels", with([](WaveShape& s) { s.channels = 3; }), WaveError::UnsupportedPcm},
        {"no channels", with([](WaveShape& s) { s.channels = 0; }), WaveError::UnsupportedPcm},
        {"rate 0", with([](WaveShape& s) { s.rate = 0; }), WaveError::UnsupportedPcm},
        {"rate 4 GHz", with([](WaveShape& s) { s.rate = 0xFFFFFFF0; }), WaveError::UnsupportedPcm},
        {"frame size that does not fit the format", with([](WaveShape& s) { s.blockAlign = 4; }),
         WaveError::UnsupportedPcm},
        {"frame size 0", with([](WaveShape& s) { s.blockAlign = 0; }), WaveError::UnsupportedPcm},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(decodeWave(c.bytes).error, c.expected);
    }
}

TEST(WaveReader, CapsTheFileSize) {
    WaveShape big;
    big.bits = 16;
    big.data = std::vector<std::uint8_t>(kMaxWaveFileBytes, 0);
    EXPECT_EQ(decodeWave(waveBytes(big)).error, WaveError::TooLarge);
    big.data.resize(kMaxWaveFileBytes - 44);
    EXPECT_EQ(decodeWave(waveBytes(big)).error, WaveError::None) << "exactly at the cap";

    // From disk, a file over the cap is refused by its size, before it is read: a sparse file
    // of 1.5 GiB costs nothing to make.
    QTemporaryDir dir;
    const std::filesystem::path huge = dir.filePath(QStringLiteral("huge.wav")).toStdString();
    {
        std::ofstream out(huge, std::ios::binary);
        const auto header = waveBytes(WaveShape{});
        out.write(reinterpret_cast<const char*>(header.data()),
                  static_cast<std::streamsize>(header.size()));
    }
    std::filesystem::resize_file(huge, std::uintmax_t{3} << 29);
    EXPECT_EQ(readWaveFile(huge).error, WaveError::TooLarge);
}

TEST(WaveReader, ReadsFilesAndRefusesWhatIsNoFile) {
    QTemporaryDir dir;
    const std::filesystem::path root = dir.path().toStdString();
    WaveShape shape;
    shape.data = {0x80, 0xC0};
    const auto bytes = waveBytes(shape);
    std::ofstream(root / "bell.wav", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    std::filesystem::create_directory(root / "folder.wav");

    const WaveFile bell = readWaveFile(root / "bell.wav");
    EXPECT_EQ(bell.error, WaveError::None);
    EXPECT_EQ(bell.sound.samples, (std::vector<std::int16_t>{0, 16384}));
    EXPECT_EQ(readWaveFile(root / "gong.wav").error, WaveError::Unreadable);
    EXPECT_EQ(readWaveFile(root / "folder.wav").error, WaveError::Unreadable);
}

TEST(WaveConversion, ReachesTheStreamFormat) {
    PcmSound mono{22050, 1, {0, 1000, 2000, -2000}};
    const PcmSound up = convertPcm(mono, 44100, 2, SIZE_MAX);
    EXPECT_EQ(up.rate, 44100);
    EXPECT_EQ(up.channels, 2);
    ASSERT_EQ(up.frames(), 8u);
    // Every second frame lies halfway between two of the original; both sides the same.
    EXPECT_EQ(up.samples, (std::vector<std::int16_t>{0, 0, 500, 500, 1000, 1000, 1500, 1500, 2000,
                                                     2000, 0, 0, -2000, -2000, -2000, -2000}));

    PcmSound stereo{48000, 2, {100, 300, -100, -300, 32767, 32767}};
    const PcmSound down = convertPcm(stereo, 48000, 1, SIZE_MAX);
    EXPECT_EQ(down.samples, (std::vector<std::int16_t>{200, -200, 32767}));

    // An odd ratio keeps the length in time.
    PcmSound second{7919, 1, std::vector<std::int16_t>(7919, 5)};
    const PcmSound resampled = convertPcm(second, 44100, 2, SIZE_MAX);
    EXPECT_NEAR(resampled.seconds(), 1.0, 0.001);

    // The bound cuts a long sound short instead of filling the memory.
    PcmSound longOne{8000, 1, std::vector<std::int16_t>(8000 * 10, 1)};
    EXPECT_EQ(convertPcm(longOne, 48000, 2, 48000).frames(), 48000u);
}

std::shared_ptr<const PcmSound> constant(std::int16_t value, std::size_t frames) {
    return std::make_shared<const PcmSound>(
        PcmSound{44100, 2, std::vector<std::int16_t>(frames * 2, value)});
}

TEST(SoundMixer, PlaysOneSoundOfOursBesideTheAlert) {
    SoundMixer mixer(2);
    std::vector<std::int16_t> out(2 * 10);
    EXPECT_EQ(mixer.render(out.data(), 10), 0u) << "nothing plays at first";

    mixer.play(constant(100, 4));
    mixer.play(constant(7, 6)); // replaces the first: only it is heard
    EXPECT_TRUE(mixer.playing());
    EXPECT_EQ(mixer.render(out.data(), 4), 4u);
    EXPECT_EQ(out[0], 7);
    EXPECT_EQ(out[7], 7);

    // The alert plays beside ours, summed; what overflows is clipped, not wrapped.
    mixer.playAlert(constant(32000, 3));
    EXPECT_EQ(mixer.render(out.data(), 10), 3u);
    EXPECT_EQ(out[0], 32007);
    mixer.play(constant(1000, 5));
    mixer.playAlert(constant(32000, 5));
    mixer.render(out.data(), 1);
    EXPECT_EQ(out[0], 32767);
    EXPECT_EQ(out[1], 32767);

    // Stopping ours leaves the alert; the rest of the request is silence.
    mixer.stop();
    EXPECT_FALSE(mixer.playing());
    EXPECT_TRUE(mixer.alerting());
    EXPECT_EQ(mixer.render(out.data(), 10), 4u);
    EXPECT_EQ(out[0], 32000);
    EXPECT_EQ(out[4 * 2], 0);
    EXPECT_EQ(out[9 * 2 + 1], 0);
    EXPECT_FALSE(mixer.alerting());
    EXPECT_EQ(mixer.render(out.data(), 10), 0u);
}

TEST(SoundMixer, AlertChimeIsShortAndAudible) {
    const PcmSound chime = alertChime(44100, 2);
    EXPECT_EQ(chime.channels, 2);
    EXPECT_GT(chime.seconds(), 0.1);
    EXPECT_LT(chime.seconds(), 0.5);
    const auto loudest = *std::max_element(chime.samples.begin(), chime.samples.end());
    EXPECT_GT(loudest, 8000);
}

} // namespace
} // namespace pellory
