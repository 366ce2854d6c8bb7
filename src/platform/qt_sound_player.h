#pragma once

// The program's sounds on Qt Multimedia. What becomes of each request is SoundPolicy's decision;
// this class only carries it out. On a machine without an audio output it stays silent.

#include "sound.h"

#include <map>
#include <memory>
#include <optional>

class QSoundEffect;

namespace pellory {

class QtSoundPlayer final : public SoundPlayer {
public:
    QtSoundPlayer();
    ~QtSoundPlayer() override;

    void playEmbedded(int number) override;
    void playFile(const Text& path) override;

    // Whether a sound of ours is playing, or loading to play.
    bool somethingPlaying() const;
    // Whether there is an audio output to play on, asked once, at the first sound: asking starts
    // the whole multimedia back end, which start-up need not wait for.
    bool hasOutput() const;
    // Whether the sound started last could not be played (not loadable, or no wave).
    bool lastFailed() const;

private:
    QSoundEffect* embedded(int number);
    void start(QSoundEffect* effect);
    void stopAll();

    mutable std::optional<bool> hasOutput_;
    std::map<int, std::unique_ptr<QSoundEffect>> embedded_;
    std::unique_ptr<QSoundEffect> file_;
    QSoundEffect* last_ = nullptr;
    bool lastTimedOut_ = false;

    // A wave of the program's own or a local file loads in far less.
    static constexpr int kLoadDeadlineMs = 2000;
};

} // namespace pellory
