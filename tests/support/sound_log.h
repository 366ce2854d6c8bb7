// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A sound player that only writes down what it was asked to play.

#include "platform/sound/sound.h"

#include <vector>

namespace pellory::testing {

class SoundLog : public SoundPlayer {
public:
    void playEmbedded(int number) override { embedded.push_back(number); }
    void playFile(const Text& path) override { files.push_back(path); }

    std::vector<int> embedded;
    std::vector<Text> files;
};

} // namespace pellory::testing
