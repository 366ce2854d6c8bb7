// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The program's sound player. The engine (qt_sound_engine.h), and with it Qt Multimedia and the
// audio server's client libraries, lives in a module of its own that is loaded at the first need:
// when a session starts (prepare) or at the first sound. Start-up neither loads nor sets up any
// of it. Until then the mute switch is kept here, in the same settings the engine reads.
//
// The module is looked for only at the places given (see program_modules.h). Where it cannot be
// loaded the program is silent, as without an audio output:
// one line on standard error says so, and a missing sound file rings the desktop's bell.

#include "sound_engine.h"

#include <QString>
#include <QStringList>

#include <memory>

namespace pellory {

class DeferredSoundPlayer final : public SoundPlayer, public MuteSwitch {
public:
    // `modulePaths`: the engine's module, tried in order. `setup`: what the engine is made
    // with, its mute switch's place read here as well.
    DeferredSoundPlayer(QStringList modulePaths, SoundSetup setup);
    ~DeferredSoundPlayer() override;

    void playEmbedded(int number) override;
    void playFile(const Text& path) override;
    void prepare() override;
    void setMuted(bool muted) override;
    bool muted() const override;

    // Whether the engine has been loaded and made.
    bool loaded() const { return engine_ != nullptr; }

    // Where the program's engine is (see program_modules.h).
    static QStringList programModulePaths();

private:
    SoundEngine* engine();

    QStringList modulePaths_;
    SoundSetup setup_;
    bool muted_ = false;
    bool failed_ = false;
    std::unique_ptr<SoundEngine> engine_;
};

} // namespace pellory
