// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What becomes of a sound request, decided once here for the real player and the test double
// alike: an embedded wave always plays and cuts off whatever of ours is playing; a wave file
// yields to any sound of ours still playing, and a file that cannot be found is replaced by the
// desktop's alert sound.

#include "platform/text.h"

#include <filesystem>
#include <system_error>

namespace pellory {

enum class SoundOutcome {
    Played,       // started
    Dropped,      // not started, nothing heard: a sound of ours was still playing
    AlertInstead, // the file could not be found: the desktop's alert sound plays
};

struct SoundDecision {
    bool stopPlaying;     // the sound of ours that is playing is stopped first
    SoundOutcome outcome; // what becomes of the new request

    friend bool operator==(const SoundDecision&, const SoundDecision&) = default;
};

struct SoundPolicy {
    // An embedded wave always plays and stops any sound of ours still playing, a file sound
    // included.
    static SoundDecision forEmbedded(bool somethingPlaying) {
        return {somethingPlaying, SoundOutcome::Played};
    }

    // A file sound never stops another. The drop comes first: a request made while a sound
    // plays is dropped whether its file exists or not.
    static SoundDecision forFile(bool somethingPlaying, bool fileFound) {
        if (somethingPlaying)
            return {false, SoundOutcome::Dropped};
        return {false, fileFound ? SoundOutcome::Played : SoundOutcome::AlertInstead};
    }

    // A file counts as found when it exists as a file; an empty name or a folder plays as
    // missing. The real player then reads it, and a file that is no playable wave (see
    // wave_reader.h) counts as not found after all: forFile is asked again with that answer.
    // The caller turns the Windows-1252 text into the desktop's file name.
    static bool fileFound(const std::filesystem::path& path) {
        if (path.empty())
            return false;
        std::error_code error;
        return std::filesystem::is_regular_file(path, error);
    }
};

} // namespace pellory
