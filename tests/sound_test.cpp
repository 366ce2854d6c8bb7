// What becomes of each sound request: the policy itself, the recording double that other tests
// use, and the real player on Qt Multimedia.

#include "platform/qt_sound_player.h"
#include "platform/sound_policy.h"
#include "support/recording_sound.h"

#include <QAudioDevice>
#include <QDir>
#include <QFile>
#include <QMediaDevices>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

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

// The real player. Where this machine has no audio output it must stay silent and never count a
// sound as playing, or every shared sound after the first would be dropped.
TEST_F(SoundFiles, RealPlayerReturnsAtOnceWithoutAnAudioOutput) {
    if (!QMediaDevices::audioOutputs().isEmpty())
        GTEST_SKIP() << "this machine has an audio output; the silent path is not taken";
    QtSoundPlayer player;
    EXPECT_FALSE(player.hasOutput());
    player.playEmbedded(1065);
    player.playFile(path("sounds/bell.wav"));
    player.playFile(path("sounds/gong.wav"));
    player.playEmbedded(99999);
    QTest::qWait(100);
    EXPECT_FALSE(player.somethingPlaying());
    EXPECT_FALSE(player.lastFailed());
}

class RealPlayer : public SoundFiles {
protected:
    void SetUp() override {
        SoundFiles::SetUp();
        if (QMediaDevices::audioOutputs().isEmpty())
            GTEST_SKIP() << "no audio output on this machine (QMediaDevices lists none); the real "
                            "backend cannot be tried here";
    }
};

TEST_F(RealPlayer, PlaysAnEmbeddedWaveToItsEnd) {
    QtSoundPlayer player;
    ASSERT_TRUE(player.hasOutput());
    player.playEmbedded(1064); // the dice, 0.56 s
    EXPECT_TRUE(player.somethingPlaying());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !player.somethingPlaying(); }, 5000))
        << "the wave did not come to an end";
    EXPECT_FALSE(player.lastFailed()) << "the embedded wave could not be played";
}

TEST_F(RealPlayer, AnEmbeddedWaveStopsALongerOne) {
    QtSoundPlayer player;
    player.playEmbedded(1065); // the session chime, 2.43 s
    QTest::qWait(200);
    player.playEmbedded(1066); // the card, 0.48 s
    // Had the chime gone on, something would still play well after the card has ended.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !player.somethingPlaying(); }, 1800));
    EXPECT_FALSE(player.lastFailed());
}

TEST_F(RealPlayer, AFileThatIsNoWaveIsNotHeardAndDoesNotHang) {
    QtSoundPlayer player;
    player.playFile(path("sounds/bell.wav")); // holds only "RIFF"
    EXPECT_TRUE(QTest::qWaitFor([&] { return !player.somethingPlaying(); }, 5000));
    EXPECT_TRUE(player.lastFailed());
    // Nothing stays behind to hold off the next sound.
    player.playEmbedded(1066);
    EXPECT_TRUE(player.somethingPlaying());
}

} // namespace
} // namespace pellory
