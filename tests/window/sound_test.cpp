// SPDX-License-Identifier: GPL-3.0-or-later
// What becomes of each sound request: the policy itself, the recording double that other tests
// use, and our real engine, which plays into a PulseAudio server of the test's own.

#include "platform/sound/qt_sound_engine.h"
#include "platform/sound/sound_policy.h"
#include "platform/sound/sound_stream.h"
#include "support/pulse_server.h"
#include "support/recording_sound.h"
#include "support/sound_setup.h"
#include "support/wave_bytes.h"

#include <QAudioDevice>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMediaDevices>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <chrono>
#include <vector>

namespace pellory {
namespace {

using testing::RecordingSound;
using Request = RecordingSound::Request;

struct PolicyCase {
    const char* name;
    bool embedded;
    bool somethingPlaying;
    bool fileFound;
    SoundDecision expected;
};

TEST(SoundPolicy, DecidesEachRequestByWhatIsPlaying) {
    const std::vector<PolicyCase> cases = {
        {"wave, quiet", true, false, false, {false, SoundOutcome::Played}},
        {"wave over a sound", true, true, false, {true, SoundOutcome::Played}},
        {"file, quiet", false, false, true, {false, SoundOutcome::Played}},
        {"file over a sound", false, true, true, {false, SoundOutcome::Dropped}},
        {"missing file, quiet", false, false, false, {false, SoundOutcome::AlertInstead}},
        // Dropped before it is looked up: no alert either.
        {"missing file over a sound", false, true, false, {false, SoundOutcome::Dropped}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const SoundDecision decision = c.embedded
                                           ? SoundPolicy::forEmbedded(c.somethingPlaying)
                                           : SoundPolicy::forFile(c.somethingPlaying, c.fileFound);
        EXPECT_EQ(decision.stopPlaying, c.expected.stopPlaying);
        EXPECT_EQ(decision.outcome, c.expected.outcome);
    }
}

// The stream as a sink meets it that reads no more than bytesAvailable() announces: whatever
// plays must come out whole, its silence after it, and an idle stream must announce nothing.
struct StreamCase {
    const char* name;
    int channels;
    std::size_t ours;  // frames of the program's sound, 0 for none
    std::size_t alert; // frames of the alert, 0 for none
    std::size_t chunk; // the most the sink takes at a time, in frames
};

TEST(SoundStream, AnnouncesWhatItHoldsAndEndsQuiet) {
    constexpr std::size_t kTail = 30;
    const std::vector<StreamCase> cases = {
        {"mono sound", 1, 200, 0, 64},          {"stereo sound", 2, 200, 0, 64},
        {"alert alone", 2, 0, 120, 50},         {"alert outlasting the sound", 1, 50, 150, 40},
        {"sound in one read", 1, 100, 0, 1000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto channels = static_cast<std::size_t>(c.channels);
        const std::size_t bytesPerFrame = sizeof(std::int16_t) * channels;
        SoundStream stream(c.channels, kTail);
        EXPECT_EQ(stream.bytesAvailable(), 0) << "idle, it has nothing to give";

        auto sound = [&](std::size_t frames, std::int16_t level) {
            return std::make_shared<const PcmSound>(
                PcmSound{44100, c.channels, std::vector<std::int16_t>(frames * channels, level)});
        };
        stream.withMixer([&](SoundMixer& m) {
            if (c.ours > 0)
                m.play(sound(c.ours, 1000));
            if (c.alert > 0)
                m.playAlert(sound(c.alert, 100));
        });
        const std::size_t longest = std::max(c.ours, c.alert);
        EXPECT_EQ(stream.bytesAvailable(), static_cast<qint64>((longest + kTail) * bytesPerFrame));
        EXPECT_FALSE(stream.voicedWithin(std::chrono::hours(1))) << "nothing taken yet";

        std::vector<std::int16_t> heard;
        for (int reads = 0; reads < 1000; ++reads) {
            const qint64 ready = stream.bytesAvailable();
            ASSERT_EQ(ready % static_cast<qint64>(bytesPerFrame), 0) << "whole frames only";
            if (ready == 0)
                break;
            std::vector<char> buffer(
                std::min(static_cast<std::size_t>(ready), c.chunk * bytesPerFrame));
            const qint64 got = stream.read(buffer.data(), static_cast<qint64>(buffer.size()));
            ASSERT_EQ(got, static_cast<qint64>(buffer.size())) << "it gave less than it said";
            const auto* samples = reinterpret_cast<const std::int16_t*>(buffer.data());
            heard.insert(heard.end(), samples, samples + got / 2);
        }
        EXPECT_EQ(stream.bytesAvailable(), 0) << "after the silence it falls idle";
        ASSERT_GE(heard.size(), (longest + kTail) * channels);
        for (std::size_t i = 0; i < longest * channels; ++i) {
            const std::size_t frame = i / channels;
            const int expected = (frame < c.ours ? 1000 : 0) + (frame < c.alert ? 100 : 0);
            ASSERT_EQ(heard[i], expected) << "sample " << i;
        }
        for (std::size_t i = longest * channels; i < heard.size(); ++i)
            ASSERT_EQ(heard[i], 0) << "the tail is silence, sample " << i;

        // What the sink took of our sound is still heard while the output holds it; the alert
        // holds nothing off.
        EXPECT_EQ(stream.voicedWithin(std::chrono::hours(1)), c.ours > 0);
        EXPECT_FALSE(stream.voicedWithin(std::chrono::milliseconds(0)));

        char more[64];
        EXPECT_EQ(stream.read(more, sizeof more), 0) << "idle, a read gets nothing";
    }
}

// A working folder with a sounds folder in it, as the receiving side has.
class SoundFiles : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("sounds/folder.wav")));
        for (const QString& name :
             {QStringLiteral("sounds/bell.wav"), QString::fromUtf16(u"sounds/caf\u00E9.wav")}) {
            QFile file(dir.filePath(name));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("RIFF");
        }
    }
    Text path(const char* relative) const { return fromQt(dir.path()) + "/" + relative; }

    QTemporaryDir dir;
};

TEST_F(SoundFiles, FileIsFoundOnlyWhenItExistsAsAFile) {
    RecordingSound sound;
    const std::vector<std::pair<Text, bool>> cases = {
        {path("sounds/bell.wav"), true},
        {path("sounds/caf\xE9.wav"), true}, // a Windows-1252 name meets the desktop's UTF-8 one
        {path("sounds/gong.wav"), false},
        {path("sounds/folder.wav"), false},
        {path("sounds/"), false},
        {Text(), false},
    };
    for (const auto& [file, found] : cases) {
        SCOPED_TRACE(file);
        EXPECT_EQ(sound.fileExists(file), found);
    }
}

TEST_F(SoundFiles, AnEmbeddedWaveCutsOffWhatIsPlaying) {
    RecordingSound sound;
    sound.playFile(path("sounds/bell.wav"));
    sound.playEmbedded(1064);
    sound.playEmbedded(1066);
    EXPECT_EQ(sound.requests, (std::vector<Request>{
                                  {false, 0, path("sounds/bell.wav"), SoundOutcome::Played, true},
                                  {true, 1064, "", SoundOutcome::Played, true},
                                  {true, 1066, "", SoundOutcome::Played, false},
                              }));
    ASSERT_NE(sound.nowPlaying(), nullptr);
    EXPECT_EQ(sound.nowPlaying()->number, 1066);
}

TEST_F(SoundFiles, AFileSoundYieldsToAnySoundStillPlaying) {
    RecordingSound sound;
    sound.playEmbedded(1067);
    sound.playFile(path("sounds/bell.wav"));
    sound.playFile(path("sounds/gong.wav")); // missing, but dropped before that matters
    sound.finishPlaying();
    sound.playFile(path("sounds/bell.wav"));
    sound.playFile(path("sounds/bell.wav")); // the shared sound itself holds off the next
    EXPECT_EQ(sound.requests, (std::vector<Request>{
                                  {true, 1067, "", SoundOutcome::Played, false},
                                  {false, 0, path("sounds/bell.wav"), SoundOutcome::Dropped, false},
                                  {false, 0, path("sounds/gong.wav"), SoundOutcome::Dropped, false},
                                  {false, 0, path("sounds/bell.wav"), SoundOutcome::Played, false},
                                  {false, 0, path("sounds/bell.wav"), SoundOutcome::Dropped, false},
                              }));
}

TEST_F(SoundFiles, AMissingFilePlaysTheAlertInstead) {
    RecordingSound sound;
    sound.playFile(path("sounds/gong.wav"));
    sound.playFile(path("sounds/folder.wav"));
    sound.playFile(Text());
    EXPECT_EQ(sound.count(SoundOutcome::AlertInstead), 3u);
    // The alert is the desktop's sound, not ours: it holds nothing off.
    EXPECT_FALSE(sound.playing());
    sound.playFile(path("sounds/bell.wav"));
    EXPECT_EQ(sound.requests.back().outcome, SoundOutcome::Played);
}

// The real engine, on a null sink of a server of the test's own. Each test gets a player of its
// own with its own settings file; the server and Qt's connection to it last for the whole run.
class RealPlayer : public SoundFiles {
protected:
    static void SetUpTestSuite() {
        server_ = new testing::PulseServer;
        QString error;
        if (!server_->start(&error)) {
            serverError_ = error;
            return;
        }
        qputenv("PULSE_SERVER", server_->serverAddress().toLocal8Bit());
    }
    static void TearDownTestSuite() {
        delete server_;
        server_ = nullptr;
    }

    void SetUp() override {
        SoundFiles::SetUp();
        ASSERT_TRUE(serverError_.isEmpty()) << serverError_.toStdString();
        writeWave("sounds/short.wav", 0.3);
        writeWave("sounds/long.wav", 2.0);
        auto truncated = testing::waveBytes(shape(2.0));
        truncated.resize(truncated.size() / 2); // the header still declares all of it
        writeFile("sounds/truncated.wav", truncated);
        player = std::make_unique<QtSoundEngine>(testing::catalogueSoundSetup(settingsFile()));
        ASSERT_TRUE(player->hasOutput()) << "no output on the lab's server";
    }

    static testing::WaveShape shape(double seconds) {
        testing::WaveShape s;
        s.bits = 16;
        s.rate = 11025;
        for (int i = 0; i < static_cast<int>(seconds * s.rate); ++i)
            testing::put16(s.data, static_cast<std::uint16_t>(i % 50 < 25 ? 8000 : -8000));
        return s;
    }
    void writeWave(const char* name, double seconds) {
        writeFile(name, testing::waveBytes(shape(seconds)));
    }
    void writeFile(const char* name, const std::vector<std::uint8_t>& bytes) {
        QFile file(dir.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
    }
    QString settingsFile() const { return dir.filePath(QStringLiteral("pellory.ini")); }

    bool quietWithin(int ms) {
        return QTest::qWaitFor([&] { return !player->somethingPlaying(); }, ms);
    }
    // Waits for a file request to be loaded and decided.
    bool loadedWithin(int ms) {
        return QTest::qWaitFor(
            [&] { return player->nowPlaying() != 0 || !player->somethingPlaying(); }, ms);
    }

    std::unique_ptr<QtSoundEngine> player;
    static inline testing::PulseServer* server_ = nullptr;
    static inline QString serverError_;
};

TEST_F(RealPlayer, PlaysAnEmbeddedWaveToItsEnd) {
    QElapsedTimer clock;
    clock.start();
    player->playEmbedded(1064); // the dice, 0.56 s
    EXPECT_EQ(player->nowPlaying(), 1064);
    EXPECT_TRUE(quietWithin(3000)) << "the wave did not come to an end";
    EXPECT_GT(clock.elapsed(), 500) << "ended before the whole wave was played";
    // Rendered at the pace of the output, not held back: a stall would stretch it.
    EXPECT_LT(clock.elapsed(), 1000) << "the wave was not taken at the output's pace";
    // A number outside the catalogue is silently lost, and stops nothing.
    player->playEmbedded(99999);
    EXPECT_FALSE(player->somethingPlaying());
}

// The engine plays by number only the waves the program handed it, whatever their numbers.
TEST_F(RealPlayer, PlaysOnlyTheWavesItWasGiven) {
    writeFile("sounds/not-a-wave.wav", std::vector<std::uint8_t>(64, 'x'));
    SoundSetup setup{SettingsPlace::inFile(settingsFile()), {}};
    setup.waves.push_back({42, resources::pathOf(catalogue::kCardSound)});
    setup.waves.push_back({7, dir.filePath(QStringLiteral("sounds/not-a-wave.wav"))});
    setup.waves.push_back({8, dir.filePath(QStringLiteral("sounds/gone.wav"))});
    QtSoundEngine own(std::move(setup));
    ASSERT_TRUE(own.hasOutput());

    own.playEmbedded(42);
    EXPECT_EQ(own.nowPlaying(), 42);
    // A catalogue number it was not given cuts off what plays, as any wave does, and is lost.
    own.playEmbedded(catalogue::kCardSound);
    EXPECT_FALSE(own.somethingPlaying());
    for (int unplayable : {7, 8}) {
        own.playEmbedded(unplayable);
        EXPECT_FALSE(own.somethingPlaying()) << unplayable;
    }
    own.playEmbedded(42);
    EXPECT_EQ(own.nowPlaying(), 42) << "the good wave still plays after the bad ones";
    EXPECT_TRUE(QTest::qWaitFor([&] { return !own.somethingPlaying(); }, 2000));
}

// An idle program should not wake up: once a sound is over, the stream stops asking for more.
TEST_F(RealPlayer, AfterASoundTheStreamFallsIdle) {
    struct TimerCounter : QObject {
        int timers = 0;
        bool eventFilter(QObject*, QEvent* event) override {
            timers += event->type() == QEvent::Timer ? 1 : 0;
            return false;
        }
    } counter;
    player->playEmbedded(1066);
    ASSERT_TRUE(quietWithin(2000));
    QTest::qWait(500); // the silence after the sound, and the server's last requests
    QCoreApplication::instance()->installEventFilter(&counter);
    QTest::qWait(1000);
    QCoreApplication::instance()->removeEventFilter(&counter);
    EXPECT_EQ(counter.timers, 0);
    // And it wakes again for the next sound.
    player->playEmbedded(1064);
    EXPECT_TRUE(quietWithin(2000));
    EXPECT_FALSE(player->somethingPlaying());
}

TEST_F(RealPlayer, AnEmbeddedWaveCutsOffWhateverOfOursPlays) {
    player->playEmbedded(1065); // the session chime, 2.43 s
    QTest::qWait(200);
    QElapsedTimer clock;
    clock.start();
    player->playEmbedded(1066); // the card, 0.48 s
    EXPECT_EQ(player->nowPlaying(), 1066);
    EXPECT_TRUE(quietWithin(1500)) << "the chime went on under the card";
    EXPECT_LT(clock.elapsed(), 1200);

    // A file sound is cut off the same way.
    player->playFile(path("sounds/long.wav"));
    ASSERT_TRUE(loadedWithin(2000));
    EXPECT_EQ(player->nowPlaying(), QtSoundEngine::kFilePlaying);
    player->playEmbedded(1066);
    EXPECT_EQ(player->nowPlaying(), 1066);
    EXPECT_TRUE(quietWithin(1500));
}

TEST_F(RealPlayer, AFileSoundIsDroppedWhileASoundOfOursPlays) {
    player->playEmbedded(1064);
    player->playFile(path("sounds/short.wav"));
    EXPECT_EQ(player->lastOutcome(), SoundOutcome::Dropped);
    EXPECT_EQ(player->nowPlaying(), 1064);
    player->playFile(path("sounds/gong.wav")); // missing, but dropped before that matters
    EXPECT_EQ(player->lastOutcome(), SoundOutcome::Dropped);
    EXPECT_FALSE(player->alerting());
    ASSERT_TRUE(quietWithin(3000));

    // Once quiet, the file plays, and it holds off the next one itself, while it loads too.
    player->playFile(path("sounds/long.wav"));
    player->playFile(path("sounds/short.wav"));
    EXPECT_EQ(player->lastOutcome(), SoundOutcome::Dropped);
    ASSERT_TRUE(loadedWithin(2000));
    EXPECT_EQ(player->lastOutcome(), SoundOutcome::Played);
    EXPECT_EQ(player->nowPlaying(), QtSoundEngine::kFilePlaying);
    player->playFile(path("sounds/short.wav"));
    EXPECT_EQ(player->lastOutcome(), SoundOutcome::Dropped);
    EXPECT_TRUE(quietWithin(4000));
}

TEST_F(RealPlayer, AnEmbeddedWaveStopsAFileStillLoading) {
    player->playFile(path("sounds/long.wav"));
    player->playEmbedded(1066);
    // The load finishes in the background; its sound must not come after the card.
    EXPECT_TRUE(quietWithin(1500));
    QTest::qWait(300);
    EXPECT_EQ(player->nowPlaying(), 0);
}

struct AlertCase {
    const char* file;
    WaveError error;
};

TEST_F(RealPlayer, AFileThatIsMissingOrNoPlayableWavePlaysTheAlert) {
    const std::vector<AlertCase> cases = {
        {"sounds/gong.wav", WaveError::None},   // missing: not read at all
        {"sounds/folder.wav", WaveError::None}, // a folder
        {"sounds/bell.wav", WaveError::NotRiffWave},
        {"sounds/truncated.wav", WaveError::BadChunk},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        QElapsedTimer clock;
        clock.start();
        player->playFile(path(c.file));
        ASSERT_TRUE(QTest::qWaitFor([&] { return player->alerting(); }, 2000));
        EXPECT_LT(clock.elapsed(), 1000) << "the check took too long";
        EXPECT_EQ(player->lastOutcome(), SoundOutcome::AlertInstead);
        EXPECT_EQ(player->lastFileError(), c.error);
        // The alert is the desktop's, not ours: it holds nothing off.
        EXPECT_FALSE(player->somethingPlaying());
        player->playFile(path("sounds/short.wav"));
        ASSERT_TRUE(loadedWithin(2000));
        EXPECT_EQ(player->lastOutcome(), SoundOutcome::Played);
        ASSERT_TRUE(quietWithin(2000));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !player->alerting(); }, 2000));
    }
}

TEST_F(RealPlayer, MutedNothingPlaysAndTheSwitchIsRemembered) {
    EXPECT_FALSE(player->muted()) << "off at first";
    player->playEmbedded(1065);
    player->setMuted(true);
    EXPECT_FALSE(player->somethingPlaying()) << "muting stops what plays";
    player->playEmbedded(1066);
    player->playFile(path("sounds/short.wav"));
    player->playFile(path("sounds/gong.wav"));
    QTest::qWait(300);
    EXPECT_FALSE(player->somethingPlaying());
    EXPECT_FALSE(player->alerting());

    auto again = std::make_unique<QtSoundEngine>(testing::catalogueSoundSetup(settingsFile()));
    EXPECT_TRUE(again->muted()) << "the switch was not kept";
    again->setMuted(false);
    player.reset();
    EXPECT_FALSE(QtSoundEngine(testing::catalogueSoundSetup(settingsFile())).muted());
    again->playEmbedded(1066);
    EXPECT_EQ(again->nowPlaying(), 1066);
}

} // namespace
} // namespace pellory
