// The program's sound player loads its engine, and Qt Multimedia with it, only when sounds may
// come: start-up and the mute switch leave the process without any of it. Sound itself is tested
// by sound_test and the sound lab; this program does not link the engine.

#include "platform/deferred_sound_player.h"
#include "platform/sound_settings.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <sstream>

namespace pellory {
namespace {

bool mapped(const char* library) {
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        return false;
    return maps.readAll().contains(library);
}

// What the player writes on standard error while it lives in a test.
class CapturedErrors {
public:
    CapturedErrors() : previous_(std::cerr.rdbuf(text_.rdbuf())) {}
    ~CapturedErrors() { std::cerr.rdbuf(previous_); }
    std::string text() const { return text_.str(); }
    long lines() const {
        const std::string all = text();
        return std::count(all.begin(), all.end(), '\n');
    }

private:
    std::ostringstream text_;
    std::streambuf* previous_;
};

class SoundLoading : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        // An audio server that is not there: the engine, once loaded, finds no output.
        qputenv("PULSE_SERVER", dir.filePath(QStringLiteral("no-server")).toLocal8Bit());
    }
    QString settingsFile() const { return dir.filePath(QStringLiteral("pellory.ini")); }
    static QString builtModule() {
        return QDir(qEnvironmentVariable("PELLORY_BUILD_DIR"))
            .filePath(QStringLiteral("pellory-sound.so"));
    }

    QTemporaryDir dir;
};

TEST_F(SoundLoading, LoadsTheEngineWhenASessionStartsAndNotBefore) {
    ASSERT_TRUE(QFile::exists(builtModule())) << builtModule().toStdString();
    ASSERT_FALSE(mapped("libQt6Multimedia")) << "this test program must not link the engine";
    CapturedErrors errors;
    {
        // A place where it is not comes first, as the installed place does in the build tree.
        DeferredSoundPlayer player(
            {dir.filePath(QStringLiteral("lib/pellory-sound.so")), builtModule()}, settingsFile());
        EXPECT_FALSE(player.muted());
        // Muted, a sound is no reason to load the engine, and the switch is kept without it.
        player.setMuted(true);
        player.playEmbedded(1064);
        player.playFile(fromQt(dir.filePath(QStringLiteral("missing.wav"))));
        EXPECT_TRUE(player.muted());
        EXPECT_TRUE(readMuted(settingsFile()));
        EXPECT_FALSE(player.loaded());
        EXPECT_FALSE(mapped("libQt6Multimedia"));
        EXPECT_FALSE(mapped("libpulse"));

        player.setMuted(false);
        player.prepare();
        ASSERT_TRUE(player.loaded());
        EXPECT_TRUE(mapped("libQt6Multimedia"));
        // From now on the engine keeps the switch, in the same settings.
        EXPECT_FALSE(player.muted());
        player.setMuted(true);
        EXPECT_TRUE(readMuted(settingsFile()));
        player.setMuted(false);
        player.playEmbedded(1064); // no output: silent
    }
    EXPECT_FALSE(readMuted(settingsFile()));
    // Without a server: one line, from the engine, and none about loading it.
    EXPECT_EQ(errors.lines(), 1) << errors.text();
    EXPECT_NE(errors.text().find("no audio output found"), std::string::npos) << errors.text();
}

TEST_F(SoundLoading, WithoutItsEngineIsSilentAndSaysSoOnce) {
    CapturedErrors errors;
    writeMuted(settingsFile(), true);
    DeferredSoundPlayer player({dir.filePath(QStringLiteral("pellory-sound.so"))}, settingsFile());
    EXPECT_TRUE(player.muted()) << "the switch is read from the settings at start";
    player.setMuted(false);
    EXPECT_FALSE(readMuted(settingsFile()));
    player.prepare();
    player.playEmbedded(1064);
    player.playFile(fromQt(dir.filePath(QStringLiteral("missing.wav")))); // the bell
    player.prepare();
    EXPECT_FALSE(player.loaded());
    EXPECT_EQ(errors.lines(), 1) << errors.text();
    EXPECT_NE(errors.text().find("sound engine could not be loaded"), std::string::npos)
        << errors.text();
    EXPECT_NE(errors.text().find("sounds are off"), std::string::npos) << errors.text();
    // The switch still works and is still kept.
    player.setMuted(true);
    EXPECT_TRUE(player.muted());
    EXPECT_TRUE(readMuted(settingsFile()));
}

} // namespace
} // namespace pellory
