// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What the output stream plays, sample by sample: the program's own sound of the moment, and
// beside it the alert that stands in for the desktop's. The two are kept apart because they obey
// different rules: a new sound of ours replaces the one playing, while the alert belongs to the
// desktop, so ours neither stops it nor waits for it. No Qt here: the stream's device calls
// render(), the player decides what to start.

#include "wave_reader.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace pellory {

class SoundMixer {
public:
    // Every sound handed in must already be in the stream's format: `channels` per frame.
    explicit SoundMixer(int channels) : channels_(channels) {}

    // Starts `sound` as the program's sound, replacing whatever of ours was playing.
    void play(std::shared_ptr<const PcmSound> sound);
    void stop();
    void playAlert(std::shared_ptr<const PcmSound> sound);
    void stopAll();

    // Whether a sound of ours has frames left to render.
    bool playing() const { return ours_.playing(); }
    bool alerting() const { return alert_.playing(); }
    // How many frames are left to render of whichever voice lasts longer.
    std::size_t framesLeft() const { return std::max(ours_.framesLeft(), alert_.framesLeft()); }
    // The sound of ours now playing, or null.
    const PcmSound* current() const { return ours_.playing() ? ours_.sound.get() : nullptr; }

    // Writes up to `frames` frames into `out`: the two voices summed and clipped, silence where
    // neither plays. Returns how many frames hold sound; 0 when both have ended.
    std::size_t render(std::int16_t* out, std::size_t frames);

private:
    struct Voice {
        std::shared_ptr<const PcmSound> sound;
        std::size_t frame = 0;
        bool playing() const { return sound && frame < sound->frames(); }
        std::size_t framesLeft() const { return playing() ? sound->frames() - frame : 0; }
    };

    int channels_;
    Voice ours_;
    Voice alert_;
};

// The alert the program plays for a shared sound whose file is missing or no playable wave: a
// short two-tone chime, like a desktop's notification, in the stream's format.
PcmSound alertChime(int rate, int channels);

} // namespace pellory
