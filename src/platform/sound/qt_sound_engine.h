// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The program's sounds, played by an engine of our own on Qt Multimedia: the output
// (audio_output.h) streams the sound of the moment, the waves the program carries are decoded
// once (wave_bank.h), and wave files are read on a worker (wave_loader.h). What becomes of each
// request is SoundPolicy's decision; this class only carries it out.
//
// The desktop's alert sound (for a file that is missing or no playable wave) is a short chime of
// ours, mixed beside the program's sound and, like the desktop's, outside the rules for ours.
// Where there is no audio output everything stays silent (the alert falls back to the desktop's
// bell), and one line on standard error says so, once.
//
// A mute switch silences every sound; it is kept in the user's settings between runs.

#include "audio_output.h"
#include "sound_engine.h"
#include "sound_policy.h"
#include "wave_bank.h"
#include "wave_loader.h"
#include "wave_reader.h"

#include <QElapsedTimer>
#include <QObject>

#include <memory>

namespace pellory {

class QtSoundEngine final : public QObject, public SoundEngine {
public:
    explicit QtSoundEngine(SoundSetup setup);
    ~QtSoundEngine() override;

    void playEmbedded(int number) override;
    void playFile(const Text& path) override;
    // Starts the audio back end (hasOutput) when a session starts rather than at start-up.
    void prepare() override { hasOutput(); }

    // Muted, no request plays anything, the alert included; muting stops what plays. Remembered
    // in the settings at once.
    void setMuted(bool muted) override;
    bool muted() const override { return muted_; }

    // Whether a sound of ours is playing, or being loaded to play.
    bool somethingPlaying() const;
    // Whether the alert chime is playing.
    bool alerting() const;
    // The embedded wave playing now, kFilePlaying for a file sound, 0 when none of ours plays.
    int nowPlaying() const;
    static constexpr int kFilePlaying = -1;
    // What became of the latest request, once a file sound has been loaded.
    SoundOutcome lastOutcome() const { return lastOutcome_; }
    WaveError lastFileError() const { return lastFileError_; }

    // Whether there is an audio output to play on. The first call (when a session starts, or at
    // the first sound) starts the multimedia back end and decodes the embedded waves; the stream
    // opens at the first sound.
    bool hasOutput();

    // A wave file plays for at most this long, so the decoded sound stays within bounds.
    static constexpr int kMaxFileSeconds = 120;

private:
    void startOurs(std::shared_ptr<const PcmSound> sound, int number);
    void stopOurs();
    void alert();
    void finishLoad(WaveFile file);
    void outputLost(const char* why);

    SettingsPlace settings_;
    bool muted_ = false;

    enum class Output { Unknown, Ready, None };
    Output output_ = Output::Unknown;
    AudioOutput audio_;
    WaveBank waves_;
    std::shared_ptr<const PcmSound> chime_;
    bool reported_ = false;

    int nowPlaying_ = 0;
    QElapsedTimer startedAt_;
    double playingSeconds_ = 0;

    // A load in flight counts as a sound of ours; a later request that stops ours cancels it.
    // Last, so that it is gone before the output: no load comes back to a player half gone.
    WaveLoader loader_;

    SoundOutcome lastOutcome_ = SoundOutcome::Played;
    WaveError lastFileError_ = WaveError::None;
};

} // namespace pellory
