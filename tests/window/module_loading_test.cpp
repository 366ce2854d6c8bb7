// SPDX-License-Identifier: GPL-3.0-or-later
// The parts of the program that come as modules load only when needed: the sound engine, and Qt
// Multimedia with it, when sounds may come, so that start-up and the mute switch leave the process
// without any of it; the routers' libraries when a router is first looked for. Sound itself is
// tested by sound_test and the sound lab, the routers by the router lab; this test program links
// neither.

#include "platform/program_modules.h"
#include "platform/program_style.h"
#include "platform/sound/deferred_sound_player.h"
#include "platform/sound/sound_settings.h"
#include "resources/resources.h"
#include "router/router_finder.h"
#include "support/sound_setup.h"

#include <QApplication>
#include <QMainWindow>
#include <QMenuBar>
#include <QToolButton>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <vector>

#ifdef _WIN32
#include <windows.h>

#include <psapi.h>
#endif
#include <sstream>

namespace pellory {
namespace {

#ifdef _WIN32
// Windows names its libraries without "lib": libQt6Multimedia is Qt6Multimedia.dll.
bool mapped(const char* library) {
    QByteArray name(library);
    if (name.startsWith("lib"))
        name.remove(0, 3);
    std::vector<HMODULE> modules(1024);
    DWORD needed = 0;
    if (!K32EnumProcessModules(GetCurrentProcess(), modules.data(),
                               static_cast<DWORD>(modules.size() * sizeof(HMODULE)), &needed))
        return false;
    modules.resize(std::min<std::size_t>(modules.size(), needed / sizeof(HMODULE)));
    for (HMODULE module : modules) {
        char path[MAX_PATH] = {};
        if (GetModuleFileNameA(module, path, MAX_PATH) > 0 &&
            QByteArray(path).toLower().contains(name.toLower()))
            return true;
    }
    return false;
}
#else
bool mapped(const char* library) {
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        return false;
    return maps.readAll().contains(library);
}
#endif

// What comes into the process only with the router module: miniupnpc, which on Windows is built
// into the module itself.
#ifdef _WIN32
constexpr const char* kRouterLibrary = "pellory-router";
#else
constexpr const char* kRouterLibrary = "libminiupnpc";
#endif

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

    QTemporaryDir dir;
};

TEST_F(SoundLoading, LoadsTheEngineWhenASessionStartsAndNotBefore) {
    ASSERT_FALSE(mapped("libQt6Multimedia")) << "this test program must not link the engine";
    CapturedErrors errors;
    {
        // Where the program looks: beside the test program is beside the program.
        DeferredSoundPlayer player(DeferredSoundPlayer::programModulePaths(),
                                   testing::catalogueSoundSetup(settingsFile()));
        EXPECT_FALSE(player.muted());
        // Muted, a sound is no reason to load the engine, and the switch is kept without it.
        player.setMuted(true);
        player.playEmbedded(1064);
        player.playFile(fromQt(dir.filePath(QStringLiteral("missing.wav"))));
        EXPECT_TRUE(player.muted());
        EXPECT_TRUE(readMuted(SettingsPlace::inFile(settingsFile())));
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
        EXPECT_TRUE(readMuted(SettingsPlace::inFile(settingsFile())));
        player.setMuted(false);
        player.playEmbedded(1064); // no output: silent
    }
    EXPECT_FALSE(readMuted(SettingsPlace::inFile(settingsFile())));
#ifdef _WIN32
    // Windows keeps its sound devices whatever the test's environment says: nothing about
    // loading the engine, whether or not the engine found an output.
    EXPECT_EQ(errors.text().find("could not be loaded"), std::string::npos) << errors.text();
#else
    // Without a server: one line, from the engine, and none about loading it.
    EXPECT_EQ(errors.lines(), 1) << errors.text();
    EXPECT_NE(errors.text().find("no audio output found"), std::string::npos) << errors.text();
#endif
}

TEST_F(SoundLoading, WithoutItsEngineIsSilentAndSaysSoOnce) {
    CapturedErrors errors;
    writeMuted(SettingsPlace::inFile(settingsFile()), true);
    DeferredSoundPlayer player({dir.filePath(moduleFileName("pellory-sound"))},
                               testing::catalogueSoundSetup(settingsFile()));
    EXPECT_TRUE(player.muted()) << "the switch is read from the settings at start";
    player.setMuted(false);
    EXPECT_FALSE(readMuted(SettingsPlace::inFile(settingsFile())));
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
    EXPECT_TRUE(readMuted(SettingsPlace::inFile(settingsFile())));
}

// The first window's pictures are read by their own formats' readers, the window icon comes
// decoded, and the menu bar's overflow icon is made when drawn: no image plugin is loaded.
TEST(ImagePlugins, TheFirstWindowLoadsNone) {
    ASSERT_FALSE(mapped("libqgif")) << "something before this test read a picture";
    auto* style = new ProgramStyle;
    QApplication::setStyle(style);
    {
        QMainWindow window;
        window.setWindowIcon(resources::icon(1068));
        window.menuBar()->addMenu(QStringLiteral("&File"));
        EXPECT_FALSE(resources::glyph(QStringLiteral("connect")).isNull());
        EXPECT_FALSE(resources::bitmap(1052).isNull());
        EXPECT_EQ(resources::icon(1068).availableSizes().size(), 7);
        for (const char* plugin : {"libqgif", "libqjpeg", "libqico"})
            EXPECT_FALSE(mapped(plugin)) << plugin;

        // Drawn, the overflow icon is the desktop style's own.
        const auto buttons = window.menuBar()->findChildren<QToolButton*>();
        ASSERT_EQ(buttons.size(), 1);
        const QIcon overflow = buttons.front()->icon();
        const QIcon own =
            style->baseStyle()->standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton);
        ASSERT_FALSE(overflow.isNull());
        EXPECT_EQ(overflow.pixmap(16, 16).toImage(), own.pixmap(16, 16).toImage());
    }
    QApplication::setStyle(QStringLiteral("fusion"));
}

// Looking for a router with the real module would ask the network this test runs on: only its
// absence is tried here.
TEST(RouterLoading, WithoutItsModuleNoRouterAnswersAndItSaysSoOnce) {
    CapturedErrors errors;
    QTemporaryDir dir;
    router::ModuleRouterFinder finder({dir.filePath(moduleFileName("pellory-router"))});
    // This computer's address needs no module.
    (void)finder.localAddress();
    EXPECT_FALSE(mapped(kRouterLibrary));
    EXPECT_EQ(errors.lines(), 0);
    EXPECT_EQ(finder.find(), nullptr);
    EXPECT_EQ(finder.find(), nullptr);
    EXPECT_FALSE(mapped(kRouterLibrary));
    EXPECT_EQ(errors.lines(), 1) << errors.text();
    EXPECT_NE(errors.text().find("router module could not be loaded"), std::string::npos)
        << errors.text();
}

// The test programs lie beside the program in the build tree, so they look where it looks.
TEST(ModuleLoading, TheProgramFindsItsModulesBesideItInTheBuildTree) {
    for (const QStringList& paths : {DeferredSoundPlayer::programModulePaths(),
                                     router::ModuleRouterFinder::programModulePaths()}) {
#ifdef _WIN32
        // Only beside the program, where the installer puts it.
        ASSERT_EQ(paths.size(), 1);
        EXPECT_TRUE(QFile::exists(paths[0]));
        EXPECT_EQ(QFileInfo(paths[0]).dir(), QDir(qEnvironmentVariable("PELLORY_BUILD_DIR")));
        continue;
#endif
        ASSERT_EQ(paths.size(), 2);
        SCOPED_TRACE(paths.join(u' ').toStdString());
        // First where the install rules put it, which is not in the build tree.
        EXPECT_FALSE(QFile::exists(paths[0]));
        EXPECT_TRUE(paths[0].contains(QStringLiteral("/lib")));
        EXPECT_TRUE(QFile::exists(paths[1]));
        EXPECT_EQ(QFileInfo(paths[1]).dir(), QDir(qEnvironmentVariable("PELLORY_BUILD_DIR")));
    }
}

} // namespace
} // namespace pellory
